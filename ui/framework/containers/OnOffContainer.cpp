/*
 * Shows a two-state parameter on a toggle button and writes it when clicked. attach subscribes
 * through listenToHostParameter and keeps the state only when a host parameter is found.
 * parameterChanged may be called from any thread; it stores the rounded value and sets pending,
 * and refresh, on the editor's tick, copies that value to the button without notification. toggle
 * opens a new undo step and writes the opposite of what the button shows. The destructor removes
 * the listener before it releases the button and its look.
 */
#include "ui/framework/containers/OnOffContainer.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/lookandfeel/Metrics.h"

#include <cmath>

OnOffContainer::OnOffContainer(Parameter* p, std::string label, std::vector<std::string> options)
    : UIContainer(p, std::move(label)), button(std::make_unique<LeftClickButton<juce::ToggleButton>>())
{
    addAndMakeVisible(*button);
    if (options.size() == 2)
    {
        look.onText = juce::String(options[0]);
        look.offText = juce::String(options[1]);
    }
    else if (options.size() == 1)
    {
        // With a single option the same text is shown in both states.
        look.onText = look.offText = juce::String(options[0]);
    }
    // The look copies the colour and inactive flag once here; later changes reach it only through
    // setColour and setInactive.
    look.accentColour = accentColour;
    look.inactive = inactive;
    button->setLookAndFeel(&look);
    hasDisplayValue = true;
    // The button only shows the state; toggle decides what a click writes.
    button->setToggleable(true);
    // If the button flipped itself first, toggle would read the new state and write the old value
    // back.
    button->setClickingTogglesState(false);
    button->onClick = [this] { toggle(); };
}

OnOffContainer::~OnOffContainer()
{
    // The listener is removed first, because host threads may call parameterChanged until then.
    stopListening();
    // The button is detached from the look before the look member is destroyed after this body.
    button->setLookAndFeel(nullptr);
    button.reset();
    attachment.reset();
}

void OnOffContainer::stopListening()
{
    if (state != nullptr && parameter != nullptr)
        state->removeParameterListener(juce::String(parameter->name), this);
    // Clearing state makes a second call do nothing and makes toggle return early.
    state = nullptr;
}

void OnOffContainer::attach(juce::AudioProcessorValueTreeState& s)
{
    if (parameter == nullptr)
        return;
    hostParameter = listenToHostParameter(s, juce::String(parameter->name), *this);
    // state is set only when a host parameter was found, so toggle and stopListening stay inert
    // otherwise.
    if (hostParameter != nullptr)
        state = &s;
}

void OnOffContainer::parameterChanged(const juce::String&, float newValue)
{
    // lround decides the state: 0.4 records off, 0.5 and 0.6 record on.
    isOn.store(std::lround(newValue) != 0, std::memory_order_relaxed);
    // The release store comes after isOn is written, so refresh sees at least this value once it
    // has taken the flag.
    pending.store(true, std::memory_order_release);
}

void OnOffContainer::refresh()
{
    if (pending.exchange(false, std::memory_order_acq_rel))
        button->setToggleState(isOn.load(std::memory_order_relaxed), juce::dontSendNotification);
}

void OnOffContainer::toggle()
{
    if (state == nullptr || hostParameter == nullptr)
        return;
    UndoSteps::beginNew(*state);
    // The user answers what the switch shows, which may lag a host change by one tick; the
    // listener then records what the parameter holds.
    const bool on = !button->getToggleState();
    // The new state shows at once; the listener's recorded value replaces it on a later refresh.
    button->setToggleState(on, juce::dontSendNotification);
    writePlainValue(*hostParameter, on ? 1.0f : 0.0f);
}

void OnOffContainer::makeSectionSwitch()
{
    hideTitle();
    look.powerIcon = true;
    look.drawIcon = true;
    look.onText = {};
    look.offText = {};
}

void OnOffContainer::resized()
{
    const ScopedEditorMetrics metrics { *this };
    UIContainer::resized();
    const float l = leftMargin(), r = rightMargin(), t = topMargin(), b = bottomMargin();
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    button->setBounds(static_cast<int>(l), static_cast<int>(t + currentTitleHeight), static_cast<int>(w - l - r),
                      static_cast<int>(h - currentTitleHeight - t - b));
}

void OnOffContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    // Unlike setInactive, this requests no repaint.
    look.accentColour = colour;
}

void OnOffContainer::setInactive(bool flag)
{
    inactive = flag;
    look.inactive = flag;
    // styleDirty is a base flag raised alongside the look's own inactive flag.
    styleDirty = true;
    repaint();
}

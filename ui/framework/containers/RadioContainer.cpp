/*
 * Shows a stepped parameter as a group of radio buttons and writes the chosen value when one is
 * clicked. Buttons come from the given option texts, numbered from 0. Failing that, they come from
 * the parameter's own text for each whole value from its minimum to its maximum. parameterChanged,
 * from any thread, converts the host value to a button value and flags it, and refresh, on the
 * editor's tick, turns on the matching button. addButtonLook gives a button its own look, and
 * clearButtonLooks returns every button to the shared one.
 */
#include "ui/framework/containers/RadioContainer.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/ControlRules.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int radioGroup = 1;
} // namespace

RadioContainer::RadioContainer(Parameter* p, std::string label, std::vector<std::string> options)
    : UIContainer(p, std::move(label))
{
    hasDisplayValue = true;
    look.accentColour = accentColour;
    look.inactive = inactive;
    if (!options.empty())
    {
        for (std::size_t i = 0; i < options.size(); ++i)
            addButton(juce::String(options[i]), static_cast<int>(i));
    }
    else if (p != nullptr)
    {
        // The range is inclusive: a minimum of 0 and a maximum of 3 give four buttons with values
        // 0 .. 3.
        for (int i = static_cast<int>(p->minValue); static_cast<float>(i) <= p->maxValue; ++i)
            addButton(juce::String(p->getText(static_cast<float>(i))), i);
    }
}

RadioContainer::~RadioContainer()
{
    // The listener goes first: host threads may call it until it is removed.
    if (state != nullptr && parameter != nullptr)
        state->removeParameterListener(juce::String(parameter->name), this);
    // Buttons are detached from every look before the buttons and then their own looks are
    // destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel(nullptr);
    buttons.clear();
    buttonLooks.clear();
}

void RadioContainer::addButton(const juce::String& text, int value)
{
    auto button = std::make_unique<LeftClickButton<juce::ToggleButton>>();
    addAndMakeVisible(*button);
    button->setLookAndFeel(&look);
    button->setButtonText(text);
    button->setRadioGroupId(radioGroup);
    auto* b = button.get();
    // The raw pointer stays valid because the button lives in buttons until the destructor clears
    // it.
    button->onClick = [this, b, value] { optionClicked(*b, value); };
    buttons.push_back(std::move(button));
    buttonValues.push_back(value);
}

void RadioContainer::optionClicked(juce::ToggleButton& button, int value)
{
    if (state != nullptr)
        UndoSteps::beginNew(*state);
    // The radio group switches the other buttons off with click notifications; only the
    // clicked one, which is pressed or under the mouse, writes.
    if (button.getState() == juce::Button::buttonNormal || hostParameter == nullptr)
        return;
    float plain = static_cast<float>(value);
    if (normalisedValues)
    {
        const auto n = buttons.size();
        plain = n > 1 ? static_cast<float>(value) / static_cast<float>(n - 1) : 0.0f;
    }
    writePlainValue(*hostParameter, plain);
}

void RadioContainer::attach(juce::AudioProcessorValueTreeState& s)
{
    if (parameter == nullptr)
        return;
    hostParameter = listenToHostParameter(s, juce::String(parameter->name), *this);
    if (hostParameter != nullptr)
        state = &s;
}

void RadioContainer::parameterChanged(const juce::String&, float newValue)
{
    const auto n = static_cast<float>(buttons.size());
    // This is the reverse mapping: with three buttons, 0.5 becomes 0.5 * 2 = 1.0 before rounding.
    // Plain mode truncates the value instead.
    const int value = normalisedValues ? roundedRuleValue(newValue * (n - 1.0f)) : truncatedRuleValue(newValue);
    pendingValue.store(value, std::memory_order_relaxed);
    pending.store(true, std::memory_order_release);
}

void RadioContainer::refresh()
{
    if (!pending.exchange(false, std::memory_order_acq_rel))
        return;
    // Buttons made from the parameter's own texts start at its minimum, not at 0.
    const int value = pendingValue.load(std::memory_order_relaxed);
    const auto found = std::find(buttonValues.begin(), buttonValues.end(), value);
    // A value with no button leaves every button as it was.
    if (found != buttonValues.end())
        buttons[static_cast<std::size_t>(found - buttonValues.begin())]->setToggleState(true, juce::dontSendNotification);
}

ButtonLookAndFeel& RadioContainer::addButtonLook(std::size_t buttonIndex)
{
    auto own = std::make_unique<ButtonLookAndFeel>();
    own->inactive = inactive;
    // at() throws std::out_of_range for a bad index. The new look copies only the inactive flag
    // and not the accent colour.
    buttons.at(buttonIndex)->setLookAndFeel(own.get());
    buttonLooks.push_back(std::move(own));
    // The reference stays valid until clearButtonLooks or destruction.
    return *buttonLooks.back();
}

void RadioContainer::clearButtonLooks()
{
    for (auto& button : buttons)
        button->setLookAndFeel(&look);
    buttonLooks.clear();
}

void RadioContainer::resized()
{
    const ScopedEditorMetrics metrics { *this };
    UIContainer::resized();
    if (buttons.empty())
        return;
    const float gap = 0.5f * getLineThickness();
    const float l = leftMargin(), r = rightMargin(), t = topMargin(), b = bottomMargin();
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float n = static_cast<float>(buttons.size());
    const float contentWidth = w - l - r;
    const float contentHeight = h - currentTitleHeight - t - b;
    for (std::size_t k = 0; k < buttons.size(); ++k)
    {
        const float kf = static_cast<float>(k);
        if (horizontal)
        {
            // For example, a content width of 100 with three buttons and a gap of 2 gives a button
            // width of (100 - 4) / 3 = 32, at offsets 0, 34 and 68 from l.
            const float bw = (contentWidth - (n - 1.0f) * gap) / n;
            buttons[k]->setBounds(static_cast<int>(l + kf * bw + kf * gap), static_cast<int>(t + currentTitleHeight),
                                  static_cast<int>(bw), static_cast<int>(contentHeight));
        }
        else
        {
            const float bh = (contentHeight - (n - 1.0f) * gap) / n;
            // Vertical buttons are centred in the width, which matches the left margin only when
            // both margins are equal.
            buttons[k]->setBounds(static_cast<int>((w - contentWidth) * 0.5f),
                                  static_cast<int>(t + currentTitleHeight + kf * bh + kf * gap),
                                  static_cast<int>(contentWidth), static_cast<int>(bh));
        }
    }
}

void RadioContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    // Only the shared look takes the colour; looks made by addButtonLook keep their own.
    look.accentColour = colour;
}

void RadioContainer::setInactive(bool flag)
{
    inactive = flag;
    look.inactive = flag;
    // Per-button looks follow the inactive flag too, so they dim along with the shared one.
    for (auto& own : buttonLooks)
        own->inactive = flag;
    styleDirty = true;
    repaint();
}

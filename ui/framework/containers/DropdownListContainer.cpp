/*
 * Shows a choice parameter as a combo box whose item i stands for the whole value firstValue + i,
 * between two arrow buttons that step through the items and wrap. Without a host parameter, a
 * choice goes to itemListener instead. parameterChanged may run on any thread and only stores an
 * index and a pending flag in atomics. refresh, on the editor's tick, consumes the flag and sets
 * the label text and the box selection without notification. select writes the plain value back
 * and opens an undo step only for choices made in the list; addItems rebuilds the popup whenever
 * item colours change.
 */
#include "ui/framework/containers/DropdownListContainer.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

DropdownListContainer::DropdownListContainer(ParameterBase* p, std::string labelText, std::vector<std::string> options,
                                             std::vector<float> values, bool refuses)
    : UIContainer(p, std::move(labelText)), refusesItemColours(refuses), label(std::make_unique<juce::Label>()),
      // The list box opens on a left click, as a button presses, and leaves the keyboard
      // alone: keys after a click would step its parameter, and Return open it again.
      comboBox(std::make_unique<LeftClickButton<juce::ComboBox>>()),
      previousButton(std::make_unique<CustomArrowButton>("previous", 0.5f, accentColour)),
      nextButton(std::make_unique<CustomArrowButton>("next", 0.0f, accentColour))
{
    hasDisplayValue = true;
    choiceParameter = dynamic_cast<Parameter*>(p);

    // With a textFunction there is one item per whole value from minValue up to maxValue, e.g.
    // minimum 0 and maximum 3 give four items. Otherwise the option names are spaced into item
    // texts, and firstValue still follows the parameter's minimum when there is a Parameter.
    if (choiceParameter != nullptr && choiceParameter->textFunction)
    {
        firstValue = static_cast<int>(choiceParameter->minValue);
        // The float comparison admits a fractional maximum: with minimum 1 and maximum 4.5, v runs
        // 1..4, giving four items.
        for (int v = firstValue; static_cast<float>(v) <= choiceParameter->maxValue; ++v)
            items.add(juce::String(choiceParameter->textFunction(v)));
    }
    else
    {
        if (choiceParameter != nullptr)
            firstValue = static_cast<int>(choiceParameter->minValue);
        for (const auto& option : options)
            items.add(itemTextForOption(option));
    }

    // Each float's bits are reinterpreted as a 32-bit ARGB word, so a colour passes through the
    // float unchanged; an empty list leaves every item in the accent colour.
    useItemColours = !values.empty();
    for (const float v : values)
        colours.push_back(juce::Colour(std::bit_cast<std::uint32_t>(v)));
    // addItems reads items and colours, so both must be filled before this call.
    addItems();

    label->setJustificationType(juce::Justification::centred);
    // The label lies over the combo box, so it passes clicks through to the box underneath.
    label->setInterceptsMouseClicks(false, false);
    label->setBorderSize({});
    label->setColour(juce::Label::textColourId, accentColour);
    look.menuColour = accentColour;
    comboBox->setLookAndFeel(&look);

    addAndMakeVisible(*label);
    addAndMakeVisible(*comboBox);
    addAndMakeVisible(*previousButton);
    addAndMakeVisible(*nextButton);

    // Arrow steps pass false to select, so they open no undo step of their own.
    previousButton->onClick = [this] { stepBack(); };
    nextButton->onClick = [this] { stepForward(); };
    comboBox->onChange = [this] { choose(); };
    previousButton->setArrowColour(accentColour);
    nextButton->setArrowColour(accentColour);
}

DropdownListContainer::~DropdownListContainer()
{
    // attach sets state only when it found a host parameter, so the listener is removed only in
    // the case where it was added.
    if (state != nullptr && hostParameter != nullptr)
        state->removeParameterListener(juce::String(choiceParameter->name), this);
    // Dropping the callback first keeps anything during teardown from calling back into choose.
    comboBox->onChange = nullptr;
    comboBox->clear(juce::dontSendNotification);
    // Detaches the member look and feel from the box before that member is destroyed.
    comboBox->setLookAndFeel(nullptr);
}

juce::String DropdownListContainer::itemTextForOption(const std::string& option)
{
    std::string text;
    for (std::size_t i = 0; i < option.size(); ++i)
    {
        // Every capital after the first character gets a blank, so consecutive capitals split too:
        // "HighShelf" becomes "High Shelf", and "ABC" becomes "A B C".
        if (i > 0 && option[i] >= 'A' && option[i] <= 'Z')
            text.push_back(' ');
        text.push_back(option[i]);
    }
    return juce::String(text);
}

juce::Colour DropdownListContainer::itemColour(int index) const
{
    // An index outside the colour list, or a list that has no item colours, falls back to the
    // accent colour.
    if (useItemColours && index >= 0 && static_cast<std::size_t>(index) < colours.size())
        return colours[static_cast<std::size_t>(index)];
    return accentColour;
}

void DropdownListContainer::addItems()
{
    auto& menu = *comboBox->getRootMenu();
    for (int i = 0; i < items.size(); ++i)
    {
        juce::PopupMenu::Item item { items[i] };
        // Item IDs start at 1 because a combo box uses ID 0 for no selection; choose subtracts the
        // 1 again.
        item.itemID = i + 1;
        item.colour = itemColour(i);
        menu.addItem(std::move(item));
    }
}

void DropdownListContainer::setItemColours(const std::vector<juce::Colour>& itemColours)
{
    if (refusesItemColours)
        return;
    useItemColours = true;
    colours = itemColours;
    // Colours are set on the items when they are added, so the menu is rebuilt, and the selection
    // is restored silently so that choose does not fire.
    comboBox->clear(juce::dontSendNotification);
    addItems();
    comboBox->setSelectedId(selectedIndex + 1, juce::dontSendNotification);
}

int DropdownListContainer::indexOf(float value) const noexcept
{
    // Rounds and then offsets: with a minimum of 2, the value 4.4 rounds to 4, giving index 2. The
    // result can be negative or past the end; refresh range-checks it for the label.
    return static_cast<int>(std::lround(value)) - firstValue;
}

void DropdownListContainer::attach(juce::AudioProcessorValueTreeState& s)
{
    // With no Parameter or no host parameter, a refresh is still queued so that the label shows
    // the locally held selectedIndex.
    if (choiceParameter == nullptr)
    {
        pendingUpdate.store(true, std::memory_order_release);
        return;
    }
    hostParameter = listenToHostParameter(s, juce::String(choiceParameter->name), *this);
    if (hostParameter != nullptr)
        state = &s;
    else
        pendingUpdate.store(true, std::memory_order_release);
}

void DropdownListContainer::parameterChanged(const juce::String&, float newValue)
{
    // The relaxed index store comes before the release store of the flag. It pairs with refresh's
    // acq_rel exchange, so refresh sees an index at least as new as the flag.
    recordedIndex.store(indexOf(newValue), std::memory_order_relaxed);
    pendingUpdate.store(true, std::memory_order_release);
}

void DropdownListContainer::refresh()
{
    // exchange clears the flag as it reads it, so a change recorded after this point stays pending
    // for the next tick.
    if (!pendingUpdate.exchange(false, std::memory_order_acq_rel))
        return;
    // Only with a host parameter does the recorded index replace selectedIndex; otherwise select
    // has already set it.
    if (hostParameter != nullptr)
        selectedIndex = recordedIndex.load(std::memory_order_relaxed);
    label->setText(juce::isPositiveAndBelow(selectedIndex, items.size()) ? items[selectedIndex] : juce::String(),
                   juce::dontSendNotification);
    comboBox->setSelectedId(selectedIndex + 1, juce::dontSendNotification);
}

void DropdownListContainer::select(int index, bool ownUndoStep)
{
    selectedIndex = index;
    if (hostParameter != nullptr)
    {
        // Writing the value the host already holds would open an empty undo step. With a real
        // change, the display is updated later through parameterChanged.
        if (indexOf(plainValueOf(*hostParameter)) == index)
            return;
        if (ownUndoStep)
            UndoSteps::beginNew(*state);
        writePlainValue(*hostParameter, static_cast<float>(firstValue + index));
        return;
    }
    // Without a host parameter, the listener hears only of indices that name an item, and the
    // display is refreshed directly.
    if (itemListener != nullptr && juce::isPositiveAndBelow(index, items.size()))
        itemListener->itemChosen(*this, static_cast<unsigned int>(index), items[index].toStdString());
    pendingUpdate.store(true, std::memory_order_release);
}

void DropdownListContainer::choose()
{
    // getSelectedId returns 0 when nothing is selected, which gives -1 here and is ignored.
    const int index = comboBox->getSelectedId() - 1;
    if (index >= 0)
        select(index, true);
}

void DropdownListContainer::stepBack()
{
    if (items.isEmpty())
        return;
    // With 3 items: 2 goes to 1, 0 wraps to 2, and any out-of-range index such as 7 goes to 2.
    select(selectedIndex <= 0 || selectedIndex > items.size() ? items.size() - 1 : selectedIndex - 1, false);
}

void DropdownListContainer::stepForward()
{
    if (items.isEmpty())
        return;
    // With 3 items: 1 goes to 2, 2 wraps to 0, and -1 goes to 0.
    select(selectedIndex + 1 >= items.size() || selectedIndex < 0 ? 0 : selectedIndex + 1, false);
}

void DropdownListContainer::setColour(juce::Colour c)
{
    // The menu is rebuilt only when the items take the accent colour and that colour really
    // changes. This also lets setInactive call here cheaply.
    if (!useItemColours && c != accentColour)
    {
        accentColour = c;
        comboBox->clear(juce::dontSendNotification);
        addItems();
        comboBox->setSelectedId(selectedIndex + 1, juce::dontSendNotification);
    }
    accentColour = c;
    // While inactive, the label and arrows show the colour at alpha 0x66, about 40% opacity, while
    // the menu keeps the full colour.
    const auto shown = inactive ? c.withAlpha(static_cast<juce::uint8>(0x66)) : c;
    look.menuColour = c;
    label->setColour(juce::Label::textColourId, shown);
    previousButton->setArrowColour(shown);
    nextButton->setArrowColour(shown);
}

void DropdownListContainer::setInactive(bool flag)
{
    inactive = flag;
    styleDirty = true;
    // Passing the unchanged accent colour skips the menu rebuild and only reapplies the dimming.
    setColour(accentColour);
}

void DropdownListContainer::resized()
{
    const ScopedEditorMetrics metrics { *this };
    UIContainer::resized();
    const float t = getLineThickness();
    const float g = 2.0f * t;
    const float w = static_cast<float>(getWidth());
    const float ht = currentTitleHeight;
    const float b = static_cast<float>(getHeight()) - ht;
    // The arrow width is the least of 18 line thicknesses, 80% of the body height and a quarter of
    // the width. For example, t=1, body 30 and width 200 give min(18, 24, 50) = 18; with arrows
    // hidden it is 0.
    const float a = showArrows ? std::min({ 18.0f * t, 0.8f * b, 0.25f * w }) : 0.0f;
    const auto bounds = [](float x, float y, float width, float height) {
        return juce::Rectangle<int>(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
    };
    previousButton->setBounds(bounds(g, ht, a, b));
    nextButton->setBounds(bounds(w - a, ht, a, b));
    label->setBounds(bounds(a + g, ht, w - 2.0f * a - 2.0f * g, b - g));
    // The combo box spans the whole body under both arrows and the label, so a click anywhere
    // between the arrows opens it.
    comboBox->setBounds(bounds(0.0f, ht, w, b));
    label->setFont(getCustomFont());
}

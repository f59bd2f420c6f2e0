/*
 * Builds grids of on/off switches: one switch per parameter, or one switch per bit of a single
 * integer parameter. The base owns the switch containers and an optional extra button. It forwards
 * attach, colour, inactive state and refresh to them, and resized places them row by row. A bit
 * switch's listener stores host changes in atomics, and a click writes the parameter with that
 * switch's bit flipped. The bit group's button handler sets or clears every bit in one write,
 * through the host parameter that attach looks up.
 */
#include "ui/framework/containers/ButtonGroupContainers.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

namespace
{
// The options of switch i: option i shown in both states, or none (the look's own "ON" /
// "OFF") beyond the list.
std::vector<std::string> switchOptions(const std::vector<std::string>& options, std::size_t i)
{
    if (i < options.size())
        return { options[i] };
    return {};
}
} // namespace

// The group's parameter is the first in the list, or null for an empty list; the options argument
// itself goes unused here.
OnOffGroupContainerBase::OnOffGroupContainerBase(std::vector<ParameterBase*> parameters, std::string groupName,
                                                 std::vector<std::string>)
    : UIContainer(parameters.empty() ? nullptr : parameters.front(), std::move(groupName))
{
    hasDisplayValue = true;
}

OnOffGroupContainerBase::~OnOffGroupContainerBase()
{
    for (auto& child : children)
        child.reset();
    children.clear();
    // The click delegate is cleared before the button is destroyed, so the button holds no pointer
    // back to this group while it is torn down.
    if (extraButton != nullptr)
    {
        extraButton->clickDelegate = nullptr;
        extraButton.reset();
    }
}

void OnOffGroupContainerBase::addSwitch(std::unique_ptr<OnOffContainer> child)
{
    addAndMakeVisible(*child);
    child->hideTitle();
    // The grid's gaps part the switches: each fills its cell.
    child->marginFlags = { false, false, false, false };
    child->resized();
    children.push_back(std::move(child));
}

void OnOffGroupContainerBase::attach(juce::AudioProcessorValueTreeState& state)
{
    for (auto& child : children)
        child->attach(state);
}

void OnOffGroupContainerBase::setColour(juce::Colour colour)
{
    accentColour = colour;
    for (auto& child : children)
        child->setColour(colour);
    if (extraButton != nullptr)
        extraButton->setColour(colour);
}

void OnOffGroupContainerBase::setInactive(bool flag)
{
    inactive = flag;
    styleDirty = true;
    for (auto& child : children)
        child->setInactive(flag);
    if (extraButton != nullptr)
        extraButton->setInactive(flag);
}

void OnOffGroupContainerBase::refresh()
{
    for (auto& child : children)
        child->refresh();
}

void OnOffGroupContainerBase::resized()
{
    const ScopedEditorMetrics metrics { *this };
    UIContainer::resized();
    std::vector<juce::Component*> items;
    for (auto& child : children)
        items.push_back(child.get());
    if (extraButton != nullptr)
        items.push_back(extraButton.get());
    // A nonzero itemCountOverride fixes the cell count: rows are computed from it, and items at
    // index count or beyond are still given bounds but hidden.
    const std::size_t count = itemCountOverride != 0 ? itemCountOverride : items.size();
    if (count == 0 || columns == 0)
        return;
    // Example: three items, two columns, width 200, no side margins, gap 10. Then colWidth is 100
    // and there are two rows. Item 0 sits at x 5, width 90, and item 1 at x 105, width 90. Item 2
    // is on row 1 at x 5, with lastSpan 3 % 2 + 1 = 2, so its width is 190. With four items
    // lastSpan is 1.
    const std::size_t cols = std::min(columns, count);
    const float rows = std::ceil(static_cast<float>(count) / static_cast<float>(cols));
    const float gap = getMarginUnit();
    // Half a gap at the leading edge, plus a full gap taken off each cell's width and height,
    // leaves a full gap between neighbours and half a gap at the outer edges.
    const float x0 = 0.5f * gap + leftMargin();
    const float y0 = topMargin() + currentTitleHeight + 0.5f * gap;
    const float contentWidth = static_cast<float>(getWidth()) - leftMargin() - rightMargin();
    const float contentHeight = static_cast<float>(getHeight()) - topMargin() - bottomMargin() - currentTitleHeight;
    const float colWidth = contentWidth / static_cast<float>(cols);
    const float rowHeight = contentHeight / rows;
    const float lastSpan = static_cast<float>(count % cols + 1);
    std::size_t c = 0, r = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        // Only the item at index count - 1 may span; when itemCountOverride exceeds the number of
        // items, no item reaches that index and none spans.
        const float span = i == count - 1 ? lastSpan : 1.0f;
        items[i]->setBounds(static_cast<int>(static_cast<float>(c) * colWidth + x0), static_cast<int>(static_cast<float>(r) * rowHeight + y0),
                            static_cast<int>(span * colWidth - gap), static_cast<int>(rowHeight - gap));
        items[i]->setVisible(i < count);
        if (++c == cols)
        {
            c = 0;
            ++r;
        }
    }
}

//==============================================================================
OnOffGroupContainer::OnOffGroupContainer(std::vector<Parameter*> parameters, std::string label, std::vector<std::string> options)
    : OnOffGroupContainerBase(std::vector<ParameterBase*>(parameters.begin(), parameters.end()), std::move(label), options)
{
    for (std::size_t k = 0; k < parameters.size(); ++k)
        addSwitch(std::make_unique<OnOffContainer>(parameters[k], std::string(), switchOptions(options, k)));
}

//==============================================================================
BitFlagsContainer::~BitFlagsContainer()
{
    // Host threads may call the listener, which this switch overrides, until it is removed.
    stopListening();
}

void BitFlagsContainer::parameterChanged(const juce::String&, float newValue)
{
    // Runs on whatever thread changes the parameter. A non-finite value counts as 0, so the switch
    // turns off. Otherwise the value is rounded: 5.0 with mask 4 gives 5 & 4 = 4 and the switch is
    // on; with mask 2 it is off.
    const long v = std::isfinite(newValue) ? std::lround(newValue) : 0;
    isOn.store((v & bitMask) != 0, std::memory_order_relaxed);
    // Stored with release after isOn, so a reader that acquires pending also sees the new isOn.
    pending.store(true, std::memory_order_release);
}

void BitFlagsContainer::toggle()
{
    if (state == nullptr || hostParameter == nullptr)
        return;
    UndoSteps::beginNew(*state);
    // The user answers what the switch shows, which may lag a host change by one tick; the
    // listener then records what the parameter holds.
    const bool wasOn = button->getToggleState();
    button->setToggleState(!wasOn, juce::dontSendNotification);
    auto v = static_cast<long>(plainValueOf(*hostParameter));
    // The value is truncated here rather than rounded. Value 5 with mask 2 shown off becomes 7;
    // value 5 with mask 4 shown on becomes 1. If the shown state lags the parameter, the write
    // repeats the value it already holds.
    v = wasOn ? (v & ~static_cast<long>(bitMask)) : (v | bitMask);
    writePlainValue(*hostParameter, static_cast<float>(v));
}

//==============================================================================
int BitFlagsGroupContainer::bitCount(float maximum) noexcept
{
    // NaN fails this test too and gives no switches. Maximum 255 gives log2(256) = 8 switches and
    // 7 gives 3. For 10, log2(11) is about 3.46, truncated to 3, so bit 3 gets no switch.
    if (!(maximum >= 0.0f))
        return 0;
    const double n = std::trunc(std::log2(static_cast<double>(maximum) + 1.0));
    return static_cast<int>(std::min(n, 24.0));
}

BitFlagsGroupContainer::BitFlagsGroupContainer(Parameter* flagsParameter, std::string label, std::vector<std::string> options)
    : OnOffGroupContainerBase({ flagsParameter }, std::move(label), options)
{
    const int n = flagsParameter != nullptr ? bitCount(flagsParameter->maxValue) : 0;
    for (int i = 0; i < n; ++i)
    {
        auto child = std::make_unique<BitFlagsContainer>(flagsParameter, std::string(), switchOptions(options, static_cast<std::size_t>(i)));
        child->bitMask = 1 << i;
        addSwitch(std::move(child));
    }
}

void BitFlagsGroupContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    OnOffGroupContainerBase::attach(state);
    // Looked up by the group parameter's name once the switches have attached; it stays null when
    // the state has no such parameter, and buttonClicked then does nothing.
    stateParameter = parameter != nullptr ? state.getParameter(juce::String(parameter->name)) : nullptr;
}

void BitFlagsGroupContainer::buttonClicked(SimpleButtonContainer*)
{
    if (stateParameter == nullptr)
        return;
    const float value = plainValueOf(*stateParameter);
    const float maximum = stateParameter->getNormalisableRange().end;
    // Which button was clicked is ignored. Only an exact match with the range's end clears: with
    // end 7, value 7 becomes 0 and value 5 becomes 7.
    writePlainValue(*stateParameter, value == maximum ? 0.0f : maximum);
}

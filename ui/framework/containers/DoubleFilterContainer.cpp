/*
 * Wraps a DoubleFilterView holding two filters. attach binds each of the view's parameter slots to
 * a host parameter and registers this container as listener for it. It also reads the switch
 * states and display sources. Listener calls go straight to the view. The destructor removes the
 * same listeners through the state saved by attach. Colour changes derive a dark and a light shade
 * for the view and its two switches.
 */
#include "ui/framework/containers/DoubleFilterContainer.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/framework/containers/OnOffContainer.h"

namespace
{
juce::uint8 darker(juce::uint8 c) noexcept
{
    // For example, darker(100) gives 83.
    return static_cast<juce::uint8>(0.8333333f * static_cast<float>(c));
}

juce::uint8 lighter(juce::uint8 c) noexcept
{
    // For example, lighter(0) gives 42 and lighter(255) stays 255.
    return static_cast<juce::uint8>(255.0f - (255.0f - static_cast<float>(c)) * 0.8333333f);
}
} // namespace

juce::Colour DoubleFilterContainer::darkShadeOf(juce::Colour c) noexcept
{
    return juce::Colour(darker(c.getRed()), darker(c.getGreen()), darker(c.getBlue()), c.getAlpha());
}

juce::Colour DoubleFilterContainer::lightShadeOf(juce::Colour c) noexcept
{
    return juce::Colour(lighter(c.getRed()), lighter(c.getGreen()), lighter(c.getBlue()), c.getAlpha());
}

DoubleFilterContainer::DoubleFilterContainer(FilterParameters first, FilterParameters second, std::string label)
    : UIContainer(first.frequency, std::move(label)), view(std::make_unique<DoubleFilterView>(first, second))
{
    hasDisplayValue = true;
    addAndMakeVisible(*view);
    // Called here so the shades and switch colours follow the default accent colour before any
    // caller sets one.
    setColour(accentColour);
}

DoubleFilterContainer::~DoubleFilterContainer()
{
    // Only after attach has saved a state; removes a listener for every slot with a range, the
    // same set attach registered.
    if (state != nullptr)
        for (const auto& range : view->ranges)
            if (range != nullptr)
                state->removeParameterListener(juce::String(range->parameterId), this);
}

void DoubleFilterContainer::attach(juce::AudioProcessorValueTreeState& s)
{
    auto& v = *view;
    // Every slot without a parameter stays null.
    for (std::size_t slot = 0; slot < v.ranges.size(); ++slot)
    {
        if (v.ranges[slot] == nullptr)
            continue;
        const juce::String id { v.ranges[slot]->parameterId };
        v.hostParameters[slot] = s.getParameter(id);
        // The listener is added even when the state holds no parameter with this id.
        s.addParameterListener(id, this);
    }
    state = &s;
    for (auto& button : v.onOffButtons)
        if (button != nullptr)
            button->attach(s);
    v.valueTreeState = &s;
    for (std::size_t f = 0; f < 2; ++f)
        if (const auto* p = v.hostParameters[f * 4 + DoubleFilterView::firstState]; p != nullptr)
            v.on[f] = plainValueOf(*p) >= 0.5f;

    const std::array<Parameter*, 6> shown { v.groups[0].frequency, v.groups[0].resonance, v.groups[0].gain,
                                            v.groups[1].frequency, v.groups[1].resonance, v.groups[1].gain };
    // Six sources, the frequency, resonance and gain of each filter, null where the parameter is
    // missing.
    for (std::size_t i = 0; i < shown.size(); ++i)
        v.displaySources[i] = shown[i] != nullptr ? displayValuesFor(s, shown[i]) : nullptr;
    v.updateHandlePositions();
    v.dirty = true;
}

void DoubleFilterContainer::parameterChanged(const juce::String& parameterId, float newValue)
{
    view->parameterChanged(parameterId, newValue);
}

void DoubleFilterContainer::refresh()
{
    view->refresh();
    for (auto& button : view->onOffButtons)
        if (button != nullptr)
            button->refresh();
}

void DoubleFilterContainer::setColour(juce::Colour c)
{
    accentColour = c;
    view->colour = c;
    view->darkShade = darkShadeOf(c);
    view->lightShade = lightShadeOf(c);
    // The first switch takes the light shade, the second the dark one.
    if (view->onOffButtons[0] != nullptr)
        view->onOffButtons[0]->setColour(view->lightShade);
    if (view->onOffButtons[1] != nullptr)
        view->onOffButtons[1]->setColour(view->darkShade);
}

void DoubleFilterContainer::setInactive(bool flag)
{
    inactive = flag;
    styleDirty = true;
    view->inactive = flag;
    for (auto& button : view->onOffButtons)
        if (button != nullptr)
            button->setInactive(flag);
    view->dirty = true;
}

void DoubleFilterContainer::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

void DoubleFilterContainer::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    // Each entry is titled from the range's id but edits the matching group's frequency parameter;
    // a slot without a range adds nothing.
    for (const auto slot : { DoubleFilterView::secondFrequency, DoubleFilterView::firstFrequency })
        if (const auto& range = view->ranges[static_cast<std::size_t>(slot)]; range != nullptr)
            entries.push_back(ControlEditorEntry::create(juce::String(camelCaseToTitle(range->parameterId)),
                                                         slot == DoubleFilterView::firstFrequency ? view->groups[0].frequency
                                                                                                  : view->groups[1].frequency));
    sendControlEditorRequest(e, std::move(entries));
}

/*
 * Shows a low and a high parameter as two handles on one bar. Host changes arrive on any thread
 * through parameterChanged, which stores the value and raises a pending flag. refresh turns
 * pending values into bar positions and repaints once. attach seeds both current values through
 * the same path, so the first refresh places the handles.
 */
#include "ui/framework/containers/DoubleSliderContainer.h"

#include "engine/parameters/Parameter.h"

#include <bit>
#include <cstdint>

DoubleSliderContainer::DoubleSliderContainer(Parameter* low, Parameter* high, std::string label, std::vector<float> values)
    : UIContainer(low, std::move(label)), view(std::make_unique<DoubleSliderView>())
{
    hasDisplayValue = true;
    addAndMakeVisible(*view);
    view->lowParameterBase = low;
    view->highParameterBase = high;
    view->lowRange = ParameterRange::from(low);
    view->highRange = ParameterRange::from(high);
    // An id stays empty when a parameter has no range, and an empty id is never looked up or
    // listened to.
    if (view->lowRange != nullptr)
        lowId = juce::String(view->lowRange->parameterId);
    if (view->highRange != nullptr)
        highId = juce::String(view->highRange->parameterId);
    // Some of these patterns are NaNs as floats: never let them pass through arithmetic.
    view->segmentColours.clear();
    // Each value's bit pattern is kept as a 32-bit colour and is never used as a number.
    for (const float v : values)
        view->segmentColours.emplace_back(std::bit_cast<std::uint32_t>(v));
}

DoubleSliderContainer::~DoubleSliderContainer()
{
    if (state != nullptr)
    {
        if (lowId.isNotEmpty())
            state->removeParameterListener(lowId, this);
        if (highId.isNotEmpty())
            state->removeParameterListener(highId, this);
    }
}

void DoubleSliderContainer::attach(juce::AudioProcessorValueTreeState& s)
{
    view->lowParameter = lowId.isNotEmpty() ? s.getParameter(lowId) : nullptr;
    view->highParameter = highId.isNotEmpty() ? s.getParameter(highId) : nullptr;
    // Listeners are added only for parameters the state actually holds.
    if (view->lowParameter != nullptr)
        s.addParameterListener(lowId, this);
    if (view->highParameter != nullptr)
        s.addParameterListener(highId, this);
    state = &s;
    view->valueTreeState = &s;
    if (view->lowParameter != nullptr)
        parameterChanged(lowId, plainValueOf(*view->lowParameter));
    if (view->highParameter != nullptr)
        parameterChanged(highId, plainValueOf(*view->highParameter));
}

void DoubleSliderContainer::parameterChanged(const juce::String& parameterId, float newValue)
{
    // An id matching neither slot is ignored.
    if (parameterId == lowId)
    {
        recordedLow.store(newValue, std::memory_order_relaxed);
        // Released after the value store, so the acquire in refresh's exchange sees this value.
        lowPending.store(true, std::memory_order_release);
    }
    else if (parameterId == highId)
    {
        recordedHigh.store(newValue, std::memory_order_relaxed);
        highPending.store(true, std::memory_order_release);
    }
}

void DoubleSliderContainer::refresh()
{
    // exchange clears the flag as it reads it, so each recorded change is applied once; with no
    // range the flag is still cleared and the position kept.
    if (lowPending.exchange(false, std::memory_order_acq_rel) && view->lowRange != nullptr)
    {
        view->lowPosition = DoubleSliderView::positionOnBar(recordedLow.load(std::memory_order_relaxed), *view->lowRange);
        view->dirty = true;
    }
    if (highPending.exchange(false, std::memory_order_acq_rel) && view->highRange != nullptr)
    {
        view->highPosition = DoubleSliderView::positionOnBar(recordedHigh.load(std::memory_order_relaxed), *view->highRange);
        view->dirty = true;
    }
    // dirty may also come from setViewFlags, so new segment flags show at the next refresh.
    if (view->dirty)
    {
        view->updateLabels();
        view->repaint();
        view->dirty = false;
    }
}

void DoubleSliderContainer::setViewFlags(std::vector<bool> segmentFlags)
{
    view->segmentDimmed = std::move(segmentFlags);
    view->dirty = true;
}

void DoubleSliderContainer::setInactive(bool flag)
{
    inactive = flag;
    view->inactive = flag;
    styleDirty = true;
}

void DoubleSliderContainer::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

void DoubleSliderContainer::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    for (auto [range, base] : { std::pair { view->lowRange.get(), view->lowParameterBase },
                                std::pair { view->highRange.get(), view->highParameterBase } })
        if (range != nullptr)
            entries.push_back(ControlEditorEntry::create(juce::String(camelCaseToTitle(range->parameterId)),
                                                         dynamic_cast<Parameter*>(base)));
    sendControlEditorRequest(e, std::move(entries));
}

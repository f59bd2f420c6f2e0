#include "ui/framework/containers/XYControlContainers.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/containers/CompressorContainers.h"

#include <cmath>

template <typename View>
XYControlContainer<View>::XYControlContainer(Parameter* x, Parameter* y, std::string label)
    : UIContainer(x, std::move(label)), view(std::make_unique<View>()), rangeX(ParameterRange::from(x)),
      rangeY(ParameterRange::from(y))
{
    hasDisplayValue = true;
    addAndMakeVisible(*view);
    view->parameterX = x;
    view->parameterY = y;
    view->rangeX = rangeX.get();
    view->rangeY = rangeY.get();
    if (rangeX != nullptr)
        ids[0] = juce::String(rangeX->parameterId);
    if (rangeY != nullptr)
        ids[1] = juce::String(rangeY->parameterId);
    view->colour = accentColour;
}

template <typename View>
XYControlContainer<View>::~XYControlContainer()
{
    if (boundState != nullptr)
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (listening[i])
                boundState->removeParameterListener(ids[i], this);
}

template <typename View>
void XYControlContainer<View>::attach(juce::AudioProcessorValueTreeState& state)
{
    boundState = &state;
    view->parameterObjectX = ids[0].isNotEmpty() ? state.getParameter(ids[0]) : nullptr;
    view->parameterObjectY = ids[1].isNotEmpty() ? state.getParameter(ids[1]) : nullptr;
    view->updatePositionsFromParameters();
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        listening[i] = ids[i].isNotEmpty() && state.getParameter(ids[i]) != nullptr;
        if (listening[i])
            state.addParameterListener(ids[i], this);
    }
    view->state = &state;
    view->displaySourceX = view->parameterX != nullptr ? displayValuesFor(state, view->parameterX) : nullptr;
    view->displaySourceY = view->parameterY != nullptr ? displayValuesFor(state, view->parameterY) : nullptr;
    view->dirty = true;
}

template <typename View>
void XYControlContainer<View>::parameterChanged(const juce::String& parameterId, float newValue)
{
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i].isNotEmpty() && parameterId == ids[i])
        {
            recorded[i].value.store(newValue, std::memory_order_relaxed);
            recorded[i].pending.store(true, std::memory_order_release);
            return;
        }
}

template <typename View>
void XYControlContainer<View>::refresh()
{
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (recorded[i].pending.exchange(false, std::memory_order_acq_rel))
        {
            view->parameterChanged(ids[i], recorded[i].value.load(std::memory_order_relaxed));
            view->dirty = true;
        }
    view->repaintIfDirty();
}

template <typename View>
void XYControlContainer<View>::setColour(juce::Colour colour)
{
    accentColour = colour;
    view->colour = colour;
    view->dirty = true;
}

template <typename View>
void XYControlContainer<View>::setInactive(bool flag)
{
    inactive = flag;
    view->inactive = flag;
    view->dirty = true;
    styleDirty = true;
}

template <typename View>
void XYControlContainer<View>::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

template <typename View>
void XYControlContainer<View>::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    const std::pair<const ParameterRange*, Parameter*> axes[] = { { rangeX.get(), view->parameterX },
                                                                 { rangeY.get(), view->parameterY } };
    for (const auto& [range, p] : axes)
        if (range != nullptr)
            entries.push_back(ControlEditorEntry::create(juce::String(camelCaseToTitle(range->parameterId)), p));
    sendControlEditorRequest(e, std::move(entries));
}

template class XYControlContainer<XYControlView>;
template class XYControlContainer<QuarrowXYControlView>;
template class XYControlContainer<XYMidiView>;
template class XYControlContainer<FilterView>;

//==============================================================================
QuarrowXYControlContainer::QuarrowXYControlContainer(Parameter* x, Parameter* y, std::string label)
    : XYControlContainer<QuarrowXYControlView>(x, y, std::move(label))
{
}

QuarrowXYControlContainer::~QuarrowXYControlContainer()
{
    if (boundState != nullptr && view->engageParameter != nullptr)
        boundState->removeParameterListener(engageId, this);
}

void QuarrowXYControlContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    XYControlContainer<QuarrowXYControlView>::attach(state);
    if (view->engageRange == nullptr)
        return;
    engageId = juce::String(view->engageRange->parameterId);
    view->engageParameter = state.getParameter(engageId);
    if (view->engageParameter != nullptr)
        state.addParameterListener(engageId, this);
}

void QuarrowXYControlContainer::parameterChanged(const juce::String& parameterId, float newValue)
{
    // The view reads the engage value itself when it paints.
    if (engageId.isNotEmpty() && parameterId == engageId)
        engageChanged.store(true, std::memory_order_release);
    else
        XYControlContainer<QuarrowXYControlView>::parameterChanged(parameterId, newValue);
}

void QuarrowXYControlContainer::refresh()
{
    if (engageChanged.exchange(false, std::memory_order_acq_rel))
        view->dirty = true;
    XYControlContainer<QuarrowXYControlView>::refresh();
}

//==============================================================================
XYMidiContainer::XYMidiContainer(Parameter* x, Parameter* y, Parameter* holdParameter, std::string label)
    : XYControlContainer<XYMidiView>(x, y, label)
{
    view->contentOnlyWhileDragging = false;
    view->showFills = false;
    view->hold = true;
    view->restX = 0.5f;
    view->restY = 0.5f;
    if (holdParameter == nullptr)
        return;
    holdId = juce::String(holdParameter->name);
    holdSwitch = std::make_unique<OnOffContainer>(holdParameter, label, std::vector<std::string> { "HOLD", "HOLD" });
    holdSwitch->hideTitle();
    addAndMakeVisible(*holdSwitch);
}

XYMidiContainer::~XYMidiContainer()
{
    if (holdSwitch != nullptr && boundState != nullptr && holdSwitch->hostParameter != nullptr)
        boundState->removeParameterListener(holdId, this);
}

void XYMidiContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    XYControlContainer<XYMidiView>::attach(state);
    if (holdSwitch == nullptr)
        return;
    holdSwitch->attach(state);
    if (holdSwitch->hostParameter == nullptr)
        return;
    state.addParameterListener(holdId, this);
    view->setHold(std::lround(holdSwitch->hostParameter->getValue()) != 0);
}

void XYMidiContainer::parameterChanged(const juce::String& parameterId, float newValue)
{
    if (holdSwitch != nullptr && holdId.isNotEmpty() && parameterId == holdId)
    {
        recordedHold.store(newValue, std::memory_order_relaxed);
        holdPending.store(true, std::memory_order_release);
        return;
    }
    XYControlContainer<XYMidiView>::parameterChanged(parameterId, newValue);
}

void XYMidiContainer::refresh()
{
    if (holdPending.exchange(false, std::memory_order_acq_rel))
        view->setHold(std::lround(recordedHold.load(std::memory_order_relaxed)) != 0);
    XYControlContainer<XYMidiView>::refresh();
    if (holdSwitch != nullptr)
        holdSwitch->refresh();
}

void XYMidiContainer::setColour(juce::Colour colour)
{
    XYControlContainer<XYMidiView>::setColour(colour);
    if (holdSwitch != nullptr)
        holdSwitch->setColour(colour);
}

void XYMidiContainer::setInactive(bool flag)
{
    XYControlContainer<XYMidiView>::setInactive(flag);
    if (holdSwitch != nullptr)
        holdSwitch->setInactive(flag);
}

void XYMidiContainer::resized()
{
    XYControlContainer<XYMidiView>::resized();
    if (holdSwitch == nullptr)
        return;
    const float l = leftMargin(), t = topMargin() + currentTitleHeight;
    const float w = static_cast<float>(getWidth()) - l - rightMargin();
    const float h = static_cast<float>(getHeight()) - currentTitleHeight - topMargin() - bottomMargin();
    holdSwitch->setBounds(static_cast<int>(l + w - 0.1f * w), static_cast<int>(t + h - 0.15f * h), static_cast<int>(0.1f * w),
                          static_cast<int>(0.15f * h));
}

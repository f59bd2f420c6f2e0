/*
 * Implements the XY pad template and the three pads built on it. The constructor makes the view
 * and a range for each axis and keeps each range's parameter id. attach looks the ids up in the
 * state, registers them with the recorder and binds display values. Each refresh then hands
 * recorded values to the view and repaints at most once. The Quarrow and MIDI pads register one
 * more id each (engage, hold) with the same recorder and chain to the base attach and refresh. The
 * explicit instantiations match the extern declarations in the header.
 */
#include "ui/framework/containers/XYControlContainers.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/containers/CompressorContainers.h"

#include <cmath>

template <typename View>
XYControlContainer<View>::XYControlContainer(Parameter* x, Parameter* y, std::string label)
    : UIContainer(x, std::move(label)), view(std::make_unique<View>()), rangeX(ParameterRange::from(x)),
      rangeY(ParameterRange::from(y))
{
    // Tells the base container that this control has a display value.
    hasDisplayValue = true;
    addAndMakeVisible(*view);
    view->parameterX = x;
    view->parameterY = y;
    view->rangeX = rangeX.get();
    view->rangeY = rangeY.get();
    // A parameter without a range leaves its id empty, which attach turns into a null parameter
    // object.
    if (rangeX != nullptr)
        ids[0] = juce::String(rangeX->parameterId);
    if (rangeY != nullptr)
        ids[1] = juce::String(rangeY->parameterId);
    // The view starts with the accent colour the container has now; later colours come through
    // setColour.
    view->colour = accentColour;
}

template <typename View>
XYControlContainer<View>::~XYControlContainer()
{
    // Stops recording first, because the view and the slots are destroyed after this body runs.
    recorder.stop();
}

template <typename View>
void XYControlContainer<View>::attach(juce::AudioProcessorValueTreeState& state)
{
    view->parameterObjectX = ids[0].isNotEmpty() ? state.getParameter(ids[0]) : nullptr;
    view->parameterObjectY = ids[1].isNotEmpty() ? state.getParameter(ids[1]) : nullptr;
    // Places the handle from the current values before listening starts, so the first refresh only
    // brings later changes.
    view->updatePositionsFromParameters();
    // Each slot is optional; refresh skips any slot that holds no value.
    for (std::size_t i = 0; i < ids.size(); ++i)
        slots[i] = recorder.listen(state, ids[i]);
    view->state = &state;
    // Display sources are looked up only for axes that have a parameter.
    view->displaySourceX = view->parameterX != nullptr ? displayValuesFor(state, view->parameterX) : nullptr;
    view->displaySourceY = view->parameterY != nullptr ? displayValuesFor(state, view->parameterY) : nullptr;
    // Makes the next refresh repaint even if nothing was recorded.
    view->dirty = true;
}

template <typename View>
void XYControlContainer<View>::refresh()
{
    // take yields a value only when one was recorded for that slot. Each recorded value goes to
    // the view under its id, and the single repaintIfDirty call paints once however many axes
    // changed.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (slots[i].has_value())
            if (const auto value = recorder.take(*slots[i]))
            {
                view->parameterChanged(ids[i], *value);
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
    // The view fills the body area, under the title.
    view->setBounds(bodyBounds());
}

template <typename View>
void XYControlContainer<View>::mouseDown(const juce::MouseEvent& e)
{
    // Only a right click with a delegate opens the editor; any other click is ignored here.
    if (!e.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    // Offers one entry per axis that has a range, titled from its parameter id; an axis without a
    // range is left out of the menu.
    const std::pair<const ParameterRange*, Parameter*> axes[] = { { rangeX.get(), view->parameterX },
                                                                 { rangeY.get(), view->parameterY } };
    for (const auto& [range, p] : axes)
        if (range != nullptr)
            entries.push_back(ControlEditorEntry::create(juce::String(camelCaseToTitle(range->parameterId)), p));
    sendControlEditorRequest(e, std::move(entries));
}

// These four instantiations are the only ones; the header's extern declarations keep other files
// from making their own.
template class XYControlContainer<XYControlView>;
template class XYControlContainer<QuarrowXYControlView>;
template class XYControlContainer<XYMidiView>;
template class XYControlContainer<FilterView>;

//==============================================================================
QuarrowXYControlContainer::QuarrowXYControlContainer(Parameter* x, Parameter* y, std::string label)
    : XYControlContainer<QuarrowXYControlView>(x, y, std::move(label))
{
}

void QuarrowXYControlContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    XYControlContainer<QuarrowXYControlView>::attach(state);
    // Without an engage range there is no engage parameter and no engage slot, so refresh ignores
    // engage.
    if (view->engageRange == nullptr)
        return;
    const juce::String engageId { view->engageRange->parameterId };
    view->engageParameter = state.getParameter(engageId);
    engageSlot = recorder.listen(state, engageId);
}

void QuarrowXYControlContainer::refresh()
{
    // The view reads the engage value itself when it paints.
    if (engageSlot.has_value() && recorder.take(*engageSlot).has_value())
        view->dirty = true;
    XYControlContainer<QuarrowXYControlView>::refresh();
}

//==============================================================================
XYMidiContainer::XYMidiContainer(Parameter* x, Parameter* y, Parameter* holdParameter, std::string label)
    : XYControlContainer<XYMidiView>(x, y, label)
{
    // The handle always shows, without fills, starts with hold on, and rests at the centre (0.5,
    // 0.5 on both axes).
    view->contentOnlyWhileDragging = false;
    view->showFills = false;
    view->hold = true;
    view->restX = 0.5f;
    view->restY = 0.5f;
    // Without a hold parameter there is no switch; every later method checks holdSwitch before
    // using it.
    if (holdParameter == nullptr)
        return;
    // The recorder listens under the hold parameter's name.
    holdId = juce::String(holdParameter->name);
    holdSwitch = std::make_unique<OnOffContainer>(holdParameter, label, std::vector<std::string> { "HOLD", "HOLD" });
    holdSwitch->hideTitle();
    // Replaces the button's click so that the toggle and the return of the handle happen in
    // toggleHold.
    holdSwitch->button->onClick = [this] { toggleHold(); };
    addAndMakeVisible(*holdSwitch);
}

void XYMidiContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    XYControlContainer<XYMidiView>::attach(state);
    if (holdSwitch == nullptr)
        return;
    holdSwitch->attach(state);
    // A switch that found no host parameter gets no slot, so hold changes are never read.
    if (holdSwitch->hostParameter == nullptr)
        return;
    holdSlot = recorder.listen(state, holdId);
    // Rounds the stored value to on or off: 0.4 gives off, 0.5 or more gives on.
    view->setHold(std::lround(holdSwitch->hostParameter->getValue()) != 0);
}

void XYMidiContainer::toggleHold()
{
    holdSwitch->toggle();
    // The switch shows the state asked for at once; hold off sends the handle home.
    if (holdSwitch->hostParameter == nullptr || holdSwitch->button->getToggleState())
        return;
    view->setHold(false);
    // Writes the rest position (the centre) back to both parameters.
    view->writeRestPosition();
}

void XYMidiContainer::refresh()
{
    // Applies a recorded hold change before the base refresh moves the handle and repaints.
    if (holdSlot.has_value())
        if (const auto hold = recorder.take(*holdSlot))
            view->setHold(std::lround(*hold) != 0);
    XYControlContainer<XYMidiView>::refresh();
    if (holdSwitch != nullptr)
        holdSwitch->refresh();
}
// Colour and inactive state go to the pad and, when there is one, to the hold switch.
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
    // Puts the switch in the bottom-right tenth of the width and 15% of the height of the area
    // below the title, inside the margins. For example, with l=10, t=30, w=200 and h=100 it sits
    // at (190, 115) and is 20 by 15.
    const float l = leftMargin(), t = topMargin() + currentTitleHeight;
    const float w = static_cast<float>(getWidth()) - l - rightMargin();
    const float h = static_cast<float>(getHeight()) - currentTitleHeight - topMargin() - bottomMargin();
    holdSwitch->setBounds(static_cast<int>(l + w - 0.1f * w), static_cast<int>(t + h - 0.15f * h), static_cast<int>(0.1f * w),
                          static_cast<int>(0.15f * h));
}

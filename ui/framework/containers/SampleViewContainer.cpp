/*
 * Binds a sample view to up to eight parameters by role. attach looks each role's id up in the
 * state, registers as listener and applies the current values at once. From then on the listener
 * only converts and records each value with a flag, and refresh, on the message thread, applies
 * the flagged values. refresh also shows finished file reads, carries out a requested zoom reset,
 * and repaints or relays out waveforms. Dragging a cursor writes its parameter back as a
 * percentage.
 */
#include "ui/framework/containers/SampleViewContainer.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"

#include <cmath>

SampleViewContainer::SampleViewContainer(ParameterUI* p, std::vector<Parameter*> list, std::string label)
    : UIContainer(p, std::move(label)), sampleView(std::make_unique<SampleView>(this))
{
    // The loader is handed the view, and the view's drop delegate points back at the loader, so
    // the destructor must clear that pointer before the loader goes.
    sampleLoader = std::make_unique<SampleFileLoader>(*sampleView);
    sampleView->dropDelegate = sampleLoader.get();
    const auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    // JUCE's own dialog: asking whether a desktop one exists starts a process on Linux.
    fileChooser = std::make_unique<juce::FileChooser>("Open audio file...", desktop, sampleView->getAudioFileWildcard(), false);
    hasDisplayValue = true;
    addAndMakeVisible(*sampleView);
    // A shorter list leaves the missing roles unbound.
    for (std::size_t i = 0; i < parameters.size() && i < list.size(); ++i)
    {
        parameters[i] = list[i];
        if (list[i] != nullptr)
            parameterIds[i] = juce::String(list[i]->name);
    }
}

SampleViewContainer::~SampleViewContainer()
{
    // The listener goes first: host threads may call it until it is removed.
    if (valueTreeState != nullptr)
        for (const auto& id : parameterIds)
            if (id.isNotEmpty())
                valueTreeState->removeParameterListener(id, this);
    // The chooser goes next, then the view's pointer to the loader is cleared, so that the view
    // never refers to a deleted loader; the view itself is destroyed last.
    fileChooser.reset();
    sampleView->dropDelegate = nullptr;
    sampleLoader.reset();
    sampleView.reset();
}

// Worked values: gain -20 dB gives 10^-1 = 0.1; a cursor at 25 % gives 0.25; mode 1.6 rounds to 2.
// readHeadMode maps any value that rounds to nonzero (e.g. -0.7 rounds to -1) to 1.
float SampleViewContainer::convert(int role, float v) noexcept
{
    switch (role)
    {
        case readHeadMode:
            return std::lround(v) != 0 ? 1.0f : 0.0f;
        case readHeadGain:
            return std::pow(10.0f, v * 0.05f);
        case regionModeRole:
        case regionSwitchRole:
            return static_cast<float>(std::lround(v));
        default:
            return v / 100.0f;
    }
}

void SampleViewContainer::resized()
{
    UIContainer::resized();
    // The view lies over the title row.
    sampleView->setBounds(marginBounds());
}

void SampleViewContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    // startParameter, endParameter and thirdParameter are cached here so that cursor drags can
    // write without another lookup; a role left unbound caches null.
    valueTreeState = &state;
    std::array<juce::RangedAudioParameter*, roleCount> hostParameters {};
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        pendingValues[i].parameterIndex = parameters[i] != nullptr ? parameters[i]->id : -1;
        // A role whose parameter the state does not hold stays as it is.
        hostParameters[i] = parameterIds[i].isEmpty() ? nullptr : state.getParameter(parameterIds[i]);
        if (hostParameters[i] != nullptr)
            state.addParameterListener(parameterIds[i], this);
    }
    startParameter = hostParameters[startCursor];
    endParameter = hostParameters[endCursor];
    thirdParameter = hostParameters[thirdCursor];
    for (std::size_t i = 0; i < hostParameters.size(); ++i)
        if (hostParameters[i] != nullptr)
        {
            const int role = static_cast<int>(i);
            // The flag is cleared before the current value is applied directly, so that the next
            // refresh does not apply a record taken before this attach.
            pendingValues[i].pending.store(false, std::memory_order_relaxed);
            apply(role, convert(role, plainValueOf(*hostParameters[i])));
        }
    // Runs even when no region role is bound, so the region starts hidden (switch 0).
    updateRegionDisplay();
}

// Ids are compared against all eight roles; an id matching none is ignored. Several changes before
// one tick keep only the last value.
void SampleViewContainer::parameterChanged(const juce::String& parameterId, float newValue)
{
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        if (parameterIds[i] == parameterId)
        {
            pendingValues[i].value.store(convert(static_cast<int>(i), newValue), std::memory_order_relaxed);
            // The release store pairs with the acquire exchange in refresh, so a refresh that sees
            // the flag also sees this value.
            pendingValues[i].pending.store(true, std::memory_order_release);
            return;
        }
}

void SampleViewContainer::apply(int role, float value)
{
    // A value that is not a number changes nothing; positions stay inside the sample.
    if (!std::isfinite(value))
        return;
    // Cursors and taper are held to 0..1 (a taper of 120 % arrives as 1.2 and becomes 1.0); gain,
    // mode and switch are not clamped.
    if (role >= startCursor && role != regionModeRole && role != regionSwitchRole)
        value = juce::jlimit(0.0f, 1.0f, value);
    auto& view = *sampleView;
    switch (role)
    {
        case readHeadMode:
            view.setReadHeadsMode(value != 0.0f ? 1 : 0);
            break;
        case readHeadGain:
            // Gain only marks each waveform; the repaint itself happens in refresh.
            for (auto& w : view.window->waveforms)
            {
                w->gain = value;
                w->pathDirty = true;
                w->repaintPending = true;
            }
            break;
        case startCursor:
            view.setStartCursor(value);
            break;
        case endCursor:
            view.setEndCursor(value);
            break;
        case thirdCursor:
            view.setThirdCursor(value);
            break;
        case regionModeRole:
            regionMode = static_cast<int>(value);
            updateRegionDisplay();
            break;
        case regionSwitchRole:
            regionSwitch = static_cast<int>(value);
            updateRegionDisplay();
            break;
        case regionTaperRole:
            regionTaper = value;
            updateRegionDisplay();
            break;
        default:
            break;
    }
}

void SampleViewContainer::updateRegionDisplay()
{
    auto& control = *sampleView->window->controlView;
    // The region is shown only with the switch on and a mode other than 2; for example switch 1
    // with mode 2 hides it together with the third cursor.
    const bool shown = regionSwitch != 0 && regionMode != 2;
    control.showRegion = shown;
    control.cursors[2]->setVisible(shown);
    // Taper applies in mode 0 alone; mode 1 draws the region with no taper.
    control.regionTaper = regionMode == 0 ? regionTaper : 0.0f;
    control.repaint();
}

void SampleViewContainer::refresh()
{
    for (std::size_t i = 0; i < pendingValues.size(); ++i)
        if (pendingValues[i].pending.exchange(false, std::memory_order_acq_rel))
            apply(static_cast<int>(i), pendingValues[i].value.load(std::memory_order_relaxed));
    sampleLoader->showFinishedRead();
    auto& view = *sampleView;
    if (view.zoomResetRequested)
    {
        // A requested reset restores an unshifted, unzoomed view and forgets any drag before the
        // zoom is recomputed.
        view.offset = { 0.0f, 0.0f };
        view.zoom = { 1.0f, 1.0f };
        view.dragStart = view.dragCurrent = {};
        view.updateZoom();
        view.zoomResetRequested = false;
    }
    auto& window = *view.window;
    for (auto& w : window.waveforms)
        if (std::exchange(w->repaintPending, false))
            w->repaint();
    if (window.relayoutPending)
    {
        for (std::size_t i = 0; i < window.waveforms.size(); ++i)
            window.waveforms[i]->setVisible(i < window.visibleChannelCount);
        window.resized();
        window.relayoutPending = false;
    }
}

void SampleViewContainer::startCursorMoved(float position)
{
    // The view's share times 100 is the parameter's percentage, the inverse of convert's default
    // case: 0.25 writes 25.
    if (startParameter != nullptr)
        writePlainValue(*startParameter, position * 100.0f);
}

void SampleViewContainer::endCursorMoved(float position)
{
    if (endParameter != nullptr)
        writePlainValue(*endParameter, position * 100.0f);
}

void SampleViewContainer::thirdCursorMoved(float position)
{
    if (thirdParameter != nullptr)
        writePlainValue(*thirdParameter, position * 100.0f);
}

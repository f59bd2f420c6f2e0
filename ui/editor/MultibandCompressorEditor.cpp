/*
 * Adds the product's display behaviour to the generic editor. The constructor adjusts containers
 * (titles, square switches, band colours, the selector's button looks), reads the starting
 * parameter values into the band flags and views, starts listening, and runs one tick at once.
 * recordParameterChange, which may run on any thread, stores each watched value in that
 * parameter's own atomic slot. timerCallback then applies the pending slots in watchers' order
 * through applyChange, which dispatches to the routing, state, mute, solo, dry/wet and
 * selector-colour updates. updateBandRouting reads the flags bandCompressorOn, bandSidechainOn and
 * sidechainModeOn, so each caller sets them before calling it.
 */
#include "ui/editor/MultibandCompressorEditor.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "ui/framework/containers/DoubleSliderContainer.h"
#include "ui/framework/containers/MeterContainers.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"

#include <algorithm>
#include <cmath>

namespace
{
using Index = MultibandCompressorParameterIndex;

constexpr int crossoverId = Index::lowBandFrequency;

// NaN counts as not 0.
bool notZero(float v) noexcept { return !(v == 0.0f); }

int nearestBand(float v) noexcept
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(std::round(v), 0.0f, 2.0f));
}

// A missing container or one of another type gives null, so each use below is guarded.
template <typename T>
T* as(UIContainer* c)
{
    return dynamic_cast<T*>(c);
}

// In the order the tick applies them.
constexpr int watchedIds[] = { 15, 17, 27, 29, 39, 41, 49, 50, 51, 52, 13, 25, 37, 0, 62, 22, 34, 46, 23, 35, 47, 6 };
} // namespace

// Each row gives the colour and then the ids in field order. Every id except the last is band 0's
// plus 12 b, and the side-chain states are 50 to 52.
const std::array<MultibandCompressorEditor::BandControlIds, 3> MultibandCompressorEditor::bands { {
    { 0xffff6759, 13, 16, 14, 17, 15, 20, 21, 18, 19, 22, 23, 24, 50 },
    { 0xffffa600, 25, 28, 26, 29, 27, 32, 33, 30, 31, 34, 35, 36, 51 },
    { 0xffffcc00, 37, 40, 38, 41, 39, 44, 45, 42, 43, 46, 47, 48, 52 },
} };

MultibandCompressorEditor::MultibandCompressorEditor(MultibandCompressorProcessor& p)
    : Editor(p, std::make_unique<MultibandCompressorDesign>(), std::make_unique<ContainerBuilder>(),
             { MultibandCompressorDesign::designWidth, MultibandCompressorDesign::designHeight,
               MultibandCompressorDesign::minimumScale, MultibandCompressorDesign::maximumScale }),
      productDesign(static_cast<MultibandCompressorDesign&>(*design))
{
    // Every watched id must be below slotCount (63); the highest is 62. A duplicate id would leave
    // only its later watcher reachable.
    static_assert(std::size(watchedIds) == watchedCount);
    watcherOfParameter.fill(-1);
    for (int i = 0; i < watchedCount; ++i)
    {
        watchers[static_cast<std::size_t>(i)].parameterIndex = watchedIds[i];
        watcherOfParameter[static_cast<std::size_t>(watchedIds[i])] = i;
    }

    const auto value = [this](int index) { return pluginProcessor.getParameterValue(index); };

    if (auto* lookAhead = as<RadioContainer>(containerAt(Index::lookAhead)))
    {
        lookAhead->horizontal = true;
        lookAhead->resized();
    }
    multibandContainer = as<MultibandCompressorContainer>(containerAt(Index::multibandCompressorView));
    // The loops below take exactly three bands.
    jassert(multibandContainer != nullptr && multibandContainer->bands.size() == 3);

    // Controls whose section or neighbours already say what they are.
    for (int id : { 12, 10, 22, 23, 34, 35, 46, 47, 24, 36, 48, 55, 60, 62, 49 })
        if (auto* c = containerAt(id))
            c->hideTitle();
    for (auto& band : multibandContainer->bands)
    {
        band->showTitle = true;
        band->currentTitleHeight = band->defaultTitleHeight;
        band->titleLabel->setVisible(true);
        band->resized();
    }
    for (int id : { 22, 23, 34, 35, 46, 47, 54, 7 })
        if (auto* c = as<OnOffContainer>(containerAt(id)))
            c->look.squareShape = true;

    // These flags must be read before the band loop, because updateBandRouting at the loop's end
    // reads them.
    sidechainModeOn = notZero(value(Index::sidechainMode));
    for (int b = 0; b < 3; ++b)
    {
        const auto& t = bands[static_cast<std::size_t>(b)];
        bandSidechainOn[static_cast<std::size_t>(b)] = notZero(value(t.sidechainStateId));
        bandCompressorOn[static_cast<std::size_t>(b)] = notZero(value(t.stateId));
    }

    const auto& levels = pluginProcessor.kernel->uiValues;
    for (int b = 0; b < 3; ++b)
    {
        const auto& t = bands[static_cast<std::size_t>(b)];
        bandViews[static_cast<std::size_t>(b)] = as<DoubleCompressorViewContainer>(containerAt(t.viewId));
        jassert(bandViews[static_cast<std::size_t>(b)] != nullptr);
        // window(b) goes through bandViews[b], so the view must be stored on the line above first.
        auto& w = window(b);
        // The band's input level in the multiband view's row (before, after per band).
        if (auto* row = levels.at(static_cast<std::size_t>(Index::multibandCompressorView)))
            w.level = row + 2 * b;
        // The slopes are the reciprocals of the ratios: ratio 4 gives 0.25, and ratio 0 gives
        // infinity.
        w.aboveSlope = 1.0f / value(t.aboveRatioId);
        w.belowSlope = 1.0f / value(t.belowRatioId);
        applyBandState(b, notZero(value(t.stateId)));
        applyBandMute(b, notZero(value(t.muteId)));

        auto& band = bandContainer(b);
        band.setColour(juce::Colour(t.colour));
        band.compressorOn = notZero(value(t.stateId));
        band.muted = notZero(value(t.muteId));
        w.knee = value(Index::knee);

        for (int id : { t.inputId, t.outputId, t.stateId, t.muteId, t.soloId, t.sidechainStateId })
            if (auto* c = containerAt(id))
                c->setColour(juce::Colour(t.colour));
        if (auto* state = as<OnOffContainer>(containerAt(t.stateId)))
            state->makeSectionSwitch();
        // Routing comes last, once this band's state and side-chain flags are set.
        updateBandRouting(b);
    }

    multibandContainer->fourParameters = 1;
    for (auto& band : multibandContainer->bands)
    {
        band->fourParameters = 1;
        band->showRatioLines = true;
        band->view->zoneAlpha = 1.0f;
        band->view->dimmedZoneAlpha = 0.4f;
        band->view->aboveZoneColour = band->accentColour.darker(0.4f);
        band->view->belowZoneColour = band->accentColour.darker(0.4f);
    }

    if (auto* meter = as<PeakMeterContainer>(containerAt(Index::sidechainMeter)))
    {
        meter->view->stereo = true;
        meter->view->fromBottom = true;
    }
    for (int id : { Index::sidechainMode, Index::bandSelector })
        if (auto* radio = as<RadioContainer>(containerAt(id)))
        {
            radio->horizontal = true;
            radio->resized();
        }
    // The section colour changes with the selected band, so each button gets its own look in its
    // band's colour.
    if (auto* selector = as<RadioContainer>(containerAt(Index::bandSelector)))
    {
        // Each button keeps its band's colour whatever colour the section takes.
        selector->clearButtonLooks();
        for (std::size_t i = 0; i < selector->buttons.size() && i < productDesign.bandColours.size(); ++i)
        {
            auto& look = selector->addButtonLook(i);
            look.accentColour = productDesign.bandColours[i];
            look.squareShape = false;
        }
    }

    // Solo marks are read before the crossover flags, because getSilentBands uses them.
    updateSoloFromParameters();
    applyBandSectionColour(value(Index::bandSelector));
    // Mute and solo both count as silent, from the first picture on.
    updateCrossoverFlags();
    applyDryWetRule(value(Index::dryWet));

    // Listening starts before the first tick, so a change made after this point is recorded and
    // applied on a later tick.
    startListening();
    // Switches, sliders and views show their values from the first paint, not a tick later.
    timerCallback();
}

MultibandCompressorEditor::~MultibandCompressorEditor()
{
    // Before the watchers go: no callback may reach them any more.
    stopListening();
}

MultibandCompressorBandContainer& MultibandCompressorEditor::bandContainer(int band) const
{
    return *multibandContainer->bands[static_cast<std::size_t>(band)];
}

//==============================================================================
void MultibandCompressorEditor::recordParameterChange(int parameterIndex, float value) noexcept
{
    // Indexes outside 0 to 62 are dropped, and so are indexes with no watcher.
    if (parameterIndex < 0 || parameterIndex >= slotCount)
        return;
    const int w = watcherOfParameter[static_cast<std::size_t>(parameterIndex)];
    if (w < 0)
        return;
    auto& watcher = watchers[static_cast<std::size_t>(w)];
    watcher.value.store(value, std::memory_order_relaxed);
    // The release store pairs with the tick's acquire exchange, so a tick that sees pending also
    // sees this value. Several changes before one tick collapse into the latest value.
    watcher.pending.store(true, std::memory_order_release);
}

void MultibandCompressorEditor::recordCurrentValues()
{
    // This marks all 22 watchers pending with the processor's current values, so the next tick
    // reapplies every one.
    for (auto& watcher : watchers)
        recordParameterChange(watcher.parameterIndex, pluginProcessor.getParameterValue(watcher.parameterIndex));
}

void MultibandCompressorEditor::timerCallback()
{
    // The recorded values go first, so the generic tick runs against the updated containers.
    applyRecordedChanges();
    Editor::timerCallback();
}

void MultibandCompressorEditor::applyRecordedChanges()
{
    for (auto& watcher : watchers)
        if (watcher.pending.exchange(false, std::memory_order_acquire))
            applyChange(watcher.parameterIndex, watcher.value.load(std::memory_order_relaxed));
}

void MultibandCompressorEditor::applyChange(int index, float value)
{
    // Side-chain mode takes part in all three bands' routing.
    if (index == Index::sidechainMode)
    {
        sidechainModeOn = notZero(value);
        for (int b = 0; b < 3; ++b)
            updateBandRouting(b);
        return;
    }
    if (index == Index::dryWet)
        return applyDryWetRule(value);
    if (index == Index::bandSelector)
        return applyBandSectionColour(value);
    if (index == Index::knee)
    {
        for (int b = 0; b < 3; ++b)
            window(b).knee = value;
        return;
    }
    // The loop finds the band that owns the index: a matching branch returns, and a non-matching
    // band continues. An index owned by no band does nothing.
    for (int b = 0; b < 3; ++b)
    {
        const auto& t = bands[static_cast<std::size_t>(b)];
        const auto band = static_cast<std::size_t>(b);
        if (index == t.aboveRatioId)
            window(b).aboveSlope = 1.0f / value;
        else if (index == t.belowRatioId)
            window(b).belowSlope = 1.0f / value;
        else if (index == t.sidechainStateId)
        {
            bandSidechainOn[band] = notZero(value);
            updateBandRouting(b);
        }
        else if (index == t.stateId)
        {
            // bandCompressorOn is set before updateBandRouting, which reads it.
            bandContainer(b).compressorOn = notZero(value);
            applyBandState(b, notZero(value));
            bandCompressorOn[band] = notZero(value);
            updateBandRouting(b);
        }
        else if (index == t.muteId)
        {
            bandContainer(b).muted = notZero(value);
            applyBandMute(b, notZero(value));
            // The band views' flags are refreshed first, then the crossover's silent bands are
            // taken from the container.
            multibandContainer->updateBandViewFlags();
            updateCrossoverFlags();
        }
        else if (index == t.soloId)
        {
            // Solo is re-read from all three parameters rather than taken from this one value.
            updateSoloFromParameters();
            updateCrossoverFlags();
        }
        else
            continue;
        return;
    }
}

void MultibandCompressorEditor::applyBandState(int band, bool on)
{
    auto& v = *bandViews[static_cast<std::size_t>(band)];
    v.compressorOn = on;
    // The level shows only while the band is on and not muted, and the view is inactive whenever
    // the band is off, whatever the mute.
    v.showLevel = on && !v.muted.load();
    v.setInactive(!on);
    v.view->repaint();
}

void MultibandCompressorEditor::applyBandMute(int band, bool muted)
{
    auto& v = *bandViews[static_cast<std::size_t>(band)];
    v.muted = muted;
    v.showLevel = v.compressorOn.load() && !muted;
    v.setInactive(!v.compressorOn.load());
    v.view->repaint();
}

void MultibandCompressorEditor::updateBandRouting(int band)
{
    const auto b = static_cast<std::size_t>(band);
    // A band counts as side-chained only when both the global mode and its own flag are on. The
    // below-threshold controls grey while it is side-chained or off; the below zone is hidden only
    // while it is side-chained. For example, with the band on and only the global mode on, nothing
    // greys and the zone stays shown.
    const bool sidechained = sidechainModeOn && bandSidechainOn[b];
    const bool greyed = !bandCompressorOn[b] || sidechained;
    const auto& t = bands[b];
    for (int id : { t.belowThresholdId, t.belowRatioId })
        if (auto* c = containerAt(id))
            c->setInactive(greyed);
    bandContainer(band).showBelowZone = !sidechained;
    multibandContainer->updateBandViewFlags();
    window(band).belowEnabled = !sidechained;
    bandViews[b]->refresh();
}

void MultibandCompressorEditor::updateSoloFromParameters()
{
    int soloed = -1;
    // The lowest soloed band wins: with bands 1 and 2 both soloed, band 1 is marked.
    for (int b = 0; b < 3 && soloed < 0; ++b)
        if (notZero(pluginProcessor.getParameterValue(bands[static_cast<std::size_t>(b)].soloId)))
            soloed = b;
    if (soloed >= 0)
        multibandContainer->setSoloBand(soloed, true);
    else
        // Every band's mark goes, not only the last one's: a band whose solo just ended
        // must not stay shown as soloed.
        for (int b = 0; b < 3; ++b)
            multibandContainer->setSoloBand(b, false);
    multibandContainer->updateBandViewFlags();
}

void MultibandCompressorEditor::updateCrossoverFlags()
{
    // The result is kept in silentBands, and the crossover gets the same flags.
    silentBands = multibandContainer->getSilentBands();
    if (auto* crossover = as<DoubleSliderContainer>(containerAt(crossoverId)))
        crossover->setViewFlags(silentBands);
}

void MultibandCompressorEditor::applyDryWetRule(float dryWet)
{
    auto* wet = containerAt(Index::outputGain);
    auto* dry = containerAt(Index::dryGain);
    if (wet == nullptr || dry == nullptr)
        return;
    // The comparisons are exact: 100 greys the dry gain, 0 greys the wet gain, and 99.9 greys
    // neither.
    dry->setInactive(dryWet == 100.0f);
    wet->setInactive(dryWet == 0.0f);
}

void MultibandCompressorEditor::applyBandSectionColour(float selectorValue)
{
    // The selector value is rounded and clamped first, so any value picks a colour from band 0 to
    // 2.
    productDesign.setBandSectionColour(nearestBand(selectorValue));
}

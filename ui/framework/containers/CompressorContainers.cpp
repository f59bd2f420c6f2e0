/*
 * Connects compressor displays to the plugin state. displayValuesFor finds the values the
 * processor kernel publishes for a parameter slot. attach hands those pointers and the host
 * parameters, found by name, to the windows. Each refresh copies live values into the windows'
 * snapshots and repaints only when one changed. The multiband container splits a flat parameter
 * list into three band containers and points each at its two published levels. Solo and mute live
 * in the bands' atomics, which updateBandViewFlags turns into display flags.
 */
#include "ui/framework/containers/CompressorContainers.h"

#include "engine/parameters/Parameter.h"
#include "engine/processor/PluginProcessor.h"
#include "ui/framework/ParameterRange.h"

float* displayValuesFor(juce::AudioProcessorValueTreeState& state, const ParameterBase* parameter)
{
    auto* processor = dynamic_cast<PluginProcessor*>(&state.processor);
    // Null unless the state's processor is a PluginProcessor and the parameter's id indexes the
    // kernel's uiValues; id 3 with ten entries returns uiValues[3].
    if (processor == nullptr || parameter == nullptr || parameter->id < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(parameter->id);
    const auto& values = processor->kernel->uiValues;
    return index < values.size() ? values[index] : nullptr;
}

namespace
{
juce::RangedAudioParameter* hostParameterOf(juce::AudioProcessorValueTreeState& state, const Parameter* p)
{
    // Host parameters are found by the parameter's name, not by its numeric id.
    return p == nullptr ? nullptr : state.getParameter(juce::String(p->name));
}

// A NaN never equals its snapshot, so it always counts as a change.
template <typename T>
bool copyIfChanged(T value, T& snapshot) noexcept
{
    if (value == snapshot)
        return false;
    snapshot = value;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------

MultibandCompressorContainer::MultibandCompressorContainer(ParameterUI* p, std::vector<Parameter*> list, std::string label)
    : UIContainer(p, std::move(label))
{
    hasDisplayValue = true;
    // Twelve parameters give four per band and any other count two. With six, band 1 takes list[2]
    // and list[3]; with twelve, band 2 takes list[8] to list[11].
    const std::size_t k = list.size() == 12 ? 4 : 2;
    fourParameters = k == 4 ? 1 : 0;
    static const char* const names[] = { "LOW", "MID", "HIGH" };
    for (std::size_t b = 0; b < 3; ++b)
    {
        // A shorter list than three groups need leaves the missing parameters null.
        std::vector<Parameter*> group(k, nullptr);
        for (std::size_t i = 0; i < k; ++i)
            if (b * k + i < list.size())
                group[i] = list[b * k + i];
        bands.push_back(std::make_unique<MultibandCompressorBandContainer>(std::move(group), names[b]));
        addAndMakeVisible(*bands.back());
    }
}

void MultibandCompressorContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    float* source = displayValuesFor(state, parameter);
    const int published = parameter != nullptr ? parameter->uiValueCount : 0;
    for (std::size_t b = 0; b < bands.size(); ++b)
    {
        // Band b reads published values 2b and 2b + 1, so it is covered only when more than 2b + 1
        // values are published. With four published, bands 0 and 1 get levels and band 2 gets
        // null.
        const bool covered = source != nullptr && static_cast<int>(2 * b + 1) < published;
        bands[b]->levels = covered ? source + 2 * b : nullptr;
        bands[b]->attach(state);
        bands[b]->delegate = delegate;
    }
}

void MultibandCompressorContainer::refresh()
{
    for (auto& band : bands)
        band->refresh();
}

void MultibandCompressorContainer::setColour(juce::Colour colour)
{
    for (auto& band : bands)
        band->setColour(colour);
}

void MultibandCompressorContainer::setInactive(bool flag)
{
    inactive = flag;
    styleDirty = true;
    for (auto& band : bands)
        band->setInactive(flag);
}

void MultibandCompressorContainer::resized()
{
    UIContainer::resized();
    if (bands.empty())
        return;
    // Equal widths truncated to whole pixels: width 301 gives 100.33, so the bands start at 0, 100
    // and 200, each 100 wide.
    const float w = static_cast<float>(getWidth()) / static_cast<float>(bands.size());
    for (std::size_t k = 0; k < bands.size(); ++k)
        bands[k]->setBounds(static_cast<int>(static_cast<float>(k) * w), 0, static_cast<int>(w), getHeight());
}

void MultibandCompressorContainer::updateBandViewFlags()
{
    for (auto& band : bands)
    {
        // Muted and solo-silenced bands dim both levels and zones alike; repaintPending is stored
        // last with release, so a reader that acquires it sees the flags set before it.
        const bool silent = band->silencedBySolo.load() || band->muted.load();
        band->dimLevels.store(silent);
        band->showThresholds.store(band->compressorOn.load());
        band->dimZones.store(silent);
        band->repaintPending.store(true, std::memory_order_release);
    }
}

void MultibandCompressorContainer::setSoloBand(int n, bool on)
{
    // An out-of-range band number is ignored.
    if (n < 0 || static_cast<std::size_t>(n) >= bands.size())
        return;
    auto& band = *bands[static_cast<std::size_t>(n)];
    // Turning a solo on clears every solo and silences every band except n, so at most one band is
    // soloed. setSoloBand(1, true) on three bands leaves silencedBySolo as {true, false, true}.
    // Turning it off unsilences all bands.
    if (on)
    {
        for (auto& b : bands)
        {
            b->soloed.store(false);
            b->silencedBySolo.store(true);
        }
        band.soloed.store(true);
        band.silencedBySolo.store(false);
    }
    else
    {
        band.soloed.store(false);
        for (auto& b : bands)
            b->silencedBySolo.store(false);
    }
}

std::vector<bool> MultibandCompressorContainer::getSilentBands() const
{
    std::vector<bool> silent;
    // Same silence rule as updateBandViewFlags, one entry per band in band order.
    for (const auto& band : bands)
        silent.push_back(band->silencedBySolo.load() || band->muted.load());
    return silent;
}

// ---------------------------------------------------------------------------------------

DoubleCompressorViewContainer::DoubleCompressorViewContainer(ParameterUI* p, std::string label, Parameter* a, Parameter* b)
    : UIContainer(p, std::move(label)), view(std::make_unique<DoubleCompressorWindow>())
{
    // The window reads this container's own showLevel flag through this pointer.
    view->showLevel = &showLevel;
    hasDisplayValue = true;
    thresholdA = a;
    thresholdB = b;
    addAndMakeVisible(*view);
}

void DoubleCompressorViewContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    view->valueTreeState = &state;
    view->aboveThreshold = hostParameterOf(state, thresholdA);
    view->belowThreshold = hostParameterOf(state, thresholdB);
    displayValueSource = displayValuesFor(state, parameter);
    // Without published values the window keeps whatever level pointer it already had.
    if (displayValueSource != nullptr)
        view->level = displayValueSource;
}

void DoubleCompressorViewContainer::refresh()
{
    auto& w = *view;
    // Using |= rather than || runs every copyIfChanged call, so each snapshot is brought up to
    // date even after an earlier one has changed.
    w.changed = false;
    // Missing parameters or level keep their snapshots.
    if (w.aboveThreshold != nullptr)
        w.changed |= copyIfChanged(plainValueOf(*w.aboveThreshold), w.aboveThresholdShown);
    w.changed |= copyIfChanged(w.aboveSlope.load(std::memory_order_relaxed), w.aboveSlopeShown);
    if (w.belowThreshold != nullptr)
        w.changed |= copyIfChanged(plainValueOf(*w.belowThreshold), w.belowThresholdShown);
    w.changed |= copyIfChanged(w.belowSlope.load(std::memory_order_relaxed), w.belowSlopeShown);
    if (w.level != nullptr)
        w.changed |= copyIfChanged(loadShared(w.level), w.levelShown);
    w.changed |= copyIfChanged(w.knee.load(std::memory_order_relaxed), w.kneeShown);
    w.changed |= copyIfChanged(w.belowEnabled.load(std::memory_order_relaxed), w.belowShown);
    if (w.changed)
        w.repaint();
}

void DoubleCompressorViewContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    view->colour = colour;
}

void DoubleCompressorViewContainer::setInactive(bool flag)
{
    inactive = flag;
    view->inactive = flag;
    styleDirty = true;
}

void DoubleCompressorViewContainer::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

void DoubleCompressorViewContainer::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    for (auto* p : { thresholdA, thresholdB })
        if (p != nullptr)
            entries.push_back(ControlEditorEntry::create(juce::String(camelCaseToTitle(p->name)), p));
    sendControlEditorRequest(e, std::move(entries));
}

// ---------------------------------------------------------------------------------------

CompressorViewContainer::CompressorViewContainer(ParameterUI* p, std::string label, Parameter* a, Parameter* b)
    : UIContainer(p, std::move(label)), view(std::make_unique<CompressorWindow>())
{
    hasDisplayValue = true;
    addAndMakeVisible(*view);
    parameterA = a;
    parameterB = b;
}

void CompressorViewContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    view->valueTreeState = &state;
    // Sources are cleared on every attach. They are set together only when the slot publishes at
    // least five values, each pointing at the next consecutive value.
    view->displaySources = {};
    if (float* src = displayValuesFor(state, parameter); src != nullptr && parameter->uiValueCount >= 5)
        for (std::size_t i = 0; i < view->displaySources.size(); ++i)
            view->displaySources[i] = src + i;
    view->firstParameter = hostParameterOf(state, parameterA);
    view->secondParameter = hostParameterOf(state, parameterB);
}

void CompressorViewContainer::refresh()
{
    // The container repaints on every call, the window only when a snapshot changed; since the
    // sources are set together, a null first source means none is set.
    repaint();
    auto& w = *view;
    if (w.displaySources[0] == nullptr)
        return;
    bool changed = false;
    for (std::size_t i = 0; i < w.displaySources.size(); ++i)
        changed |= copyIfChanged(loadShared(w.displaySources[i]), w.snapshots[i]);
    if (changed)
        w.repaint();
}

void CompressorViewContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    view->colour = colour;
}

void CompressorViewContainer::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

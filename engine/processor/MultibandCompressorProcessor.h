#pragma once

#include "engine/dsp/LatencyMatchedBypass.h"
#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/EffectProcessor.h"

#include <array>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

// The rules that keep related parameters consistent (the band selector follows the edited
// band; crossovers and each band's thresholds stay in order; one solo at a time) live here
// rather than in the kernel because they change values the host shows: a correction has to
// reach the host as its own edits do, queued and then sent on the host's thread inside a
// gesture, or with the next block (see PluginProcessor). They answer edits only; a restored
// state is taken as it is.
//
// It owns the host's bypass because JUCE's VST3 wrapper would otherwise keep the bypass in
// a private tail of the state whose size field it trusts on restore. The bypassed signal is
// delayed by the latency and crossfaded so that toggling neither jumps in time nor clicks;
// the bypass travels in the host state but not in presets, which describe a sound.
class MultibandCompressorProcessor final : public EffectProcessor
{
public:
    static constexpr const char* bypassParameterId = "Bypass";
    // Rates prepareToPlay takes as they are; others are clamped to this range (Hz).
    static constexpr double lowestSampleRate = 8000.0;
    static constexpr double highestSampleRate = 768000.0;

    MultibandCompressorProcessor();
    ~MultibandCompressorProcessor() override;

    // juce::AudioProcessor
    juce::AudioProcessorEditor* createEditor() override;
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using EffectProcessor::processBlock;
    using EffectProcessor::processBlockBypassed;
    void getStateInformation(juce::MemoryBlock& destination) override;

    // PresetManagerDelegate: a state's bypass entry sets the bypass; a state without one
    // (every preset) leaves it as it is.
    void replaceState(const juce::ValueTree& newState) override;

    // The base steps, then the product rules. For the values of a randomise, an undo or a
    // redo they queue nothing (see PluginProcessor::queueHostChange): randomising edits no
    // band, and an undo or redo brings back what the rules had settled, or else is answered
    // once it is done (answerHistoryValues).
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // A pair out of order that the walk moved: the member it moved keeps its value (the
    // upper one when it moved both) and the other follows, as for an edit. Solos that the
    // walk switched on: the highest such band keeps its solo, the other bands lose theirs.
    // A pair, or the solos, that an undo brings back to the start of the history with the
    // values a restored state held there (taken as it is) stay as they are.
    bool answerHistoryValues(const std::vector<float>& before) override;

    // A correction is decided again on the values of the moment it is sent: nothing when
    // they are in order by then, otherwise the value of the other member of the pair now,
    // landing on the side that keeps the pair in order.
    std::optional<HostValue> reviseQueuedChange(int index, float queuedValue) override;

    // Per band (low, mid, high): whether its solo switch was last seen on. Any thread.
    std::array<std::atomic<bool>, 3> soloFlags {};
    const std::array<int, 3> soloParameterIndices;
    // Per band: (below threshold, above threshold).
    const std::array<std::pair<int, int>, 3> thresholdPairs;

    // The product's buses and its preset manager over the factory archive; test
    // processors with other kernels are built from the same pieces.
    static BusesProperties productBuses();
    static PresetManager* createFactoryPresetManager();

private:
    void applyRules(const juce::String& parameterId, float value);
    // Message thread or the host's state thread, wherever the history is cleared.
    void rememberHistoryStart();
    void processWithBypass(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void processPiece(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    // Every list index's value when the undo history last started: at construction and
    // whenever a state replaces the parameters. Read after a walk; atomic because a host may
    // restore on a thread other than the editor's.
    std::array<std::atomic<float>, MultibandCompressorParameterIndex::slotCount> historyStart {};
    // Owned by juce::AudioProcessor's parameter tree.
    juce::AudioParameterBool* bypass = nullptr;
    LatencyMatchedBypass dryPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultibandCompressorProcessor)
};

#pragma once

#include "engine/dsp/LatencyMatchedBypass.h"
#include "engine/processor/EffectProcessor.h"

#include <array>
#include <atomic>
#include <utility>

// The three-band compressor as hosts load it: the preset storage with the factory
// archive, the main, side-chain and output buses, the product kernel, and the rules that
// keep related parameters consistent while the user or the host edits them:
//  - the band selector follows the band whose thresholds are edited;
//  - the low crossover never rises above the high one;
//  - each band's below threshold never rises above its above threshold;
//  - at most one band is soloed.
// Corrections reach the host from the base's timer, each inside a change gesture.
//
// The processor also owns the host's bypass: a latency-matched dry path with a short
// crossfade on every toggle. Its value travels in the host state but not in presets.
class MultibandCompressorProcessor : public EffectProcessor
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

    // The base steps, then the product rules. Randomisation needs nothing more: the rules
    // run on the values it assigns.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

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
    void processWithBypass(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void processPiece(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    // Owned by juce::AudioProcessor's parameter tree.
    juce::AudioParameterBool* bypass = nullptr;
    LatencyMatchedBypass dryPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultibandCompressorProcessor)
};

/*
 * Gives plugin tests a recording kernel, a processor wrapper around any kernel, and a log of what
 * a host sees of the parameters. RecordingKernel declares level, frequency and mode parameters
 * plus a View slot, and records each reset, process call, MIDI message and parameter set.
 * KernelProcessor puts a kernel of the given type into the EffectProcessor chain with the
 * multiband product's buses. Its timer runs from construction until destruction, and each
 * parameter change goes to an optional onChange hook after the base class handles it.
 * HostParameterLog records value changes and gesture begins and ends as strings, in the order they
 * arrive.
 */
#pragma once

#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/dsp/FilterDSPKernel.h"
#include "engine/parameters/ParameterCurves.h"
#include "engine/processor/EffectProcessor.h"
#include "tests/support/TestGainProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// A kernel that records what the processor asks of it.
class RecordingKernel : public FilterDSPKernel
{
public:
    // kSlotCount sizes the slot list, so each of the four indices has a slot before its parameter
    // is added.
    enum Index : std::int32_t { kLevel = 0, kFrequency = 1, kMode = 2, kView = 3, kSlotCount = 4 };

    struct SetCall
    {
        std::int32_t index;
        float value;
        std::uint64_t rampSamples;
    };

    struct ProcessCall
    {
        std::uint64_t numSamples;
        std::uint64_t startSample;
        std::int32_t bus;
        std::vector<ChannelPointerTable> inputs;
        std::vector<ChannelPointerTable> outputs;
    };

    RecordingKernel()
    {
        class List : public ParameterList
        {
        public:
            List()
            {
                slots.resize(kSlotCount, nullptr);
                ParameterSettings level;
                level.minValue = -1.0f;
                level.maxValue = 1.0f;
                addParameter(kLevel, "Level", level, 0.25f, 0);

                ParameterSettings frequency;
                frequency.minValue = 20.0f;
                frequency.maxValue = 20000.0f;
                frequency.unitType = kUnitFrequency;
                // Frequency converts to and from normalised through the pitch-curve functions
                // rather than linearly.
                frequency.fromNormalised = pitchCurveFromNormalised;
                frequency.toNormalised = pitchCurveToNormalised;
                addParameter(kFrequency, "Frequency", frequency, 1000.0f, 0);

                ParameterSettings mode;
                mode.minValue = 0.0f;
                mode.maxValue = 2.0f;
                mode.unitType = kUnitWhole;
                // Mode takes whole values from 0 to 2 and starts at 1.
                mode.flags = kFlagSwitchLike;
                addParameter(kMode, "Mode", mode, 1.0f, 0);

                addParameterUI(kView, "View", 1);
            }
            std::vector<std::size_t> outputGainIndices() const override { return {}; }
        };

        bindParameterList(new List());
    }

    void reset(std::uint64_t, std::uint64_t, std::int32_t) override { ++resets; }

    void process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) override
    {
        // The base kernel still processes the block first. The call is then logged as text, for
        // example "P 256@0" for 256 samples starting at 0. The current bus tables are copied into
        // the record, so tests can inspect the pointers each call saw.
        FilterDSPKernel::process(numSamples, startSample, busIndex);
        log.push_back("P " + std::to_string(numSamples) + "@" + std::to_string(startSample));
        processCalls.push_back({ numSamples, startSample, busIndex, inputBusTables, outputBusTables });
    }

    void handleMidiMessage(const std::uint8_t* data, std::int32_t, std::int64_t, std::int64_t position) override
    {
        // Only the first byte and the position go into the log, for example "M 144@32".
        log.push_back("M " + std::to_string(data[0]) + "@" + std::to_string(position));
    }

    void parameterChanged(std::int32_t, float) override {}

    bool setParameter(std::int32_t index, float value, std::uint64_t rampSamples) override
    {
        // Each call is recorded before it is forwarded, so sets the base rejects are logged too.
        // The return value is the base's.
        setCalls.push_back({ index, value, rampSamples });
        return DSPKernel::setParameter(index, value, rampSamples);
    }

    // The latency is atomic so a test thread can change it while another thread reads it.
    int getLatencySamples() override { return latency.load(); }

    std::vector<SetCall> setCalls;
    std::vector<ProcessCall> processCalls;
    std::vector<std::string> log;
    std::atomic<int> latency { 0 };
    int resets = 0;
};

// The processor chain around any kernel, with a hook into the parameter listener.
template <typename Kernel>
class KernelProcessor final : public EffectProcessor
{
public:
    KernelProcessor()
        : EffectProcessor(new Kernel(), "testprod", nullptr,
                          MultibandCompressorProcessor::productBuses())
    {
        // The timer runs for the processor's whole life, and the destructor stops it before the
        // base class is torn down.
        startTicking();
    }

    ~KernelProcessor() override { stopTicking(); }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void parameterChanged(const juce::String& parameterId, float newValue) override
    {
        EffectProcessor::parameterChanged(parameterId, newValue);
        if (onChange)
            onChange(parameterId, newValue);
    }

    // This cast holds because the constructor always creates the kernel as a Kernel.
    Kernel& typedKernel() { return static_cast<Kernel&>(*kernel); }

    using PluginProcessor::hostChangesEnabled;

    std::function<void(const juce::String&, float)> onChange;
};

using RecordingProcessor = KernelProcessor<RecordingKernel>;

// Records what a host would see of its parameters: values and change gestures, in order.
class HostParameterLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostParameterLog(juce::AudioProcessor& processor)
    {
        // Listeners are added in getParameters order, so the index a callback receives is also
        // that parameter's position in watched.
        for (auto* parameter : processor.getParameters())
        {
            parameter->addListener(this);
            watched.push_back(parameter);
        }
    }

    ~HostParameterLog() override
    {
        // The log must be destroyed before the processor, because removing listeners touches each
        // parameter.
        for (auto* parameter : watched)
            parameter->removeListener(this);
    }

    std::vector<std::string> entries;

private:
    void parameterValueChanged(int index, float newValue) override
    {
        // The normalised value is turned back into a plain one and printed with two decimals, for
        // example "value Gain 0.50".
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(watched[static_cast<std::size_t>(index)]);
        entries.push_back("value " + parameter->paramID.toStdString() + " "
                          + juce::String(parameter->convertFrom0to1(newValue), 2).toStdString());
    }

    void parameterGestureChanged(int index, bool starting) override
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(watched[static_cast<std::size_t>(index)]);
        // Each gesture becomes "begin <id>" or "end <id>", so the order of gestures and values can
        // be compared.
        entries.push_back((starting ? "begin " : "end ") + parameter->paramID.toStdString());
    }

    std::vector<juce::AudioProcessorParameter*> watched;
};

inline void setHostValue(juce::AudioProcessorValueTreeState& state, const juce::String& id, float plainValue)
{
    // The plain value is normalised first, because setValueNotifyingHost takes a value between 0
    // and 1 and also tells the host's listeners.
    auto* parameter = state.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

#pragma once

#include "engine/dsp/FilterDSPKernel.h"
#include "engine/processor/MidiProcessor.h"

#include <vector>

// The processor of an effect: before every kernel call it writes one table of channel
// pointers per input bus and per output bus and hands them to the kernel, which then
// runs once per output bus. The kernel must be a FilterDSPKernel.
class EffectProcessor : public MidiProcessor
{
public:
    // Throws std::invalid_argument (deleting both owned objects) when kernel is not a
    // FilterDSPKernel: it would have no way to reach the audio.
    EffectProcessor(DSPKernel* kernel, std::string productId, PresetManager* presetManager,
                    const BusesProperties& buses);

    bool supportsMPE() const override { return false; }
    bool usesMidiControls() const override { return false; }
    void processSubBlock(juce::AudioBuffer<float>& buffer, int numSamples, int startSample) override;
    void setControlX(float value, int pad) override;
    void setControlY(float value, int pad) override;
    bool isInstrument() const override { return false; }

    // One table per bus declared at construction: the first two channels of the bus
    // (null where the bus has fewer, is disabled, or the host buffer lacks them).
    std::vector<ChannelPointerTable> inputBusTables;
    std::vector<ChannelPointerTable> outputBusTables;

protected:
    FilterDSPKernel* const filterKernel;

private:
    void fillTables(juce::AudioBuffer<float>& buffer, bool isInput, std::vector<ChannelPointerTable>& tables);
};

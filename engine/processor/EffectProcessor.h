#pragma once

#include "engine/dsp/FilterDSPKernel.h"
#include "engine/processor/MidiProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>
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

    // Any thread that changes the buses' layout (JUCE calls it after every change).
    void processorLayoutsChanged() override;
    // Audio thread: the channels of the main input or output bus that reach the kernel
    // (at most two), as of the current layout.
    int mainBusChannels(bool isInput)
    {
        updateBusChannels();
        const auto& buses = isInput ? inputBuses : outputBuses;
        return buses.empty() ? 0 : buses[0].count;
    }

private:
    // Where a bus's channels sit in the host buffer: the first, and how many of at most two.
    struct BusChannels
    {
        int first = 0;
        int count = 0;
    };

    // Audio thread: re-reads the layout when it changed since the last call, and then
    // marks the tables stale.
    void updateBusChannels()
    {
        if (layoutChanges.load(std::memory_order_acquire) != layoutRead)
            readBusChannels();
    }
    void readBusChannels();
    // Whether the buffer hands over the channels the tables were last filled from.
    bool sameChannels(const float* const* channels, int count) const noexcept;
    static void fillTables(juce::AudioBuffer<float>& buffer, const std::vector<BusChannels>& buses,
                           std::vector<ChannelPointerTable>& tables);

    // Sized with the tables at construction, so re-reading the layout never allocates.
    std::vector<BusChannels> inputBuses, outputBuses;
    std::atomic<std::uint32_t> layoutChanges { 1 };
    std::uint32_t layoutRead = 0;
    // The buffer's channels the tables hold; more than fit here are never taken as the same.
    std::array<const float*, 8> tabledChannels {};
    int tabledChannelCount = -1;  // -1: the tables were never filled
    bool tablesStale = true;      // the layout changed since the tables were filled
};

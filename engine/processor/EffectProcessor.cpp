/*
 * Feeds an effect kernel its audio by building a table of up to two channel pointers into the host
 * buffer for each input and output bus, then running the kernel once per output bus. Layout
 * changes on any thread bump an atomic counter. The audio thread re-reads where each bus sits only
 * when that counter has moved. It refills the tables only when the layout or the buffer's channel
 * pointers changed. Every vector is sized in the constructor, so the audio path only copies.
 */
#include "engine/processor/EffectProcessor.h"

#include <algorithm>
#include <stdexcept>

namespace
{
// Runs inside the base-class initialiser list, before anything owns the two objects, so on refusal
// it must delete both itself; on success ownership passes to the base.
DSPKernel* requireFilterKernel(DSPKernel* kernel, PresetManager* presetManager)
{
    if (dynamic_cast<FilterDSPKernel*>(kernel) == nullptr)
    {
        delete kernel;
        delete presetManager;
        throw std::invalid_argument("EffectProcessor needs a FilterDSPKernel");
    }
    return kernel;
}

// The kernel's vectors were assigned from these at construction, so their sizes match and the copy
// never allocates; the min only bounds it.
void copyTables(const std::vector<ChannelPointerTable>& from, std::vector<ChannelPointerTable>& to)
{
    std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
}
} // namespace

// The bus vectors take their sizes from the tables, which are declared earlier in the class and
// therefore built first.
EffectProcessor::EffectProcessor(DSPKernel* kernelToOwn, std::string productIdentifier,
                                 PresetManager* presetManagerToOwn, const BusesProperties& buses)
    : MidiProcessor(requireFilterKernel(kernelToOwn, presetManagerToOwn), std::move(productIdentifier),
                    presetManagerToOwn, buses),
      inputBusTables(static_cast<std::size_t>(getBusCount(true)), ChannelPointerTable {}),
      outputBusTables(static_cast<std::size_t>(getBusCount(false)), ChannelPointerTable {}),
      filterKernel(static_cast<FilterDSPKernel*>(kernel.get())),
      inputBuses(inputBusTables.size()),
      outputBuses(outputBusTables.size())
{
    // Sized once here: handing the tables over per call then only copies pointers.
    filterKernel->inputBusTables = inputBusTables;
    filterKernel->outputBusTables = outputBusTables;
}

void EffectProcessor::processorLayoutsChanged()
{
    MidiProcessor::processorLayoutsChanged();
    // Release pairs with the acquire in updateBusChannels, so the audio thread re-reads the layout
    // on its next sub-block.
    layoutChanges.fetch_add(1, std::memory_order_release);
}

void EffectProcessor::readBusChannels()
{
    // The counter is taken before the buses are read: a change arriving mid-read bumps it again
    // and forces another read.
    layoutRead = layoutChanges.load(std::memory_order_acquire);
    tablesStale = true;
    for (const bool isInput : { true, false })
    {
        auto& buses = isInput ? inputBuses : outputBuses;
        int firstChannel = 0;
        for (std::size_t busIndex = 0; busIndex < buses.size(); ++busIndex)
        {
            // A disabled bus has no channels.
            const auto* bus = getBus(isInput, static_cast<int>(busIndex));
            const int busChannels = bus != nullptr ? bus->getNumberOfChannels() : 0;
            // The start advances by the bus's full channel count even when its count is capped: a
            // 6-channel bus then a stereo one give {0,2} and {6,2}.
            buses[busIndex] = { firstChannel, std::min(busChannels, 2) };
            firstChannel += busChannels;
        }
    }
}

bool EffectProcessor::sameChannels(const float* const* channels, int count) const noexcept
{
    // A count above the eight stored pointers never matches, so such buffers refill the tables on
    // every call.
    if (count != tabledChannelCount || count > static_cast<int>(tabledChannels.size()))
        return false;
    // A plain loop: a handful of pointers, where a library compare would call memcmp.
    for (int c = 0; c < count; ++c)
        if (channels[c] != tabledChannels[static_cast<std::size_t>(c)])
            return false;
    return true;
}

void EffectProcessor::fillTables(juce::AudioBuffer<float>& buffer, const std::vector<BusChannels>& buses,
                                 std::vector<ChannelPointerTable>& tables)
{
    const int bufferChannels = buffer.getNumChannels();
    for (std::size_t busIndex = 0; busIndex < tables.size(); ++busIndex)
    {
        auto& table = tables[busIndex];
        // Cleared first so that slots beyond the bus's channels, or beyond the buffer, stay null.
        table = {};
        const BusChannels bus = buses[busIndex];
        for (int k = 0; k < bus.count; ++k)
            if (bus.first + k < bufferChannels)
                table[static_cast<std::size_t>(k)] = buffer.getWritePointer(bus.first + k);
    }
}

void EffectProcessor::processSubBlock(juce::AudioBuffer<float>& buffer, int numSamples, int startSample)
{
    updateBusChannels();
    // The tables follow from the layout and the buffer's channels, which hosts mostly hand
    // over unchanged from call to call. (Asking for write pointers also marks the buffer
    // as not clear, as the kernel is about to write into it.)
    const float* const* channels = buffer.getArrayOfWritePointers();
    const int count = buffer.getNumChannels();
    // tablesStale is set whenever readBusChannels ran, even if the pointers themselves are
    // unchanged.
    if (tablesStale || ! sameChannels(channels, count))
    {
        tablesStale = false;
        fillTables(buffer, inputBuses, inputBusTables);
        fillTables(buffer, outputBuses, outputBusTables);
        // Sized at construction: element-wise copies, no allocation.
        copyTables(inputBusTables, filterKernel->inputBusTables);
        copyTables(outputBusTables, filterKernel->outputBusTables);
        tabledChannelCount = count;
        // Above eight channels the count is kept but the pointers are not; sameChannels refuses
        // that case.
        if (count <= static_cast<int>(tabledChannels.size()))
            std::copy_n(channels, count, tabledChannels.begin());
    }

    // The output bus index tells the kernel which output table to write.
    for (std::size_t bus = 0; bus < outputBusTables.size(); ++bus)
        kernel->process(static_cast<std::uint64_t>(numSamples), static_cast<std::uint64_t>(startSample),
                        static_cast<std::int32_t>(bus));
}

// Effects have no pads, so controllers 113 to 116 change nothing here.
void EffectProcessor::setControlX(float, int) {}

void EffectProcessor::setControlY(float, int) {}

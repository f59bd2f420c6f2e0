#include "engine/processor/EffectProcessor.h"

#include <algorithm>
#include <stdexcept>

namespace
{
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

void copyTables(const std::vector<ChannelPointerTable>& from, std::vector<ChannelPointerTable>& to)
{
    std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
}
} // namespace

EffectProcessor::EffectProcessor(DSPKernel* kernelToOwn, std::string productIdentifier,
                                 PresetManager* presetManagerToOwn, const BusesProperties& buses)
    : MidiProcessor(requireFilterKernel(kernelToOwn, presetManagerToOwn), std::move(productIdentifier),
                    presetManagerToOwn, buses),
      inputBusTables(static_cast<std::size_t>(getBusCount(true)), ChannelPointerTable {}),
      outputBusTables(static_cast<std::size_t>(getBusCount(false)), ChannelPointerTable {}),
      filterKernel(static_cast<FilterDSPKernel*>(kernel.get()))
{
    // Sized once here: handing the tables over per call then only copies pointers.
    filterKernel->inputBusTables = inputBusTables;
    filterKernel->outputBusTables = outputBusTables;
}

void EffectProcessor::fillTables(juce::AudioBuffer<float>& buffer, bool isInput,
                                 std::vector<ChannelPointerTable>& tables)
{
    const int bufferChannels = buffer.getNumChannels();
    int firstChannel = 0;

    for (std::size_t busIndex = 0; busIndex < tables.size(); ++busIndex)
    {
        auto& table = tables[busIndex];
        table = {};

        const auto* bus = getBus(isInput, static_cast<int>(busIndex));
        const int busChannels = bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;

        for (int k = 0; k < std::min(busChannels, 2); ++k)
            if (firstChannel + k < bufferChannels)
                table[static_cast<std::size_t>(k)] = buffer.getWritePointer(firstChannel + k);

        firstChannel += busChannels;
    }
}

void EffectProcessor::processSubBlock(juce::AudioBuffer<float>& buffer, int numSamples, int startSample)
{
    fillTables(buffer, true, inputBusTables);
    fillTables(buffer, false, outputBusTables);

    // Sized at construction: element-wise copies, no allocation.
    copyTables(inputBusTables, filterKernel->inputBusTables);
    copyTables(outputBusTables, filterKernel->outputBusTables);

    for (std::size_t bus = 0; bus < outputBusTables.size(); ++bus)
        kernel->process(static_cast<std::uint64_t>(numSamples), static_cast<std::uint64_t>(startSample),
                        static_cast<std::int32_t>(bus));
}

void EffectProcessor::setControlX(float, int) {}

void EffectProcessor::setControlY(float, int) {}

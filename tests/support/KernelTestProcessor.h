#pragma once

#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/dsp/multiband/MultibandCompressorDSPKernel.h"
#include "engine/processor/EffectProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The processor chain driving the three-band compressor kernel, with the product's buses,
// for tests and benchmarks that go through block processing.
class KernelTestProcessor final : public EffectProcessor
{
public:
    KernelTestProcessor()
        : EffectProcessor(new MultibandCompressorDSPKernel(), "qtzwplug", nullptr,
                          MultibandCompressorProcessor::productBuses())
    {
        startTicking();
    }

    ~KernelTestProcessor() override { stopTicking(); }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    MultibandCompressorDSPKernel& compressorKernel() { return static_cast<MultibandCompressorDSPKernel&>(*kernel); }

    void prepare(double rate, int block)
    {
        setRateAndBufferSizeDetails(rate, block);
        prepareToPlay(rate, block);
    }

    // Plain value through the kernel, as the parameter listener hands it over.
    void set(int index, float value) { kernel->setParameter(index, value, kernel->minimumRampLength.load()); }

    // Lets every ramp rest on its target (no audio running).
    void settle() { kernel->settleParameterRamps(); }

    // Runs main (and side-chain) rows through processBlock in blocks of blockSize; the
    // output replaces main. Side-chain rows may be empty (silence).
    void run(std::vector<float>& left, std::vector<float>& right, const std::vector<float>& sideLeft,
             const std::vector<float>& sideRight, int block)
    {
        const int total = static_cast<int>(left.size());
        const int channels = std::max(getTotalNumInputChannels(), getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer(channels, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            const int n = std::min(block, total - start);
            buffer.setSize(channels, n, false, false, true);
            buffer.clear();
            std::copy_n(left.data() + start, n, buffer.getWritePointer(0));
            std::copy_n(right.data() + start, n, buffer.getWritePointer(1));
            if (channels >= 4)
            {
                if (! sideLeft.empty())
                    std::copy_n(sideLeft.data() + start, n, buffer.getWritePointer(2));
                if (! sideRight.empty())
                    std::copy_n(sideRight.data() + start, n, buffer.getWritePointer(3));
            }
            processBlock(buffer, midi);
            std::copy_n(buffer.getReadPointer(0), n, left.data() + start);
            std::copy_n(buffer.getReadPointer(1), n, right.data() + start);
        }
    }
};

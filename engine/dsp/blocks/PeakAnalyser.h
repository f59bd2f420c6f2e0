#pragma once

#include <vector>

#include "engine/dsp/blocks/BufferArray.h"
#include "engine/dsp/blocks/MultiChannelProcessBlock.h"

// The compressor's level detector: the channels' linked (largest) peak level in dB.
class PeakAnalyser : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    PeakAnalyser();

    void prepare(std::int32_t channelCount, double rate) override;

    // out[i] = 20 log10(clamp(max over channels |inputs[c][i]|, 1e-6, FLT_MAX)), floor -120 dB.
    // inputs holds one row per prepared channel.
    void analyse(float* const* inputs, std::size_t numSamples, float* out);

    const std::size_t rowLength;

private:
    BufferArray<float> channelRows;
    std::vector<float> combined;
};

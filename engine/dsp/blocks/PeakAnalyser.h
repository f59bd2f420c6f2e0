#pragma once

#include <vector>

#include "engine/dsp/blocks/MultiChannelProcessBlock.h"

// The compressor's level detector: the channels' linked (largest) peak level in dB.
class PeakAnalyser : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    PeakAnalyser();

    // out[i] = 20 log10(clamp(max over channels |inputs[c][i]|, 1e-6, FLT_MAX)), floor -120 dB.
    // inputs holds one row per prepared channel; out is a row of its own.
    void analyse(float* const* inputs, std::size_t numSamples, float* out);

    // The magnitude before the logarithm: clamp(max over count channels |inputs[c][i] * gain[i]|,
    // 1e-6, FLT_MAX); without the product when gain is null. NaNs fall as in analyse. out
    // shares no memory with the inputs or the gain.
    static void linkedPeaks(const float* const* inputs, std::size_t count, const float* gain, float* out,
                            std::size_t numSamples) noexcept;

    const std::size_t rowLength;
};

#include "engine/dsp/blocks/PeakAnalyser.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

PeakAnalyser::PeakAnalyser() : rowLength(kMaxRowLength), channelRows(2, kMaxRowLength), combined(kMaxRowLength, 0.0f) {}

void PeakAnalyser::prepare(std::int32_t channelCount, double rate)
{
    ProcessBlock::prepare(channelCount, rate);
    channelRows.resize(static_cast<std::size_t>(channelCount > 0 ? channelCount : 0), rowLength);
}

void PeakAnalyser::analyse(float* const* inputs, std::size_t numSamples, float* out)
{
    const std::size_t n = numSamples;
    const std::size_t count = channelRows.count();
    if (count == 0)
    {
        VectorOps::fill(out, -120.0f, n);
        return;
    }
    for (std::size_t c = 0; c < count; ++c)
        VectorOps::abs(inputs[c], channelRows[c], n);
    float* level = combined.data();
    VectorOps::copy(channelRows[0], level, n);
    for (std::size_t c = 1; c < count; ++c)
        VectorOps::maximum(level, channelRows[c], level, n);
    VectorOps::thresholdBelow(level, kLevelFloor, level, n);
    VectorOps::thresholdAbove(level, kLargestFloat, level, n);
    VectorOps::log10(level, level, n);
    VectorOps::multiplyConstant(level, 20.0f, level, n);
    VectorOps::copy(level, out, n);
}

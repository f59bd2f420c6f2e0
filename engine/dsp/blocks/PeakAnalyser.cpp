#include "engine/dsp/blocks/PeakAnalyser.h"

#include <cmath>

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
    // One pass for the magnitudes, the channel maximum and the clamps (the same comparisons
    // as the row operations, so NaNs fall the same way), then the logarithm.
    const float* first = inputs[0];
    const float* second = count > 1 ? inputs[1] : inputs[0];
    if (count <= 2)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            float m = std::fabs(first[i]);
            const float a = std::fabs(second[i]);
            m = m > a ? m : a;
            m = m < kLevelFloor ? kLevelFloor : m;
            out[i] = m > kLargestFloat ? kLargestFloat : m;
        }
    }
    else
    {
        VectorOps::abs(first, out, n);
        for (std::size_t c = 1; c < count; ++c)
        {
            VectorOps::abs(inputs[c], channelRows[c], n);
            VectorOps::maximum(out, channelRows[c], out, n);
        }
        VectorOps::thresholdBelow(out, kLevelFloor, out, n);
        VectorOps::thresholdAbove(out, kLargestFloat, out, n);
    }
    VectorOps::log10(out, out, n);
    VectorOps::multiplyConstant(out, 20.0f, out, n);
}

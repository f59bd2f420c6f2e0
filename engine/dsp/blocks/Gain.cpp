#include "engine/dsp/blocks/Gain.h"

#include <cmath>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

Gain::Gain() : work(kMaxRowLength, 0.0f) {}

void Gain::process(float* data, std::uint32_t numSamples, GainParameters params)
{
    const std::size_t n = numSamples;
    if (! params.gain.perSample)
    {
        const auto g = static_cast<float>(std::exp(static_cast<double>(params.gain.value) * kDecibelToNeperDouble));
        if (g != 1.0f) // multiplying by 1 changes nothing
            VectorOps::multiplyConstant(data, g, data, n);
        return;
    }
    VectorOps::multiplyConstant(params.gain.row, kDecibelToNeper, work.data(), n);
    VectorOps::exp(work.data(), work.data(), n);
    VectorOps::multiply(data, work.data(), data, n);
}

#include "engine/dsp/blocks/Gain.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

Gain::Gain() : work(kMaxRowLength, 0.0f) {}

void Gain::process(float* data, std::uint32_t numSamples, GainParameters params)
{
    const std::size_t n = numSamples;
    if (! params.gain.perSample && params.gain.row != nullptr)
    {
        const float value = params.gain.row[0];
        if (cachedLength != n || std::memcmp(&cachedValue, &value, sizeof value) != 0)
        {
            VectorOps::multiplyConstant(params.gain.row, kDecibelToNeper, work.data(), n);
            VectorOps::exp(work.data(), work.data(), n);
            cachedValue = value;
            cachedLength = n;
            cachedUnity = n > 0 && VectorOps::minimumOf(work.data(), n) == 1.0f && VectorOps::maximumOf(work.data(), n) == 1.0f;
        }
        if (! cachedUnity) // multiplying by 1 changes nothing
            VectorOps::multiply(data, work.data(), data, n);
        return;
    }
    cachedLength = 0;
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

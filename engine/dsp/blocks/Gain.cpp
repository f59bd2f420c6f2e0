#include "engine/dsp/blocks/Gain.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

Gain::Gain() : work(kMaxRowLength, 0.0f) {}

void Gain::process(float* data, std::uint32_t numSamples, GainParameters params)
{
    processChannels(&data, 1, numSamples, params.gain);
}

void Gain::apply(float* const* data, std::size_t channelCount, std::size_t n, const ParameterInput& gain) noexcept
{
    if (! gain.perSample && gain.row != nullptr)
    {
        const float value = gain.row[0];
        if (cachedLength != n || std::memcmp(&cachedValue, &value, sizeof value) != 0)
        {
            VectorOps::multiplyConstant(gain.row, kDecibelToNeper, work.data(), n);
            VectorOps::exp(work.data(), work.data(), n);
            cachedValue = value;
            cachedLength = n;
            cachedUnity = n > 0 && VectorOps::minimumOf(work.data(), n) == 1.0f && VectorOps::maximumOf(work.data(), n) == 1.0f;
        }
        if (! cachedUnity) // multiplying by 1 changes nothing
            for (std::size_t c = 0; c < channelCount; ++c)
                VectorOps::multiply(data[c], work.data(), data[c], n);
        return;
    }
    cachedLength = 0;
    if (! gain.perSample || gain.row == nullptr) // a per-sample input without its row reads its value
    {
        if (! constantCached || std::memcmp(&constantDb, &gain.value, sizeof constantDb) != 0)
        {
            constantGain = static_cast<float>(std::exp(static_cast<double>(gain.value) * kDecibelToNeperDouble));
            constantDb = gain.value;
            constantCached = true;
        }
        const float g = constantGain;
        if (g != 1.0f) // multiplying by 1 changes nothing
            for (std::size_t c = 0; c < channelCount; ++c)
                VectorOps::multiplyConstant(data[c], g, data[c], n);
        return;
    }
    // Converted once for all channels.
    VectorOps::multiplyConstant(gain.row, kDecibelToNeper, work.data(), n);
    VectorOps::exp(work.data(), work.data(), n);
    for (std::size_t c = 0; c < channelCount; ++c)
        VectorOps::multiply(data[c], work.data(), data[c], n);
}

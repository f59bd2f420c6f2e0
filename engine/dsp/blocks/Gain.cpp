/*
 * Turns a decibel gain into linear factors and multiplies channel rows by them, in place or into
 * separate outputs. convert computes exp(dB * kDecibelToNeper) into the shared work row. It caches
 * a steady row by its first value's bits and its length, and a constant by its bits, and for these
 * two forms returns null once every factor is exactly 1. Callers convert once per call and reuse
 * the factors for every channel.
 */
#include "engine/dsp/blocks/Gain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorDispatch.h"
#include "engine/dsp/vector/VectorOps.h"

namespace
{
// out = in * factor per sample, for rows that share no memory (no overlap checks needed).
VANTOR_VECTOR_CLONES void multiplyInto(const float* __restrict in, const float* __restrict factor,
                                       float* __restrict out, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = in[i] * factor[i];
}

// multiplyInto for two channels in one pass.
VANTOR_VECTOR_CLONES void multiplyIntoStereo(const float* __restrict in0, const float* __restrict in1,
                                             const float* __restrict factor, float* __restrict out0,
                                             float* __restrict out1, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        out0[i] = in0[i] * factor[i];
        out1[i] = in1[i] * factor[i];
    }
}
} // namespace

// work holds the factors, so n must not exceed kMaxRowLength.
Gain::Gain() : work(kMaxRowLength, 0.0f) {}

void Gain::process(float* data, std::uint32_t numSamples, GainParameters params)
{
    processChannels(&data, 1, numSamples, params.gain);
}

const float* Gain::convert(const ParameterInput& gain, std::size_t n) noexcept
{
    // memcmp compares bits, so -0 and 0 differ and a NaN matches itself, which == would not.
    if (! gain.perSample && gain.row != nullptr)
    {
        const float value = gain.row[0];
        if (cachedLength != n || std::memcmp(&cachedValue, &value, sizeof value) != 0)
        {
            VectorOps::multiplyConstant(gain.row, kDecibelToNeper, work.data(), n);
            VectorOps::exp(work.data(), work.data(), n);
            cachedValue = value;
            cachedLength = n;
            // Unity needs the minimum and maximum both exactly 1; 0 dB gives exp(0) = 1, so a
            // steady 0 dB row costs nothing on later calls.
            cachedUnity = n > 0 && VectorOps::minimumOf(work.data(), n) == 1.0f && VectorOps::maximumOf(work.data(), n) == 1.0f;
        }
        return cachedUnity ? nullptr : work.data(); // multiplying by 1 changes nothing
    }
    // work is about to be overwritten, so the steady-row cache must no longer vouch for it.
    cachedLength = 0;
    if (! gain.perSample || gain.row == nullptr) // a per-sample input without its row reads its value
    {
        if (! constantCached || std::memcmp(&constantDb, &gain.value, sizeof constantDb) != 0)
        {
            // Computed in double and rounded, so 0 dB gives exactly 1 and 6 dB about 1.995.
            constantGain = static_cast<float>(std::exp(static_cast<double>(gain.value) * kDecibelToNeperDouble));
            constantDb = gain.value;
            constantCached = true;
        }
        if (constantGain == 1.0f)
            return nullptr;
        // Filled even when the factor is cached, since work may hold another conversion by now.
        std::fill_n(work.data(), n, constantGain);
        return work.data();
    }
    // Converted once for all channels.
    VectorOps::multiplyConstant(gain.row, kDecibelToNeper, work.data(), n);
    VectorOps::exp(work.data(), work.data(), n);
    return work.data();
}

void Gain::apply(float* const* data, std::size_t channelCount, std::size_t n, const ParameterInput& gain) noexcept
{
    // Null factors mean unity gain, so the rows stay as they are.
    if (const float* f = factors(gain, n))
        for (std::size_t c = 0; c < channelCount; ++c)
            VectorOps::multiply(data[c], f, data[c], n);
}

void Gain::processChannelsInto(const float* const* in, float* const* out, std::size_t channelCount, std::size_t n,
                               const ParameterInput& gain) noexcept
{
    const float* f = factors(gain, n);
    if (f != nullptr && channelCount == 2)
    {
        multiplyIntoStereo(in[0], in[1], f, out[0], out[1], n);
        return;
    }
    for (std::size_t c = 0; c < channelCount; ++c)
    {
        // Unity gain reduces to a copy; memcpy needs the rows not to overlap.
        if (f != nullptr)
            multiplyInto(in[c], f, out[c], n);
        else
            std::memcpy(out[c], in[c], n * sizeof(float));
    }
}

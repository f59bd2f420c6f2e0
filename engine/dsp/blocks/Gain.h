#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/dsp/blocks/MonoProcessBlock.h"
#include "engine/dsp/blocks/ParameterInput.h"

struct GainParameters
{
    ParameterInput gain; // dB
};

// A decibel gain, constant or per sample. A row marked steady (perSample clear, row set)
// is converted as a per-sample row, and the conversion kept while its value and length
// stay the same, so the result is bit-identical to the per-sample form.
class Gain : public MonoProcessBlock<GainParameters>
{
public:
    Gain();
    void process(float* data, std::uint32_t numSamples, GainParameters params) override;
    // The same gain on several rows of n samples, converted once.
    void processChannels(float* const* data, std::size_t channelCount, std::size_t n, const ParameterInput& gain) noexcept
    {
        // A steady row or a constant already found to be exactly unity (the usual case) changes nothing.
        if (cachedUnity && ! gain.perSample && gain.row != nullptr && cachedLength == n
            && std::bit_cast<std::uint32_t>(gain.row[0]) == std::bit_cast<std::uint32_t>(cachedValue))
            return;
        if (constantCached && constantGain == 1.0f && gain.row == nullptr
            && std::bit_cast<std::uint32_t>(gain.value) == std::bit_cast<std::uint32_t>(constantDb))
        {
            cachedLength = 0; // as apply leaves it
            return;
        }
        apply(data, channelCount, n, gain);
    }
    // out = in with the gain, for rows that share no memory with each other.
    void processChannelsInto(const float* const* in, float* const* out, std::size_t channelCount, std::size_t n,
                             const ParameterInput& gain) noexcept;
    // The linear factors for n samples of `gain`, as the stage multiplies by them, or null
    // when every one is exactly 1. Valid until the stage's next call.
    const float* factors(const ParameterInput& gain, std::size_t n) noexcept
    {
        if (! gain.perSample && gain.row != nullptr && cachedLength == n
            && std::bit_cast<std::uint32_t>(gain.row[0]) == std::bit_cast<std::uint32_t>(cachedValue))
            return cachedUnity ? nullptr : work.data();
        return convert(gain, n);
    }

private:
    const float* convert(const ParameterInput& gain, std::size_t n) noexcept;
    void apply(float* const* data, std::size_t channelCount, std::size_t n, const ParameterInput& gain) noexcept;

    std::vector<float> work;
    float cachedValue = 0.0f;
    std::size_t cachedLength = 0; // 0: nothing cached
    bool cachedUnity = false;     // every converted value is exactly 1
    float constantDb = 0.0f;      // the last constant (no row) and its factor
    float constantGain = 1.0f;
    bool constantCached = false;
};

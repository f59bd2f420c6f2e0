#include "engine/dsp/blocks/SimpleDelay.h"

#include <algorithm>
#include <cstring>

#include "engine/dsp/vector/VectorDispatch.h"
#include "engine/dsp/vector/VectorOps.h"

namespace
{
// data[i] = from[i] * gain[i] and to[i] = the old data[i]; the four rows do not overlap.
VANTOR_VECTOR_CLONES void delayShort(float* __restrict data, const float* __restrict gain,
                                     const float* __restrict from, float* __restrict to, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const float in = data[i];
        data[i] = from[i] * gain[i];
        to[i] = in;
    }
}

// delayShort on two channels sharing one gain row, in one pass (each sample's operations as
// there); none of the rows overlap.
VANTOR_VECTOR_CLONES void delayShortPair(float* __restrict data0, float* __restrict data1, const float* __restrict gain,
                                         const float* __restrict from0, const float* __restrict from1,
                                         float* __restrict to0, float* __restrict to1, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const float in0 = data0[i];
        const float in1 = data1[i];
        const float g = gain[i];
        data0[i] = from0[i] * g;
        data1[i] = from1[i] * g;
        to0[i] = in0;
        to1[i] = in1;
    }
}
} // namespace

void SimpleDelay::prepare(std::int32_t channelCount, double rate)
{
    ProcessBlock::prepare(channelCount, rate);
    const auto count = static_cast<std::size_t>(channelCount > 0 ? channelCount : 0);
    ringLength = count > 0 ? lineLength : 0;
    storage.assign(count * ringLength, 0.0f);
    writes.assign(count, 0);
}

void SimpleDelay::reset()
{
    std::fill(storage.begin(), storage.end(), 0.0f);
    std::fill(writes.begin(), writes.end(), 0);
}

inline void SimpleDelay::run(float* data, const float* gain, std::size_t numSamples, std::size_t channel,
                             std::int32_t delaySamples) noexcept
{
    const std::size_t length = channel < writes.size() ? ringLength : 0;
    if (length < 2)
    {
        if (gain != nullptr)
            VectorOps::multiply(data, gain, data, numSamples);
        return;
    }
    float* ring = this->ring(channel);
    // A delay longer than half the line is shortened; calls too long for the line with the
    // delay are cut into chunks, which keeps the delay exact across them.
    const std::size_t requested = delaySamples > 0 ? static_cast<std::size_t>(delaySamples) : 0;
    const std::size_t delay = std::min(requested, length / 2);
    std::size_t w = writes[channel];
    for (std::size_t start = 0; start < numSamples;)
    {
        const std::size_t n = std::min(length - delay, numSamples - start);
        float* x = data + start;
        // In first: with n > delay the later outputs are this chunk's own inputs.
        const std::size_t toEnd = length - w;
        if (n <= toEnd)
        {
            std::memcpy(ring + w, x, n * sizeof(float));
        }
        else
        {
            std::memcpy(ring + w, x, toEnd * sizeof(float));
            std::memcpy(ring, x + toEnd, (n - toEnd) * sizeof(float));
        }

        const std::size_t r = w >= delay ? w - delay : w + length - delay;
        const std::size_t fromEnd = std::min(n, length - r);
        const float* g = gain != nullptr ? gain + start : nullptr;
        readOut(ring + r, g, x, fromEnd);
        if (fromEnd < n)
            readOut(ring, g != nullptr ? g + fromEnd : nullptr, x + fromEnd, n - fromEnd);
        w = w + n < length ? w + n : w + n - length;
        start += n;
    }
    writes[channel] = w;
}

void SimpleDelay::process(float* data, std::size_t numSamples, std::size_t channel, SimpleDelayParameters params)
{
    run(data, nullptr, numSamples, channel, params.delaySamples);
}

void SimpleDelay::processWithGain(float* const* data, std::size_t channelCount, const float* gain,
                                  std::size_t numSamples, std::int32_t delaySamples) noexcept
{
    // A call no longer than the delay reads and writes separate stretches of the ring; where
    // neither wraps, one pass does both (the usual case at small host blocks). Stereo rings
    // move in step, so both channels usually take that pass together.
    const std::size_t requested = delaySamples > 0 ? static_cast<std::size_t>(delaySamples) : 0;
    const std::size_t length = ringLength;
    const std::size_t delay = std::min(requested, length / 2);
    if (channelCount == 2 && writes.size() >= 2)
    {
        const std::size_t w = writes[0];
        if (writes[1] == w && fitsShortPass(w, numSamples, delay))
        {
            float* left = ring(0);
            float* right = ring(1);
            delayShortPair(data[0], data[1], gain, left + w - delay, right + w - delay, left + w, right + w,
                           numSamples);
            const std::size_t next = w + numSamples < length ? w + numSamples : 0;
            writes[0] = next;
            writes[1] = next;
            return;
        }
    }
    processChannelsWithGain(data, channelCount, gain, numSamples, delaySamples);
}

void SimpleDelay::processChannelsWithGain(float* const* data, std::size_t channelCount, const float* gain,
                                          std::size_t numSamples, std::int32_t delaySamples) noexcept
{
    const std::size_t requested = delaySamples > 0 ? static_cast<std::size_t>(delaySamples) : 0;
    const std::size_t length = ringLength;
    const std::size_t delay = std::min(requested, length / 2);
    for (std::size_t c = 0; c < channelCount; ++c)
    {
        if (c < writes.size() && fitsShortPass(writes[c], numSamples, delay))
        {
            const std::size_t w = writes[c];
            float* ring = this->ring(c);
            delayShort(data[c], gain, ring + w - delay, ring + w, numSamples);
            writes[c] = w + numSamples < length ? w + numSamples : 0;
            continue;
        }
        run(data[c], gain, numSamples, c, delaySamples);
    }
}

void SimpleDelay::readOut(const float* from, const float* gain, float* to, std::size_t n) noexcept
{
    if (gain == nullptr)
        std::memcpy(to, from, n * sizeof(float));
    else
        VectorOps::multiply(from, gain, to, n);
}

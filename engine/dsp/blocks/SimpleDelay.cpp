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
    lines.clear();
    for (std::int32_t c = 0; c < channelCount; ++c)
        lines.push_back(std::make_unique<DelayLine>(lineLength));
}

void SimpleDelay::reset()
{
    for (auto& line : lines)
    {
        std::fill(line->buffer.begin(), line->buffer.end(), 0.0f);
        line->write = 0;
    }
}

inline void SimpleDelay::run(float* data, const float* gain, std::size_t numSamples, std::size_t channel,
                             std::int32_t delaySamples) noexcept
{
    const std::size_t length = channel < lines.size() ? lines[channel]->buffer.size() : 0;
    if (length < 2)
    {
        if (gain != nullptr)
            VectorOps::multiply(data, gain, data, numSamples);
        return;
    }
    DelayLine& line = *lines[channel];
    float* ring = line.buffer.data();
    // A delay longer than half the line is shortened; calls too long for the line with the
    // delay are cut into chunks, which keeps the delay exact across them.
    const std::size_t requested = delaySamples > 0 ? static_cast<std::size_t>(delaySamples) : 0;
    const std::size_t delay = std::min(requested, length / 2);
    std::size_t w = line.write;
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
    line.write = w;
}

void SimpleDelay::process(float* data, std::size_t numSamples, std::size_t channel, SimpleDelayParameters params)
{
    run(data, nullptr, numSamples, channel, params.delaySamples);
}

void SimpleDelay::processWithGain(float* const* data, std::size_t channelCount, const float* gain,
                                  std::size_t numSamples, std::int32_t delaySamples) noexcept
{
    const std::size_t requested = delaySamples > 0 ? static_cast<std::size_t>(delaySamples) : 0;
    if (numSamples > 0 && numSamples <= requested && channelCount == 2 && lines.size() >= 2)
    {
        // Stereo lines move in step, so both channels usually take the short pass together.
        DelayLine& left = *lines[0];
        DelayLine& right = *lines[1];
        const std::size_t length = left.buffer.size();
        const std::size_t delay = std::min(requested, length / 2);
        const std::size_t w = left.write;
        if (right.write == w && right.buffer.size() == length && numSamples <= delay && w >= delay
            && w + numSamples <= length)
        {
            float* ringLeft = left.buffer.data();
            float* ringRight = right.buffer.data();
            delayShortPair(data[0], data[1], gain, ringLeft + w - delay, ringRight + w - delay, ringLeft + w,
                           ringRight + w, numSamples);
            const std::size_t next = w + numSamples < length ? w + numSamples : 0;
            left.write = next;
            right.write = next;
            return;
        }
    }
    for (std::size_t c = 0; c < channelCount; ++c)
    {
        if (c < lines.size())
        {
            // A call no longer than the delay reads and writes separate stretches of the ring;
            // where neither wraps, one pass does both (the usual case at small host blocks).
            DelayLine& line = *lines[c];
            const std::size_t length = line.buffer.size();
            const std::size_t delay = std::min(requested, length / 2);
            const std::size_t w = line.write;
            if (numSamples > 0 && numSamples <= delay && w >= delay && w + numSamples <= length)
            {
                float* ring = line.buffer.data();
                delayShort(data[c], gain, ring + w - delay, ring + w, numSamples);
                line.write = w + numSamples < length ? w + numSamples : 0;
                continue;
            }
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

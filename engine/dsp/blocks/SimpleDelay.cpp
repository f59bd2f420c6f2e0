#include "engine/dsp/blocks/SimpleDelay.h"

#include <algorithm>
#include <cstring>

#include "engine/dsp/vector/VectorOps.h"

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

void SimpleDelay::process(float* data, std::size_t numSamples, std::size_t channel, SimpleDelayParameters params)
{
    run(data, nullptr, numSamples, channel, params.delaySamples);
}

void SimpleDelay::processWithGain(float* data, const float* gain, std::size_t numSamples, std::size_t channel,
                                  std::int32_t delaySamples) noexcept
{
    run(data, gain, numSamples, channel, delaySamples);
}

void SimpleDelay::run(float* data, const float* gain, std::size_t numSamples, std::size_t channel,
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
    for (std::size_t start = 0; start < numSamples;)
    {
        const std::size_t n = std::min(length - delay, numSamples - start);
        float* x = data + start;
        // In first: with n > delay the later outputs are this chunk's own inputs.
        const std::size_t w = line.write;
        const std::size_t toEnd = std::min(n, length - w);
        std::memcpy(ring + w, x, toEnd * sizeof(float));
        std::memcpy(ring, x + toEnd, (n - toEnd) * sizeof(float));

        const std::size_t r = w >= delay ? w - delay : w + length - delay;
        const std::size_t fromEnd = std::min(n, length - r);
        if (gain != nullptr)
        {
            const float* g = gain + start;
            VectorOps::multiply(ring + r, g, x, fromEnd);
            if (fromEnd < n)
                VectorOps::multiply(ring, g + fromEnd, x + fromEnd, n - fromEnd);
        }
        else
        {
            std::memcpy(x, ring + r, fromEnd * sizeof(float));
            std::memcpy(x + fromEnd, ring, (n - fromEnd) * sizeof(float));
        }
        line.write = w + n < length ? w + n : w + n - length;
        start += n;
    }
}

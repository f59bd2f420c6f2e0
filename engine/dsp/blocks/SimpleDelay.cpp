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
        std::fill(line->buffer.begin(), line->buffer.end(), 0.0f);
}

void SimpleDelay::process(float* data, std::size_t numSamples, std::size_t channel, SimpleDelayParameters params)
{
    if (channel >= lines.size())
        return;
    DelayLine& line = *lines[channel];
    const std::size_t length = line.buffer.size();
    if (length < 2)
        return;
    // A delay longer than half the line is shortened; calls too long for the line with the
    // delay are cut into chunks, which keeps the delay exact across them.
    const std::size_t requested = params.delaySamples > 0 ? static_cast<std::size_t>(params.delaySamples) : 0;
    const std::size_t delay = std::min(requested, length / 2);
    for (std::size_t start = 0; start < numSamples;)
    {
        const std::size_t n = std::min(length - delay, numSamples - start);
        processChunk(line, data + start, n, delay);
        start += n;
    }
}

void SimpleDelay::processChunk(DelayLine& line, float* data, std::size_t n, std::size_t delay) noexcept
{
    float* buffer = line.buffer.data();
    const std::size_t length = line.buffer.size();
    // The d samples still waiting start where the previous call's input ended minus d.
    if (delay > 0)
    {
        const std::size_t from = std::min(line.lastCount, length - delay);
        std::memmove(buffer, buffer + from, delay * sizeof(float));
    }
    VectorOps::copy(data, buffer + delay, n);
    VectorOps::copy(buffer, data, n);
    line.lastCount = n;
}

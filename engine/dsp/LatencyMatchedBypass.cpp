/*
 * Builds the dry path of a bypass: each block's main input is kept in one ring buffer per channel,
 * then read back delayed by the processor's latency and crossfaded into the processed output.
 * prepare sizes the rings and the fade step and calls reset, which clears the rings and sets the
 * fade with no ramp. Each block, the capture call has to come before the mix call: captureInRuns
 * records where the block starts and how long it is, and blend reads from that start, moved back
 * by the latency.
 */
#include "engine/dsp/LatencyMatchedBypass.h"

#include <algorithm>
#include <cmath>

void LatencyMatchedBypass::prepare(double sampleRate, int maxBlockSize)
{
    // A rate that is zero, negative, NaN or infinite falls back to 44100 Hz, so the capacities
    // below are never zero or undefined.
    const double rate = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    // At 48000 Hz this is ceil(48000 * 0.005) = 240 samples; with maxBlockSize 512 the line below
    // is 240 + 512 + 1 = 753 samples long.
    latencyCapacity = static_cast<int>(std::ceil(rate * maxLatencySeconds));
    blockCapacity = std::max(1, maxBlockSize);
    // One spare sample keeps the newest write from landing on the oldest read.
    lineLength = static_cast<std::size_t>(latencyCapacity + blockCapacity + 1);

    for (auto& line : lines)
        line.assign(lineLength, 0.0f);

    // The fade covers rate * fadeSeconds samples, at least one: at 48000 Hz the step is 1/240, so
    // a full toggle takes 240 samples.
    step = 1.0f / static_cast<float>(std::max(1.0, std::round(rate * fadeSeconds)));
    // Re-preparing keeps the current bypass choice but drops any fade that was running.
    reset(target != 0.0f);
}

void LatencyMatchedBypass::reset(bool bypassed)
{
    for (auto& line : lines)
        std::fill(line.begin(), line.end(), 0.0f);
    writePosition = 0;
    blockStart = 0;
    capturedSamples = 0;
    target = bypassed ? 1.0f : 0.0f;
    position = target;
}

void LatencyMatchedBypass::captureInRuns(const float* const* input, std::size_t numChannels, int numSamples) noexcept
{
    // Samples beyond blockCapacity are not stored; blend later clamps to capturedSamples, so it
    // never reads further than this block.
    const int n = std::clamp(numSamples, 0, blockCapacity);
    blockStart = writePosition;
    capturedSamples = n;
    // Before prepare the rings are empty; the block is still recorded with its length, and only
    // the copying is skipped.
    if (lineLength == 0)
        return;

    const auto count = static_cast<std::size_t>(n);
    const std::size_t room = lineLength - blockStart;
    // The block lands in at most two runs: up to the line's end, then from its start.
    const std::size_t first = std::min(count, room);
    for (std::size_t c = 0; c < maxChannels; ++c)
    {
        auto* line = lines[c].data();
        const float* source = c < numChannels ? input[c] : nullptr;
        if (source != nullptr)
        {
            std::copy_n(source, first, line + blockStart);
            std::copy_n(source + first, count - first, line);
        }
        else
        {
            std::fill_n(line + blockStart, first, 0.0f);
            std::fill_n(line, count - first, 0.0f);
        }
    }

    writePosition = (blockStart + count) % lineLength;
}

void LatencyMatchedBypass::blend(float* const* output, std::size_t numChannels, int numSamples, int latencySamples,
                               bool bypassed) noexcept
{
    target = bypassed ? 1.0f : 0.0f;
    const int n = std::clamp(numSamples, 0, capturedSamples);

    // Processed sound only: nothing to blend.
    if (position == 0.0f && target == 0.0f)
        return;
    if (lineLength == 0)
        return;

    const auto latency = static_cast<std::size_t>(std::clamp(latencySamples, 0, latencyCapacity));
    // The read start is moved back by the latency and wrapped: blockStart 10 with latency 20 in a
    // 753-sample ring starts at 743.
    const auto readStart = (blockStart + lineLength - latency) % lineLength;
    const float startPosition = position;
    float endPosition = position;

    for (std::size_t c = 0; c < std::min(numChannels, maxChannels); ++c)
    {
        float* out = output[c];
        if (out == nullptr)
            continue;

        const auto* line = lines[c].data();
        auto r = readStart;
        // Each channel restarts the ramp from the same starting gain, so all channels fade
        // together; position only moves once, after the loop.
        float g = startPosition;
        for (int i = 0; i < n; ++i)
        {
            // Moves the gain one step toward the target on each sample and stops there without
            // overshooting.
            g = target > g ? std::min(target, g + step) : std::max(target, g - step);
            // Exact at both ends: dry only gives the input bit for bit.
            out[i] = line[r] * g + out[i] * (1.0f - g);
            if (++r == lineLength)
                r = 0;
        }
        endPosition = g;
    }

    // A call with no samples leaves the fade where it was.
    position = n > 0 ? endPosition : position;
}

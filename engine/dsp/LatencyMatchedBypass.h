#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

// The dry path of a bypass: the main input delayed by the processor's latency, so that
// switching between processed and dry sound keeps the timing, and a linear crossfade
// between the two on every toggle so that switching does not click.
//
// Use per block: capture() the input before the processed signal overwrites it, then
// mix() into the processed output. Everything is sized in prepare(); capture and mix
// never allocate. Audio thread only (prepare while no audio runs).
class LatencyMatchedBypass
{
public:
    static constexpr std::size_t maxChannels = 2;
    static constexpr double maxLatencySeconds = 0.005;
    static constexpr double fadeSeconds = 0.005;

    // Room for maxLatencySeconds at the rate plus blocks of up to maxBlockSize samples.
    void prepare(double sampleRate, int maxBlockSize);
    // Clears the delay line and starts without a crossfade, bypassed or not.
    void reset(bool bypassed);

    // The longest block capture() takes; larger host blocks have to be cut into pieces.
    int maxBlockSize() const noexcept { return blockCapacity; }
    int maxLatency() const noexcept { return latencyCapacity; }

    // Stores numSamples input samples per channel (null channels count as silence).
    void capture(const float* const* input, std::size_t numChannels, int numSamples) noexcept
    {
        // Inline for the usual call: a stereo block that fits before the line's end.
        const auto count = static_cast<std::size_t>(numSamples);
        if (numSamples >= 0 && numSamples <= blockCapacity && count < lineLength - writePosition
            && numChannels >= maxChannels && input[0] != nullptr && input[1] != nullptr)
        {
            blockStart = writePosition;
            capturedSamples = numSamples;
            std::memcpy(lines[0].data() + blockStart, input[0], count * sizeof(float));
            std::memcpy(lines[1].data() + blockStart, input[1], count * sizeof(float));
            writePosition = blockStart + count;
            return;
        }
        captureInRuns(input, numChannels, numSamples);
    }

    // Blends the dry signal of the samples captured last, delayed by latencySamples
    // (clamped to maxLatency), into output according to the crossfade towards
    // `bypassed`. Output channels beyond the captured ones are left alone.
    void mix(float* const* output, std::size_t numChannels, int numSamples, int latencySamples, bool bypassed) noexcept
    {
        // Processed sound only: nothing to blend.
        if (! bypassed && position == 0.0f)
        {
            target = 0.0f;
            return;
        }
        blend(output, numChannels, numSamples, latencySamples, bypassed);
    }

    // 0 = processed only, 1 = dry only.
    float dryAmount() const noexcept { return position; }
    bool isFading() const noexcept { return position != target; }

private:
    // capture's and mix's general cases.
    void captureInRuns(const float* const* input, std::size_t numChannels, int numSamples) noexcept;
    void blend(float* const* output, std::size_t numChannels, int numSamples, int latencySamples, bool bypassed) noexcept;

    std::array<std::vector<float>, maxChannels> lines;
    std::size_t lineLength = 0;
    std::size_t writePosition = 0;  // where the next captured block starts
    std::size_t blockStart = 0;     // where the last captured block starts
    int capturedSamples = 0;
    int blockCapacity = 0;
    int latencyCapacity = 0;

    float position = 0.0f;
    float target = 0.0f;
    float step = 1.0f;
};

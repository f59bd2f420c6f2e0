#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/dsp/blocks/MultiChannelProcessBlock.h"

struct SimpleDelayParameters
{
    std::int32_t delaySamples = 0;
};

// Whole-sample delay per channel (the compressor's look-ahead), across calls of any length.
class SimpleDelay : public MultiChannelProcessBlock<SimpleDelayParameters>
{
public:
    static constexpr std::size_t defaultLineLength = 5000;

    // Rebuilds one zeroed line of lineLength() floats per channel.
    void prepare(std::int32_t channelCount, double rate) override;
    // Zeroes every line.
    void reset() override;
    // Delays data in place by params.delaySamples (negative counts as 0; more than half
    // the line is shortened to that). Calls of any length keep the delay exact.
    void process(float* data, std::size_t numSamples, std::size_t channel, SimpleDelayParameters params) override;
    // process on channels 0 .. channelCount - 1, then data[c][i] *= gain[i], in the same pass
    // (the same products as multiplying after). The rows do not overlap.
    void processWithGain(float* const* data, std::size_t channelCount, const float* gain, std::size_t numSamples,
                         std::int32_t delaySamples) noexcept;

    // Line length in samples for the next prepare: at least the largest delay plus the
    // longest call.
    void setLineLength(std::size_t samples) noexcept { lineLength = samples; }
    std::size_t getLineLength() const noexcept { return lineLength; }

private:
    // A ring: each call writes its input at `write` and reads the delayed samples `delay`
    // behind it, so a call costs two passes over its own length whatever the delay.
    struct DelayLine
    {
        explicit DelayLine(std::size_t length) : buffer(length, 0.0f) {}
        std::vector<float> buffer;
        std::size_t write = 0; // where the next input sample goes
    };

    void run(float* data, const float* gain, std::size_t numSamples, std::size_t channel,
             std::int32_t delaySamples) noexcept;
    // to[i] = from[i] (* gain[i] when gain is not null).
    static void readOut(const float* from, const float* gain, float* to, std::size_t n) noexcept;

    std::size_t lineLength = defaultLineLength;
    std::vector<std::unique_ptr<DelayLine>> lines;
};

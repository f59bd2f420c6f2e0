#pragma once

#include <cstdint>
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
    // One ring per channel, side by side in one allocation: each call writes its input at the
    // channel's write position and reads the delayed samples `delay` behind it, so a call
    // costs two passes over its own length whatever the delay.
    float* ring(std::size_t channel) noexcept { return storage.data() + channel * ringLength; }

    // processWithGain one channel at a time, kept out of line so that the stereo pass
    // needs no stack frame of its own.
    [[gnu::noinline]] void processChannelsWithGain(float* const* data, std::size_t channelCount, const float* gain,
                                                   std::size_t numSamples, std::int32_t delaySamples) noexcept;
    // A call that neither wraps the ring nor outruns the delay (its reads come before its writes).
    bool fitsShortPass(std::size_t w, std::size_t numSamples, std::size_t delay) const noexcept
    {
        return numSamples > 0 && numSamples <= delay && w >= delay && w + numSamples <= ringLength;
    }
    void run(float* data, const float* gain, std::size_t numSamples, std::size_t channel,
             std::int32_t delaySamples) noexcept;
    // to[i] = from[i] (* gain[i] when gain is not null).
    static void readOut(const float* from, const float* gain, float* to, std::size_t n) noexcept;

    std::size_t lineLength = defaultLineLength; // for the next prepare
    std::size_t ringLength = 0;                 // of the prepared rings
    std::vector<float> storage;                 // channels * ringLength
    std::vector<std::size_t> writes;            // per channel: where the next input sample goes
};

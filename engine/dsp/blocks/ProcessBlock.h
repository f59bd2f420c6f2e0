#pragma once

#include <cstddef>
#include <cstdint>

// Base of every DSP block. Blocks are prepared on the message thread (may allocate)
// and processed on the audio thread (never allocate) in rows of at most kMaxRowLength.
class ProcessBlock
{
public:
    virtual ~ProcessBlock() = default;

    // Stores the channel count and rate; blocks with per-channel state rebuild it.
    virtual void prepare(std::int32_t channelCount, double rate);
    // Forgets the past; nothing in the base.
    virtual void reset() {}

    double sampleRate = 44100.0;  // Hz
    std::int32_t channels = 2;
    // Largest run of samples over which per-sample parameters may be held constant.
    std::size_t blockSize = 64;
};

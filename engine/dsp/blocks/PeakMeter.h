#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/dsp/blocks/MultiChannelProcessBlock.h"

// Peak level of the most recent `window` samples of each of up to two channels, for display.
class PeakMeter final : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    static constexpr std::size_t maxChannels = 2;
    static constexpr std::size_t window = 1024;

    // offsetScale: report max(dB + 100, 0) instead of dB.
    explicit PeakMeter(bool offsetScale);

    void process(float* data, std::size_t numSamples, std::size_t channel, ProcessBlockParameters params) override;

    // Last level of a channel: dB (floor -120), or the offset scale. Survives reset.
    // Taken from the chunk peaks when read, so processing stays free of logarithms and of
    // scans while nobody reads (chunks written since the last read are scanned here).
    // Same thread as process.
    float level(std::size_t channel) const noexcept;
    // Drops the history, as if nothing had been measured: for a meter that stopped
    // recording while nobody read it and starts again.
    void forget() noexcept;

private:
    // Per-chunk peaks keep a call's cost proportional to its length rather than the window's.
    static constexpr std::size_t chunkLength = 64;
    static constexpr std::size_t chunkCount = window / chunkLength;
    static_assert(window % chunkLength == 0);

    struct History
    {
        std::array<float, window> ring {}; // the last `window` samples; `next` is the oldest
        std::array<float, chunkCount> chunkPeaks {}; // largest magnitude per chunk, NaNs skipped
        std::uint32_t stale = 0; // bit c: chunk c written since its peak was taken
        std::size_t next = 0;
    };
    static_assert(chunkCount <= 32);

    mutable std::array<History, maxChannels> history;
    std::array<bool, maxChannels> measured { false, false }; // -120 until the first call
    bool offsetScale;
};

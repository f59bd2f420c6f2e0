#pragma once

#include <array>
#include <vector>

#include "engine/dsp/blocks/MultiChannelProcessBlock.h"

// Peak level of the most recent `window` samples of each of up to two channels, for display.
class PeakMeter : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    static constexpr std::size_t maxChannels = 2;

    // offsetScale: report max(dB + 100, 0) instead of dB.
    explicit PeakMeter(bool offsetScale);

    void process(float* data, std::size_t numSamples, std::size_t channel, ProcessBlockParameters params) override;

    // Last level of a channel: dB (floor -120), or the offset scale. Survives reset.
    float level(std::size_t channel) const noexcept { return levels[channel]; }

    const std::size_t window = 1024;

private:
    std::array<std::vector<float>, maxChannels> history; // the last `window` samples, oldest first
    std::array<float, maxChannels> levels { -120.0f, -120.0f };
    bool offsetScale;
};

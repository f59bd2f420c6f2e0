#include "engine/dsp/blocks/PeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

PeakMeter::PeakMeter(bool useOffsetScale) : offsetScale(useOffsetScale)
{
    for (auto& h : history)
        h.assign(kMaxRowLength, 0.0f);
}

void PeakMeter::process(float* data, std::size_t numSamples, std::size_t channel, ProcessBlockParameters)
{
    if (channel >= maxChannels)
        return;
    float* h = history[channel].data();
    for (std::size_t start = 0; start < numSamples; start += window)
    {
        const std::size_t count = std::min(window, numSamples - start);
        // Oldest first: drop the count oldest samples, append the chunk.
        std::memmove(h, h + count, (window - count) * sizeof(float));
        VectorOps::copy(data + start, h + window - count, count);

        const float peak = std::max(VectorOps::maximumOf(h, window), -VectorOps::minimumOf(h, window));
        float level = 20.0f * std::log10(std::max(peak, kLevelFloor));
        if (std::isnan(level)) // a NaN in the window reads as full scale until it leaves the window
            level = 0.0f;
        if (offsetScale)
            level = static_cast<float>(std::max(static_cast<double>(level) + 100.0, 0.0));
        levels[channel] = level;
    }
}

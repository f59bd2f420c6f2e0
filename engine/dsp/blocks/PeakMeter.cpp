/*
 * Records the last window samples of each of up to two channels in a ring and works out their peak
 * level only when it is read. process copies the tail of each call into the ring and marks every
 * 64-sample chunk it touches as stale. level rescans just those chunks, takes the largest chunk
 * peak, and converts it to dB with a floor and the optional offset. level changes the mutable
 * history, so it must run on process's thread; forget clears the rings and the measured flags.
 */
#include "engine/dsp/blocks/PeakMeter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/dsp/blocks/Decibels.h"

namespace
{
// Largest magnitude of a chunk, NaNs skipped. Magnitudes carry no sign of zero and skipped
// NaNs do not depend on order, so the lanes give exactly the plain loop's value.
#if defined(__GNUC__)
typedef float FourFloats __attribute__((vector_size(16)));
typedef int FourInts __attribute__((vector_size(16)));

template <std::size_t length>
float chunkPeak(const float* x) noexcept
{
    static_assert(length % 16 == 0);
    const FourInts noSign = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
    FourFloats m[4] {};
    for (std::size_t i = 0; i < length; i += 16)
        for (std::size_t k = 0; k < 4; ++k)
        {
            FourFloats v;
            std::memcpy(&v, x + i + 4 * k, sizeof v);
            // Clearing the sign bit gives the magnitude without a branch; a NaN fails a > m, so it
            // never replaces the maximum.
            const FourFloats a = reinterpret_cast<FourFloats>(reinterpret_cast<FourInts>(v) & noSign);
            m[k] = a > m[k] ? a : m[k];
        }
    m[0] = m[1] > m[0] ? m[1] : m[0];
    m[2] = m[3] > m[2] ? m[3] : m[2];
    m[0] = m[2] > m[0] ? m[2] : m[0];
    return std::max(std::max(m[0][0], m[0][1]), std::max(m[0][2], m[0][3]));
}
#else
template <std::size_t length>
float chunkPeak(const float* x) noexcept
{
    float peak = 0.0f;
    for (std::size_t i = 0; i < length; ++i)
    {
        const float a = std::fabs(x[i]);
        peak = a > peak ? a : peak;
    }
    return peak;
}
#endif
} // namespace

PeakMeter::PeakMeter(bool useOffsetScale) : offsetScale(useOffsetScale) {}

void PeakMeter::process(float* data, std::size_t numSamples, std::size_t channel, ProcessBlockParameters)
{
    if (channel >= maxChannels || numSamples == 0)
        return;
    History& h = history[channel];

    // Only the last `window` samples reach the level.
    const float* src = data;
    std::size_t remaining = numSamples;
    // Earlier samples would be overwritten anyway: a 3000-sample call skips 1976 and copies the
    // last 1024.
    if (remaining > window)
    {
        src += remaining - window;
        remaining = window;
    }
    std::size_t pos = h.next;
    while (remaining > 0)
    {
        // Copies up to the ring's end, then wraps: pos 1000 with 100 samples writes 24, then 76
        // from index 0.
        const std::size_t count = std::min(remaining, window - pos);
        std::copy_n(src, count, h.ring.data() + pos);
        for (std::size_t c = pos / chunkLength; c <= (pos + count - 1) / chunkLength; ++c)
            h.stale |= std::uint32_t { 1 } << c;
        src += count;
        remaining -= count;
        pos = (pos + count) % window;
    }
    h.next = pos;

    measured[channel] = true;
}

void PeakMeter::forget() noexcept
{
    for (History& h : history)
        h = History {};
    measured = { false, false };
}

float PeakMeter::level(std::size_t channel) const noexcept
{
    if (! measured[channel])
        return -120.0f;
    History& h = history[channel];
    // stale &= stale - 1 clears the lowest set bit; stale 0b1010 rescans chunks 1 and then 3.
    for (std::uint32_t stale = h.stale; stale != 0; stale &= stale - 1)
    {
        const auto c = static_cast<std::size_t>(std::countr_zero(stale));
        h.chunkPeaks[c] = chunkPeak<chunkLength>(h.ring.data() + c * chunkLength);
    }
    h.stale = 0;
    float peak = 0.0f;
    for (const float p : h.chunkPeaks)
        peak = std::max(peak, p);
    // As a scan seeded with the oldest sample: a NaN there sticks, later NaNs are skipped.
    if (std::isnan(h.ring[h.next]))
        peak = std::numeric_limits<float>::quiet_NaN();
    float level = 20.0f * std::log10(std::max(peak, kLevelFloor));
    if (std::isnan(level)) // reads as full scale
        level = 0.0f;
    // Anything at or below -100 dB reads 0; -6 dB reads 94.
    if (offsetScale)
        level = static_cast<float>(std::max(static_cast<double>(level) + 100.0, 0.0));
    return level;
}

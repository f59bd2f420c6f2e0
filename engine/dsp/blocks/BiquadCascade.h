#pragma once

#include <cstddef>

#include "engine/dsp/vector/VectorOps.h"

// Runs biquad sections in series with one SSE2 lane per section: four consecutive sections
// advance together, each one sample behind the one before it, so a series of four costs
// about what one section costs alone. Results equal running the sections one after another
// up to float rounding (one addition is reassociated for speed).
class BiquadCascade
{
public:
    // Filters data in place through sections[0 .. count - 1] in series.
    static void processSeries(BiquadState* sections, std::size_t count, float* data, std::size_t n) noexcept;

    // The crossover's split, each path four sections long, all paths in one pass:
    // low = data through lowPass; mid = data through midHighPass then midLowPass;
    // high = data through highPass. data is only read.
    static void splitThreeBands(BiquadState* lowPass, BiquadState* midHighPass, BiquadState* midLowPass,
                                BiquadState* highPass, const float* data, float* low, float* mid, float* high,
                                std::size_t n) noexcept;

    // One channel's crossover sections, each path four long (see splitThreeBands).
    struct SplitSections
    {
        BiquadState* lowPass;
        BiquadState* midHighPass;
        BiquadState* midLowPass;
        BiquadState* highPass;
    };

    // splitThreeBands for two channels at once: with AVX both channels share one pass in
    // 256-bit lanes (the same operations per lane, so the same results as two calls).
    static void splitThreeBandsStereo(const SplitSections& left, const SplitSections& right,
                                      const float* const* data, float* const* low, float* const* mid,
                                      float* const* high, std::size_t n) noexcept;

    // Clears the state of sections whose state is not finite (so one bad sample cannot
    // poison the filter for ever) and flushes state too small to matter before it decays
    // through subnormal numbers.
    static void sanitise(BiquadState* sections, std::size_t count) noexcept;
};

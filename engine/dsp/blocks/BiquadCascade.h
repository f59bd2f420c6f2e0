#pragma once

#include <cstddef>
#include <limits>

#include <emmintrin.h>

#include "engine/dsp/blocks/BiquadCoefficients.h"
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

    // Clears the state of sections whose state is not finite (so one bad sample cannot
    // poison the filter for ever) and flushes state too small to matter before it decays
    // through subnormal numbers. Inline: filters call it for a section or two every block.
    static void sanitise(BiquadState* sections, std::size_t count) noexcept
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            float* d = sections[k].delay;
            __m128 s1 = _mm_load_ss(d);
            __m128 s2 = _mm_load_ss(d + 1);
            sanitiseLanes(s1, s2);
            _mm_store_ss(d, s1);
            _mm_store_ss(d + 1, s2);
        }
    }

    // sanitise on four sections' memory (s1 = delay[0], s2 = delay[1]) in SSE lanes: a
    // section not finite in either value loses both, and values below 1e-30 (about
    // -600 dB) become 0.
    static void sanitiseLanes(__m128& s1, __m128& s2) noexcept
    {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 a1 = _mm_and_ps(s1, magnitude);
        const __m128 a2 = _mm_and_ps(s2, magnitude);
        const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
        const __m128 negligible = _mm_set1_ps(negligibleMemory);
        // Comparisons with NaN are false, so NaN counts as neither finite nor kept.
        const __m128 finite = _mm_and_ps(_mm_cmple_ps(a1, largest), _mm_cmple_ps(a2, largest));
        s1 = _mm_and_ps(s1, _mm_and_ps(finite, _mm_cmpge_ps(a1, negligible)));
        s2 = _mm_and_ps(s2, _mm_and_ps(finite, _mm_cmpge_ps(a2, negligible)));
    }

    static constexpr float negligibleMemory = 1.0e-30f; // memory below this is flushed
};

// The crossover's sections of two channels, kept between calls in the lanes the split runs
// in (section k of channel c in lane 4 c + k of its path's group), so a call neither gathers
// nor scatters them. With AVX both channels share one 256-bit pass, otherwise each channel
// takes the SSE2 split; both give the same results as splitThreeBands per channel.
class StereoSplitLanes
{
public:
    enum Path
    {
        lowPath = 0,      // SplitSections::lowPass
        midHighPath = 1,  // SplitSections::midHighPass
        midLowPath = 2,   // SplitSections::midLowPass
        highPath = 3      // SplitSections::highPass
    };

    // Takes over both channels' sections: taps and memory.
    void load(const BiquadCascade::SplitSections& left, const BiquadCascade::SplitSections& right) noexcept;
    // Writes the memory back into both channels' sections; their taps are left as they are.
    void saveMemory(const BiquadCascade::SplitSections& left,
                    const BiquadCascade::SplitSections& right) const noexcept;
    // Every section of the path, in both channels, takes these coefficients.
    void setTaps(Path path, const BiquadCoefficients& coefficients) noexcept;
    // Memory (delay[0], delay[1] of BiquadState) of one section, channel 0 or 1.
    float memory(Path path, std::size_t channel, std::size_t section, std::size_t index) const noexcept;

    // splitThreeBands for channels 0 and 1, followed by BiquadCascade::sanitise of every
    // section (also when n is 0, when the rows are not read). data is only read.
    void split(const float* const* data, float* const* low, float* const* mid, float* const* high,
               std::size_t n) noexcept;
    // The same for one channel (0 or 1) alone, in SSE2 lanes.
    void splitChannel(std::size_t channel, const float* data, float* low, float* mid, float* high,
                      std::size_t n) noexcept;

    // Whether split may take the 256-bit pass where the processor has AVX; tests clear it
    // to run the SSE2 pass.
    bool wide = true;

private:
    void splitNarrow(const float* const* data, float* const* low, float* const* mid, float* const* high,
                     std::size_t n) noexcept;

    struct alignas(32) Group
    {
        float b0[8], b1[8], b2[8], a1[8], a2[8];
        float s1[8], s2[8]; // transposed-direct-form-II memory
    };
    Group groups[4] {};
};

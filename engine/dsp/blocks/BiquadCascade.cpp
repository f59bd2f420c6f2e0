#include "engine/dsp/blocks/BiquadCascade.h"

#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
    #define VANTOR_WIDE_SPLIT 1
    // AVX only (no FMA), so every lane runs the same multiplies and adds as the SSE2 code.
    #define VANTOR_AVX __attribute__((target("avx")))
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>

namespace
{
// Four sections in SSE2 lanes. Lane k runs one sample behind lane k - 1.
struct Lanes
{
    __m128 b0, b1, b2, a1, a2;
    __m128 s1, s2; // transposed-direct-form-II state
    __m128 y;      // each lane's latest output
};

void load(Lanes& lanes, const BiquadState* sections, std::size_t count) noexcept
{
    alignas(16) float v[7][4] = {};
    for (std::size_t k = 0; k < count; ++k)
    {
        v[0][k] = sections[k].taps[0];
        v[1][k] = sections[k].taps[1];
        v[2][k] = sections[k].taps[2];
        v[3][k] = sections[k].taps[4];
        v[4][k] = sections[k].taps[5];
        v[5][k] = sections[k].delay[0];
        v[6][k] = sections[k].delay[1];
    }
    lanes.b0 = _mm_load_ps(v[0]);
    lanes.b1 = _mm_load_ps(v[1]);
    lanes.b2 = _mm_load_ps(v[2]);
    lanes.a1 = _mm_load_ps(v[3]);
    lanes.a2 = _mm_load_ps(v[4]);
    lanes.s1 = _mm_load_ps(v[5]);
    lanes.s2 = _mm_load_ps(v[6]);
    lanes.y = _mm_setzero_ps();
}

void save(const Lanes& lanes, BiquadState* sections, std::size_t count) noexcept
{
    alignas(16) float s1[4];
    alignas(16) float s2[4];
    _mm_store_ps(s1, lanes.s1);
    _mm_store_ps(s2, lanes.s2);
    for (std::size_t k = 0; k < count; ++k)
    {
        sections[k].delay[0] = s1[k];
        sections[k].delay[1] = s2[k];
    }
}

// Lane inputs for the next step: lane 0 takes `first` (in its lane 0), lane k the
// previous output of lane k - 1.
inline __m128 feed(__m128 y, __m128 first) noexcept
{
    return _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(y), 4)), first);
}

inline __m128 lastLane(__m128 y) noexcept { return _mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 3, 3, 3)); }

template <int Lane>
inline float laneValue(__m128 y) noexcept
{
    return _mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
}

// y = b0 x + s1; s1 = (b1 x + s2) - a1 y; s2 = b2 x - a2 y. Adding s2 before subtracting
// a1 y keeps it off the sample-to-sample dependency chain (three operations instead of four).
inline void step(Lanes& g, __m128 x) noexcept
{
    const __m128 y = _mm_add_ps(_mm_mul_ps(g.b0, x), g.s1);
    g.s1 = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(g.b1, x), g.s2), _mm_mul_ps(g.a1, y));
    g.s2 = _mm_sub_ps(_mm_mul_ps(g.b2, x), _mm_mul_ps(g.a2, y));
    g.y = y;
}

inline __m128 select(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Lanes whose sample (first - k for lane k) lies in 0 .. n - 1.
inline __m128 activeLanes(long first, long n) noexcept
{
    const __m128i sample = _mm_sub_epi32(_mm_set1_epi32(static_cast<int>(first)), _mm_set_epi32(3, 2, 1, 0));
    const __m128i notNegative = _mm_cmpgt_epi32(sample, _mm_set1_epi32(-1));
    const __m128i belowEnd = _mm_cmplt_epi32(sample, _mm_set1_epi32(static_cast<int>(n)));
    return _mm_castsi128_ps(_mm_and_si128(notNegative, belowEnd));
}

// Filling and draining the pipeline: lanes without a sample keep their state.
inline void stepMasked(Lanes& g, __m128 x, __m128 active) noexcept
{
    const __m128 s1 = g.s1;
    const __m128 s2 = g.s2;
    step(g, x);
    g.s1 = select(active, g.s1, s1);
    g.s2 = select(active, g.s2, s2);
}

// count sections (2 .. 16) in V groups of four; the last section sits in lane OutLane of
// the last group.
template <int V, int OutLane>
void runSeries(BiquadState* sections, std::size_t count, float* data, std::size_t length) noexcept
{
    Lanes g[V];
    for (int v = 0; v < V; ++v)
        load(g[v], sections + 4 * v, std::min<std::size_t>(4, count - 4 * static_cast<std::size_t>(v)));

    const long n = static_cast<long>(length);
    const long latency = static_cast<long>(count) - 1;
    const long total = n + latency;

    // Section j handles sample t - j at step t; data[t] is read before data[t - latency] is written.
    const auto maskedStep = [&](long t) {
        __m128 x[V];
        x[0] = feed(g[0].y, _mm_set_ss(t < n ? data[t] : 0.0f));
        for (int v = 1; v < V; ++v)
            x[v] = feed(g[v].y, lastLane(g[v - 1].y));
        for (int v = 0; v < V; ++v)
            stepMasked(g[v], x[v], activeLanes(t - 4 * v, n));
        const long out = t - latency;
        if (out >= 0 && out < n)
            data[out] = laneValue<OutLane>(g[V - 1].y);
    };

    long t = 0;
    for (; t < std::min(latency, total); ++t)
        maskedStep(t);
    for (; t < n; ++t)
    {
        __m128 x[V];
        x[0] = feed(g[0].y, _mm_set_ss(data[t]));
        for (int v = 1; v < V; ++v)
            x[v] = feed(g[v].y, lastLane(g[v - 1].y));
        for (int v = 0; v < V; ++v)
            step(g[v], x[v]);
        data[t - latency] = laneValue<OutLane>(g[V - 1].y);
    }
    for (; t < total; ++t)
        maskedStep(t);

    for (int v = 0; v < V; ++v)
        save(g[v], sections + 4 * v, std::min<std::size_t>(4, count - 4 * static_cast<std::size_t>(v)));
}

using SeriesKernel = void (*)(BiquadState*, std::size_t, float*, std::size_t) noexcept;

// Indexed by count - 1.
constexpr SeriesKernel seriesKernels[16] = {
    runSeries<1, 0>, runSeries<1, 1>, runSeries<1, 2>, runSeries<1, 3>,
    runSeries<2, 0>, runSeries<2, 1>, runSeries<2, 2>, runSeries<2, 3>,
    runSeries<3, 0>, runSeries<3, 1>, runSeries<3, 2>, runSeries<3, 3>,
    runSeries<4, 0>, runSeries<4, 1>, runSeries<4, 2>, runSeries<4, 3>,
};
// Lanes in Active (bit k for lane k) all ones.
template <int Active>
inline __m128 laneMask() noexcept
{
    return _mm_castsi128_ps(_mm_set_epi32((Active & 8) != 0 ? -1 : 0, (Active & 4) != 0 ? -1 : 0,
                                          (Active & 2) != 0 ? -1 : 0, (Active & 1) != 0 ? -1 : 0));
}

// Filling and draining with a fixed pattern: only the lanes in Active take the step's memory.
template <int Active>
inline void stepSome(Lanes& g, __m128 x) noexcept
{
    if constexpr (Active == 0b1111)
        step(g, x);
    else
        stepMasked(g, x, laneMask<Active>());
}

// One channel's four paths in SSE2 lanes and the rows they read and write; the steps are
// those of WideSplit (below), which runs both channels at once.
struct NarrowSplit
{
    Lanes lo, m1, m2, hi;
    const float* data;
    float* low;
    float* mid;
    float* high;
    long n;

    // Any step with the lanes outside the pass masked: calls shorter than the pipeline.
    void maskedStep(long t) noexcept
    {
        const __m128 first = _mm_set_ss(t < n ? data[t] : 0.0f);
        const __m128 xLo = feed(lo.y, first);
        const __m128 xM1 = feed(m1.y, first);
        const __m128 xM2 = feed(m2.y, lastLane(m1.y));
        const __m128 xHi = feed(hi.y, first);
        const __m128 active = activeLanes(t, n);
        stepMasked(lo, xLo, active);
        stepMasked(m1, xM1, active);
        stepMasked(m2, xM2, activeLanes(t - 4, n));
        stepMasked(hi, xHi, active);
        if (t >= 3 && t - 3 < n)
        {
            low[t - 3] = laneValue<3>(lo.y);
            high[t - 3] = laneValue<3>(hi.y);
        }
        if (t >= 7 && t - 7 < n)
            mid[t - 7] = laneValue<3>(m2.y);
    }

    template <int Active>
    void outerStep(long t, __m128 first) noexcept
    {
        stepSome<Active>(lo, feed(lo.y, first));
        stepSome<Active>(m1, feed(m1.y, first));
        stepSome<Active>(hi, feed(hi.y, first));
        if (t >= 3)
        {
            _mm_store_ss(low + t - 3, lastLane(lo.y));
            _mm_store_ss(high + t - 3, lastLane(hi.y));
        }
    }

    template <int Active>
    void innerStep(long t, __m128 x) noexcept
    {
        stepSome<Active>(m2, x);
        if (t >= 7)
            _mm_store_ss(mid + t - 7, lastLane(m2.y));
    }

    __m128 innerInput() const noexcept { return feed(m2.y, lastLane(m1.y)); }

    template <int Active>
    void fillStep(long t) noexcept
    {
        const __m128 x = innerInput();
        outerStep<0b1111>(t, _mm_set_ss(data[t]));
        innerStep<Active>(t, x);
    }

    template <int Active>
    void drainStep(long t) noexcept
    {
        const __m128 x = innerInput();
        outerStep<Active>(t, _mm_setzero_ps());
        innerStep<0b1111>(t, x);
    }

    void run() noexcept
    {
        if (n < 7)
        {
            for (long t = 0; t < n + 7; ++t)
                maskedStep(t);
            return;
        }
        outerStep<0b0001>(0, _mm_set_ss(data[0]));
        outerStep<0b0011>(1, _mm_set_ss(data[1]));
        outerStep<0b0111>(2, _mm_set_ss(data[2]));
        outerStep<0b1111>(3, _mm_set_ss(data[3]));
        fillStep<0b0001>(4);
        fillStep<0b0011>(5);
        fillStep<0b0111>(6);
        for (long t = 7; t < n; ++t)
        {
            const __m128 first = _mm_set_ss(data[t]);
            const __m128 xLo = feed(lo.y, first);
            const __m128 xM1 = feed(m1.y, first);
            const __m128 xM2 = innerInput();
            const __m128 xHi = feed(hi.y, first);
            step(lo, xLo);
            step(m1, xM1);
            step(m2, xM2);
            step(hi, xHi);
            _mm_store_ss(low + t - 3, lastLane(lo.y));
            _mm_store_ss(high + t - 3, lastLane(hi.y));
            _mm_store_ss(mid + t - 7, lastLane(m2.y));
        }
        drainStep<0b1110>(n);
        drainStep<0b1100>(n + 1);
        drainStep<0b1000>(n + 2);
        innerStep<0b1111>(n + 3, innerInput());
        innerStep<0b1110>(n + 4, innerInput());
        innerStep<0b1100>(n + 5, innerInput());
        innerStep<0b1000>(n + 6, innerInput());
    }
};

// The crossover's split on four groups already in lanes (see splitThreeBands).
void runSplit(Lanes& lo, Lanes& m1, Lanes& m2, Lanes& hi, const float* data, float* low, float* mid, float* high,
              std::size_t length) noexcept
{
    NarrowSplit split { lo, m1, m2, hi, data, low, mid, high, static_cast<long>(length) };
    split.run();
    lo = split.lo;
    m1 = split.m1;
    m2 = split.m2;
    hi = split.hi;
}

#if defined(VANTOR_WIDE_SPLIT)
    #define VANTOR_AVX_INLINE VANTOR_AVX inline __attribute__((always_inline))

// Both channels' four-section groups side by side: lanes 0..3 left, 4..7 right. The taps
// (rows of eight: b0, b1, b2, a1, a2) are read in place at every step: the rows written
// between steps might alias them as far as the compiler knows, so a copy would only be
// spilled to the stack, at a copy's cost per call.
struct WideLanes
{
    const float* taps;
    __m256 s1, s2;
    __m256 y;
};

// As feed, in each 128-bit half: lane 0 of a half takes that half's lane 0 of `first`.
VANTOR_AVX_INLINE __m256 feedWide(__m256 y, __m256 first) noexcept
{
    return _mm256_blend_ps(_mm256_permute_ps(y, _MM_SHUFFLE(2, 1, 0, 0)), first, 0x11);
}

VANTOR_AVX_INLINE __m256 lastLaneWide(__m256 y) noexcept { return _mm256_permute_ps(y, _MM_SHUFFLE(3, 3, 3, 3)); }

VANTOR_AVX_INLINE __m256 pairWide(float left, float right) noexcept
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_set_ss(left)), _mm_set_ss(right), 1);
}

// Lane 3 of each half to left[i] and right[i].
VANTOR_AVX_INLINE void storeLastLanes(__m256 y, float* left, float* right, long i) noexcept
{
    const __m256 last = lastLaneWide(y);
    _mm_store_ss(left + i, _mm256_castps256_ps128(last));
    _mm_store_ss(right + i, _mm256_extractf128_ps(last, 1));
}

VANTOR_AVX_INLINE void stepWide(WideLanes& g, __m256 x) noexcept
{
    // Left alone, the compiler moves the tap loads ahead of the step and, short of
    // registers, copies them to the stack; the barrier keeps them operands of the step.
    asm("" ::: "memory");
    const float* t = g.taps;
    const __m256 y = _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(t), x), g.s1);
    g.s1 = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(t + 8), x), g.s2),
                         _mm256_mul_ps(_mm256_load_ps(t + 24), y));
    g.s2 = _mm256_sub_ps(_mm256_mul_ps(_mm256_load_ps(t + 16), x), _mm256_mul_ps(_mm256_load_ps(t + 32), y));
    g.y = y;
}

// Filling and draining the pipeline: only the lanes in Active (bit k for lane k of each
// half) take the step's memory; the others keep theirs.
template <int Active>
VANTOR_AVX_INLINE void stepSomeWide(WideLanes& g, __m256 x) noexcept
{
    const __m256 s1 = g.s1;
    const __m256 s2 = g.s2;
    stepWide(g, x);
    if constexpr (Active != 0b1111)
    {
        g.s1 = _mm256_blend_ps(s1, g.s1, Active * 0x11);
        g.s2 = _mm256_blend_ps(s2, g.s2, Active * 0x11);
    }
}

VANTOR_AVX_INLINE __m256 activeLanesWide(long first, long n) noexcept
{
    const __m128 half = activeLanes(first, n);
    return _mm256_insertf128_ps(_mm256_castps128_ps256(half), half, 1);
}

VANTOR_AVX_INLINE void stepMaskedWide(WideLanes& g, __m256 x, __m256 active) noexcept
{
    const __m256 s1 = g.s1;
    const __m256 s2 = g.s2;
    stepWide(g, x);
    g.s1 = _mm256_blendv_ps(s1, g.s1, active);
    g.s2 = _mm256_blendv_ps(s2, g.s2, active);
}

VANTOR_AVX_INLINE void sanitiseWide(__m256& s1, __m256& s2) noexcept
{
    // As BiquadCascade::sanitiseLanes, eight sections at once.
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 a1 = _mm256_and_ps(s1, magnitude);
    const __m256 a2 = _mm256_and_ps(s2, magnitude);
    const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
    const __m256 negligible = _mm256_set1_ps(BiquadCascade::negligibleMemory);
    const __m256 finite = _mm256_and_ps(_mm256_cmp_ps(a1, largest, _CMP_LE_OQ), _mm256_cmp_ps(a2, largest, _CMP_LE_OQ));
    s1 = _mm256_and_ps(s1, _mm256_and_ps(finite, _mm256_cmp_ps(a1, negligible, _CMP_GE_OQ)));
    s2 = _mm256_and_ps(s2, _mm256_and_ps(finite, _mm256_cmp_ps(a2, negligible, _CMP_GE_OQ)));
}

// The four paths' groups of both channels and the rows they read and write. Step t runs
// sample t - k in lane k of the low, first mid and high groups and sample t - 4 - k in
// lane k of the second mid group, which takes the first mid group's output of step t - 1.
struct WideSplit
{
    WideLanes lo, m1, m2, hi;
    const float* inL;
    const float* inR;
    float *lowL, *lowR, *midL, *midR, *highL, *highR;
    long n;

    // Any step with the lanes outside the pass masked: calls shorter than the pipeline.
    VANTOR_AVX_INLINE void maskedStep(long t) noexcept
    {
        const __m256 first = t < n ? pairWide(inL[t], inR[t]) : _mm256_setzero_ps();
        const __m256 xLo = feedWide(lo.y, first);
        const __m256 xM1 = feedWide(m1.y, first);
        const __m256 xM2 = feedWide(m2.y, lastLaneWide(m1.y));
        const __m256 xHi = feedWide(hi.y, first);
        const __m256 active = activeLanesWide(t, n);
        stepMaskedWide(lo, xLo, active);
        stepMaskedWide(m1, xM1, active);
        stepMaskedWide(m2, xM2, activeLanesWide(t - 4, n));
        stepMaskedWide(hi, xHi, active);
        if (t >= 3 && t - 3 < n)
        {
            storeLastLanes(lo.y, lowL, lowR, t - 3);
            storeLastLanes(hi.y, highL, highR, t - 3);
        }
        if (t >= 7 && t - 7 < n)
            storeLastLanes(m2.y, midL, midR, t - 7);
    }

    // The low, first mid and high groups at step t with the lanes in Active; `first` is
    // sample t, or silence past the end.
    template <int Active>
    VANTOR_AVX_INLINE void outerStep(long t, __m256 first) noexcept
    {
        stepSomeWide<Active>(lo, feedWide(lo.y, first));
        stepSomeWide<Active>(m1, feedWide(m1.y, first));
        stepSomeWide<Active>(hi, feedWide(hi.y, first));
        if (t >= 3)
        {
            storeLastLanes(lo.y, lowL, lowR, t - 3);
            storeLastLanes(hi.y, highL, highR, t - 3);
        }
    }

    // The second mid group at step t with the lanes in Active; x from innerInput before
    // the first mid group's step t.
    template <int Active>
    VANTOR_AVX_INLINE void innerStep(long t, __m256 x) noexcept
    {
        stepSomeWide<Active>(m2, x);
        if (t >= 7)
            storeLastLanes(m2.y, midL, midR, t - 7);
    }

    VANTOR_AVX_INLINE __m256 innerInput() const noexcept { return feedWide(m2.y, lastLaneWide(m1.y)); }

    // With n of at least 7, filling and draining follow fixed patterns: lane k of the outer
    // groups joins at step k and leaves after step n - 1 + k, the second mid group's four
    // steps later; until then, and afterwards, a lane keeps its memory.
    VANTOR_AVX_INLINE void run() noexcept
    {
        if (n < 7)
        {
            for (long t = 0; t < n + 7; ++t)
                maskedStep(t);
            return;
        }
        outerStep<0b0001>(0, pairWide(inL[0], inR[0]));
        outerStep<0b0011>(1, pairWide(inL[1], inR[1]));
        outerStep<0b0111>(2, pairWide(inL[2], inR[2]));
        outerStep<0b1111>(3, pairWide(inL[3], inR[3]));
        fillStep<0b0001>(4);
        fillStep<0b0011>(5);
        fillStep<0b0111>(6);
        for (long t = 7; t < n; ++t)
        {
            const __m256 first = pairWide(inL[t], inR[t]);
            const __m256 xLo = feedWide(lo.y, first);
            const __m256 xM1 = feedWide(m1.y, first);
            const __m256 xM2 = innerInput();
            const __m256 xHi = feedWide(hi.y, first);
            stepWide(lo, xLo);
            stepWide(m1, xM1);
            stepWide(m2, xM2);
            stepWide(hi, xHi);
            storeLastLanes(lo.y, lowL, lowR, t - 3);
            storeLastLanes(hi.y, highL, highR, t - 3);
            storeLastLanes(m2.y, midL, midR, t - 7);
        }
        drainStep<0b1110>(n);
        drainStep<0b1100>(n + 1);
        drainStep<0b1000>(n + 2);
        innerStep<0b1111>(n + 3, innerInput());
        innerStep<0b1110>(n + 4, innerInput());
        innerStep<0b1100>(n + 5, innerInput());
        innerStep<0b1000>(n + 6, innerInput());
    }

    // Steps 4 .. 6: the outer groups in full, the second mid group filling.
    template <int Active>
    VANTOR_AVX_INLINE void fillStep(long t) noexcept
    {
        const __m256 x = innerInput();
        outerStep<0b1111>(t, pairWide(inL[t], inR[t]));
        innerStep<Active>(t, x);
    }

    // Steps n .. n + 2: the outer groups draining, the second mid group in full.
    template <int Active>
    VANTOR_AVX_INLINE void drainStep(long t) noexcept
    {
        const __m256 x = innerInput();
        outerStep<Active>(t, _mm256_setzero_ps());
        innerStep<0b1111>(t, x);
    }
};

template <typename Group>
VANTOR_AVX_INLINE WideLanes loadWide(const Group& g) noexcept
{
    static_assert(offsetof(Group, b1) == offsetof(Group, b0) + 8 * sizeof(float)
                  && offsetof(Group, b2) == offsetof(Group, b0) + 16 * sizeof(float)
                  && offsetof(Group, a1) == offsetof(Group, b0) + 24 * sizeof(float)
                  && offsetof(Group, a2) == offsetof(Group, b0) + 32 * sizeof(float));
    return { g.b0, _mm256_load_ps(g.s1), _mm256_load_ps(g.s2), _mm256_setzero_ps() };
}

template <typename Group>
VANTOR_AVX_INLINE void saveSanitisedWide(Group& g, WideLanes& lanes) noexcept
{
    sanitiseWide(lanes.s1, lanes.s2);
    _mm256_store_ps(g.s1, lanes.s1);
    _mm256_store_ps(g.s2, lanes.s2);
}

template <typename Group>
VANTOR_AVX void splitWide(Group* groups, const float* const* data, float* const* low, float* const* mid,
                          float* const* high, std::size_t length) noexcept
{
    WideSplit split { loadWide(groups[0]), loadWide(groups[1]), loadWide(groups[2]), loadWide(groups[3]),
                      data[0], data[1], low[0], low[1], mid[0], mid[1], high[0], high[1],
                      static_cast<long>(length) };
    if (length > 0)
        split.run();
    saveSanitisedWide(groups[0], split.lo);
    saveSanitisedWide(groups[1], split.m1);
    saveSanitisedWide(groups[2], split.m2);
    saveSanitisedWide(groups[3], split.hi);
}

const bool cpuHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
#endif

// Channel c's four sections of a group, in SSE2 lanes.
template <typename Group>
Lanes loadHalf(const Group& g, std::size_t c) noexcept
{
    const std::size_t h = 4 * c;
    return { _mm_load_ps(g.b0 + h), _mm_load_ps(g.b1 + h), _mm_load_ps(g.b2 + h), _mm_load_ps(g.a1 + h),
             _mm_load_ps(g.a2 + h), _mm_load_ps(g.s1 + h), _mm_load_ps(g.s2 + h), _mm_setzero_ps() };
}

template <typename Group>
void saveSanitisedHalf(Group& g, std::size_t c, Lanes& lanes) noexcept
{
    BiquadCascade::sanitiseLanes(lanes.s1, lanes.s2);
    _mm_store_ps(g.s1 + 4 * c, lanes.s1);
    _mm_store_ps(g.s2 + 4 * c, lanes.s2);
}
} // namespace

void BiquadCascade::processSeries(BiquadState* sections, std::size_t count, float* data, std::size_t n) noexcept
{
    if (n == 0)
        return;
    constexpr std::size_t maxPerPass = 16;
    while (count > 0)
    {
        const std::size_t pass = std::min(count, maxPerPass);
        if (pass == 1)
            VectorOps::biquad(*sections, data, n);
        else
            seriesKernels[pass - 1](sections, pass, data, n);
        sections += pass;
        count -= pass;
    }
}

void BiquadCascade::splitThreeBands(BiquadState* lowPass, BiquadState* midHighPass, BiquadState* midLowPass,
                                    BiquadState* highPass, const float* data, float* low, float* mid, float* high,
                                    std::size_t length) noexcept
{
    if (length == 0)
        return;
    Lanes lo, m1, m2, hi;
    load(lo, lowPass, 4);
    load(m1, midHighPass, 4);
    load(m2, midLowPass, 4);
    load(hi, highPass, 4);
    runSplit(lo, m1, m2, hi, data, low, mid, high, length);
    save(lo, lowPass, 4);
    save(m1, midHighPass, 4);
    save(m2, midLowPass, 4);
    save(hi, highPass, 4);
}

void StereoSplitLanes::load(const BiquadCascade::SplitSections& left,
                            const BiquadCascade::SplitSections& right) noexcept
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        const BiquadCascade::SplitSections& s = c == 0 ? left : right;
        const BiquadState* paths[4] = { s.lowPass, s.midHighPass, s.midLowPass, s.highPass };
        for (std::size_t p = 0; p < 4; ++p)
            for (std::size_t k = 0; k < 4; ++k)
            {
                const BiquadState& section = paths[p][k];
                Group& g = groups[p];
                const std::size_t i = 4 * c + k;
                g.b0[i] = section.taps[0];
                g.b1[i] = section.taps[1];
                g.b2[i] = section.taps[2];
                g.a1[i] = section.taps[4];
                g.a2[i] = section.taps[5];
                g.s1[i] = section.delay[0];
                g.s2[i] = section.delay[1];
            }
    }
}

void StereoSplitLanes::saveMemory(const BiquadCascade::SplitSections& left,
                                  const BiquadCascade::SplitSections& right) const noexcept
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        const BiquadCascade::SplitSections& s = c == 0 ? left : right;
        BiquadState* paths[4] = { s.lowPass, s.midHighPass, s.midLowPass, s.highPass };
        for (std::size_t p = 0; p < 4; ++p)
            for (std::size_t k = 0; k < 4; ++k)
            {
                paths[p][k].delay[0] = groups[p].s1[4 * c + k];
                paths[p][k].delay[1] = groups[p].s2[4 * c + k];
            }
    }
}

void StereoSplitLanes::setTaps(Path path, const BiquadCoefficients& c) noexcept
{
    Group& g = groups[path];
    std::fill(std::begin(g.b0), std::end(g.b0), c.b0);
    std::fill(std::begin(g.b1), std::end(g.b1), c.b1);
    std::fill(std::begin(g.b2), std::end(g.b2), c.b2);
    std::fill(std::begin(g.a1), std::end(g.a1), c.a1);
    std::fill(std::begin(g.a2), std::end(g.a2), c.a2);
}

float StereoSplitLanes::memory(Path path, std::size_t channel, std::size_t section, std::size_t index) const noexcept
{
    const Group& g = groups[path];
    return (index == 0 ? g.s1 : g.s2)[4 * channel + section];
}

void StereoSplitLanes::split(const float* const* data, float* const* low, float* const* mid, float* const* high,
                             std::size_t n) noexcept
{
#if defined(VANTOR_WIDE_SPLIT)
    if (wide && cpuHasAvx)
    {
        splitWide(groups, data, low, mid, high, n);
        return;
    }
#endif
    splitNarrow(data, low, mid, high, n);
}

// Out of line, so that the wide pass is entered without this path's register saves.
__attribute__((noinline)) void StereoSplitLanes::splitNarrow(const float* const* data, float* const* low,
                                                             float* const* mid, float* const* high,
                                                             std::size_t n) noexcept
{
    for (std::size_t c = 0; c < 2; ++c)
        splitChannel(c, data[c], low[c], mid[c], high[c], n);
}

void StereoSplitLanes::splitChannel(std::size_t channel, const float* data, float* low, float* mid, float* high,
                                    std::size_t n) noexcept
{
    const std::size_t c = channel;
    Lanes lo = loadHalf(groups[0], c);
    Lanes m1 = loadHalf(groups[1], c);
    Lanes m2 = loadHalf(groups[2], c);
    Lanes hi = loadHalf(groups[3], c);
    if (n > 0)
        runSplit(lo, m1, m2, hi, data, low, mid, high, n);
    saveSanitisedHalf(groups[0], c, lo);
    saveSanitisedHalf(groups[1], c, m1);
    saveSanitisedHalf(groups[2], c, m2);
    saveSanitisedHalf(groups[3], c, hi);
}

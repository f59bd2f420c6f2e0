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
#if defined(VANTOR_WIDE_SPLIT)
// Both channels' four-section groups side by side: lanes 0..3 left, 4..7 right.
struct WideLanes
{
    __m256 b0, b1, b2, a1, a2;
    __m256 s1, s2;
    __m256 y;
};

VANTOR_AVX void loadWide(WideLanes& g, const BiquadState* left, const BiquadState* right) noexcept
{
    alignas(32) float v[7][8];
    for (std::size_t c = 0; c < 2; ++c)
    {
        const BiquadState* sections = c == 0 ? left : right;
        for (std::size_t k = 0; k < 4; ++k)
        {
            const std::size_t i = 4 * c + k;
            v[0][i] = sections[k].taps[0];
            v[1][i] = sections[k].taps[1];
            v[2][i] = sections[k].taps[2];
            v[3][i] = sections[k].taps[4];
            v[4][i] = sections[k].taps[5];
            v[5][i] = sections[k].delay[0];
            v[6][i] = sections[k].delay[1];
        }
    }
    g.b0 = _mm256_load_ps(v[0]);
    g.b1 = _mm256_load_ps(v[1]);
    g.b2 = _mm256_load_ps(v[2]);
    g.a1 = _mm256_load_ps(v[3]);
    g.a2 = _mm256_load_ps(v[4]);
    g.s1 = _mm256_load_ps(v[5]);
    g.s2 = _mm256_load_ps(v[6]);
    g.y = _mm256_setzero_ps();
}

VANTOR_AVX void saveWide(const WideLanes& g, BiquadState* left, BiquadState* right) noexcept
{
    alignas(32) float s1[8];
    alignas(32) float s2[8];
    _mm256_store_ps(s1, g.s1);
    _mm256_store_ps(s2, g.s2);
    for (std::size_t k = 0; k < 4; ++k)
    {
        left[k].delay[0] = s1[k];
        left[k].delay[1] = s2[k];
        right[k].delay[0] = s1[4 + k];
        right[k].delay[1] = s2[4 + k];
    }
}

// As feed, in each 128-bit half: lane 0 of a half takes that half's lane 0 of `first`.
VANTOR_AVX inline __m256 feedWide(__m256 y, __m256 first) noexcept
{
    return _mm256_blend_ps(_mm256_permute_ps(y, _MM_SHUFFLE(2, 1, 0, 0)), first, 0x11);
}

VANTOR_AVX inline __m256 lastLaneWide(__m256 y) noexcept { return _mm256_permute_ps(y, _MM_SHUFFLE(3, 3, 3, 3)); }

VANTOR_AVX inline __m256 pairWide(float left, float right) noexcept
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_set_ss(left)), _mm_set_ss(right), 1);
}

// Lane 3 of each half to left[i] and right[i].
VANTOR_AVX inline void storeLastLanes(__m256 y, float* left, float* right, long i) noexcept
{
    const __m256 last = lastLaneWide(y);
    _mm_store_ss(left + i, _mm256_castps256_ps128(last));
    _mm_store_ss(right + i, _mm256_extractf128_ps(last, 1));
}

VANTOR_AVX inline void stepWide(WideLanes& g, __m256 x) noexcept
{
    const __m256 y = _mm256_add_ps(_mm256_mul_ps(g.b0, x), g.s1);
    g.s1 = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(g.b1, x), g.s2), _mm256_mul_ps(g.a1, y));
    g.s2 = _mm256_sub_ps(_mm256_mul_ps(g.b2, x), _mm256_mul_ps(g.a2, y));
    g.y = y;
}

VANTOR_AVX inline __m256 activeLanesWide(long first, long n) noexcept
{
    const __m128 half = activeLanes(first, n);
    return _mm256_insertf128_ps(_mm256_castps128_ps256(half), half, 1);
}

VANTOR_AVX inline void stepMaskedWide(WideLanes& g, __m256 x, __m256 active) noexcept
{
    const __m256 s1 = g.s1;
    const __m256 s2 = g.s2;
    stepWide(g, x);
    g.s1 = _mm256_blendv_ps(s1, g.s1, active);
    g.s2 = _mm256_blendv_ps(s2, g.s2, active);
}

// The four paths' lanes of both channels; step(t) runs sample t through every section whose
// sample (t - k for lane k) lies in the pass, which covers filling and draining.
struct WideSplit
{
    WideLanes lo, m1, m2, hi;
    const float* inL;
    const float* inR;
    float* const* low;
    float* const* mid;
    float* const* high;
    long n;

    // Every group masked: calls shorter than the pipeline. Out of line, to keep the code small.
    VANTOR_AVX __attribute__((noinline)) void maskedStep(long t) noexcept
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
            storeLastLanes(lo.y, low[0], low[1], t - 3);
            storeLastLanes(hi.y, high[0], high[1], t - 3);
        }
        if (t >= 7 && t - 7 < n)
            storeLastLanes(m2.y, mid[0], mid[1], t - 7);
    }

    // The low, first mid and high groups at step t (their lanes hold samples t - k), masked
    // or with every lane in the pass; `first` is sample t or silence past the end.
    VANTOR_AVX __attribute__((noinline)) void outerMasked(long t) noexcept
    {
        const __m256 first = t < n ? pairWide(inL[t], inR[t]) : _mm256_setzero_ps();
        const __m256 active = activeLanesWide(t, n);
        stepMaskedWide(lo, feedWide(lo.y, first), active);
        stepMaskedWide(m1, feedWide(m1.y, first), active);
        stepMaskedWide(hi, feedWide(hi.y, first), active);
        if (t >= 3 && t - 3 < n)
        {
            storeLastLanes(lo.y, low[0], low[1], t - 3);
            storeLastLanes(hi.y, high[0], high[1], t - 3);
        }
    }

    // The second mid group (samples t - 4 - k) at step t, fed from the first group's output
    // of step t - 1; masked unless every lane is in the pass.
    VANTOR_AVX __attribute__((noinline)) void innerMasked(long t, __m256 x) noexcept
    {
        stepMaskedWide(m2, x, activeLanesWide(t - 4, n));
        if (t >= 7 && t - 7 < n)
            storeLastLanes(m2.y, mid[0], mid[1], t - 7);
    }

    VANTOR_AVX void run() noexcept
    {
        const long total = n + 7; // the mid path is eight sections deep
        long t = 0;
        if (n < 7)
        {
            for (; t < total; ++t)
                maskedStep(t);
            return;
        }
        // Filling: only lanes that have reached sample 0 run, and a group none of whose
        // lanes has (or, draining, that has passed the end) is left as it is.
        for (; t < 3; ++t)
            outerMasked(t);
        for (; t < 7; ++t)
        {
            const __m256 xM2 = feedWide(m2.y, lastLaneWide(m1.y));
            const __m256 first = pairWide(inL[t], inR[t]);
            stepWide(lo, feedWide(lo.y, first));
            stepWide(m1, feedWide(m1.y, first));
            stepWide(hi, feedWide(hi.y, first));
            storeLastLanes(lo.y, low[0], low[1], t - 3);
            storeLastLanes(hi.y, high[0], high[1], t - 3);
            if (t >= 4)
                innerMasked(t, xM2);
        }
        for (; t < n; ++t)
        {
            const __m256 first = pairWide(inL[t], inR[t]);
            const __m256 xLo = feedWide(lo.y, first);
            const __m256 xM1 = feedWide(m1.y, first);
            const __m256 xM2 = feedWide(m2.y, lastLaneWide(m1.y));
            const __m256 xHi = feedWide(hi.y, first);
            stepWide(lo, xLo);
            stepWide(m1, xM1);
            stepWide(m2, xM2);
            stepWide(hi, xHi);
            storeLastLanes(lo.y, low[0], low[1], t - 3);
            storeLastLanes(hi.y, high[0], high[1], t - 3);
            storeLastLanes(m2.y, mid[0], mid[1], t - 7);
        }
        // Draining: the second mid group holds samples n - 7 .. n - 1 until step n + 3.
        for (; t < n + 3; ++t)
        {
            const __m256 xM2 = feedWide(m2.y, lastLaneWide(m1.y));
            outerMasked(t);
            stepWide(m2, xM2);
            storeLastLanes(m2.y, mid[0], mid[1], t - 7);
        }
        for (; t < total; ++t)
            innerMasked(t, feedWide(m2.y, lastLaneWide(m1.y)));
    }
};

VANTOR_AVX void splitThreeBandsWide(const BiquadCascade::SplitSections& left,
                                    const BiquadCascade::SplitSections& right, const float* const* data,
                                    float* const* low, float* const* mid, float* const* high,
                                    std::size_t length) noexcept
{
    WideSplit split;
    loadWide(split.lo, left.lowPass, right.lowPass);
    loadWide(split.m1, left.midHighPass, right.midHighPass);
    loadWide(split.m2, left.midLowPass, right.midLowPass);
    loadWide(split.hi, left.highPass, right.highPass);
    split.inL = data[0];
    split.inR = data[1];
    split.low = low;
    split.mid = mid;
    split.high = high;
    split.n = static_cast<long>(length);
    split.run();
    saveWide(split.lo, left.lowPass, right.lowPass);
    saveWide(split.m1, left.midHighPass, right.midHighPass);
    saveWide(split.m2, left.midLowPass, right.midLowPass);
    saveWide(split.hi, left.highPass, right.highPass);
}

const bool cpuHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
#endif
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

    const long n = static_cast<long>(length);
    const long total = n + 7; // the mid path is eight sections deep

    const auto maskedStep = [&](long t) {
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
    };

    long t = 0;
    for (; t < std::min(7L, total); ++t)
        maskedStep(t);
    for (; t < n; ++t)
    {
        const __m128 first = _mm_set_ss(data[t]);
        const __m128 xLo = feed(lo.y, first);
        const __m128 xM1 = feed(m1.y, first);
        const __m128 xM2 = feed(m2.y, lastLane(m1.y));
        const __m128 xHi = feed(hi.y, first);
        step(lo, xLo);
        step(m1, xM1);
        step(m2, xM2);
        step(hi, xHi);
        _mm_store_ss(low + t - 3, lastLane(lo.y));
        _mm_store_ss(high + t - 3, lastLane(hi.y));
        _mm_store_ss(mid + t - 7, lastLane(m2.y));
    }
    for (; t < total; ++t)
        maskedStep(t);

    save(lo, lowPass, 4);
    save(m1, midHighPass, 4);
    save(m2, midLowPass, 4);
    save(hi, highPass, 4);
}

void BiquadCascade::splitThreeBandsStereo(const SplitSections& left, const SplitSections& right,
                                          const float* const* data, float* const* low, float* const* mid,
                                          float* const* high, std::size_t n) noexcept
{
    if (n == 0)
        return;
#if defined(VANTOR_WIDE_SPLIT)
    if (cpuHasAvx)
    {
        splitThreeBandsWide(left, right, data, low, mid, high, n);
        return;
    }
#endif
    splitThreeBands(left.lowPass, left.midHighPass, left.midLowPass, left.highPass, data[0], low[0], mid[0], high[0],
                    n);
    splitThreeBands(right.lowPass, right.midHighPass, right.midLowPass, right.highPass, data[1], low[1], mid[1],
                    high[1], n);
}

void BiquadCascade::sanitise(BiquadState* sections, std::size_t count) noexcept
{
    constexpr float negligible = 1.0e-30f; // about -600 dB
    for (std::size_t k = 0; k < count; ++k)
    {
        float* d = sections[k].delay;
        if (! std::isfinite(d[0]) || ! std::isfinite(d[1]))
        {
            d[0] = 0.0f;
            d[1] = 0.0f;
            continue;
        }
        for (int i = 0; i < 2; ++i)
            if (std::fabs(d[i]) < negligible)
                d[i] = 0.0f;
    }
}

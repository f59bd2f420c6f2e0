#include "engine/dsp/blocks/BiquadCascade.h"

#include <emmintrin.h>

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

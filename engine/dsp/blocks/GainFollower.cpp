#include "engine/dsp/blocks/GainFollower.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorDispatch.h"
#include "engine/dsp/vector/VectorOps.h"

namespace
{
[[gnu::always_inline]] inline __m128 select(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Lane masks and constants of one run.
struct Constants
{
    __m128 attack, release; // fractions, capped at 1
    __m128 flip;            // sign bit where the release way is falling
    __m128 snap;
};

// One step: the same operations in the same order as the per-sample reference
// (d = g - s; step = c d, at most d; s += step), so the result is bit-identical. Unused
// lanes step along on whatever they read; nothing takes their results.
[[gnu::always_inline]] inline __m128 step(__m128 s, __m128 g, __m128 attack, __m128 release, __m128 flip, const Constants& k) noexcept
{
    const __m128 noSign = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 d = _mm_sub_ps(g, s);
    const __m128 towardsRelease = _mm_cmpgt_ps(_mm_xor_ps(d, flip), _mm_setzero_ps());
    const __m128 c = select(towardsRelease, release, attack);
    __m128 next = _mm_add_ps(s, _mm_mul_ps(c, d));
    const __m128 magnitude = _mm_and_ps(next, noSign);
    // Kept when |s| >= snap and finite (a NaN fails both comparisons).
    const __m128 keep = _mm_and_ps(_mm_cmpge_ps(magnitude, k.snap),
                                   _mm_cmple_ps(magnitude, _mm_set1_ps(kLargestFloat)));
    return _mm_and_ps(next, keep);
}

[[gnu::always_inline]] inline __m128 capAtOne(__m128 c) noexcept
{
    // c > 1 becomes 1 (then c d is d exactly); NaN stays.
    return select(_mm_cmpgt_ps(c, _mm_set1_ps(1.0f)), _mm_set1_ps(1.0f), c);
}

[[gnu::always_inline]] inline __m128 flipFromRatio(__m128 ratio, __m128 releaseWhenRising) noexcept
{
    // Release way rising: releaseWhenRising with a ratio >= 0, or the opposite with a negative (or NaN) one.
    const __m128 positive = _mm_cmpge_ps(ratio, _mm_setzero_ps());
    const __m128 rising = _mm_xor_ps(_mm_xor_ps(positive, releaseWhenRising), _mm_castsi128_ps(_mm_set1_epi32(-1)));
    // rising is all ones where they agree; the sign bit flips d where the release way is falling.
    return _mm_andnot_ps(rising, _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u))));
}

template <bool PerSample>
[[gnu::always_inline]] inline void run(GainFollowerLanes& lanes, std::size_t n, float* spare) noexcept
{
    float* g[4];
    const float* ca[4];
    const float* cr[4];
    const float* ratio[4];
    alignas(16) std::uint32_t timeRows[4], ratioRows[4];
    for (std::size_t k = 0; k < 4; ++k)
    {
        const bool on = lanes.gain[k] != nullptr;
        g[k] = on ? lanes.gain[k] : spare;
        if constexpr (PerSample)
        {
            const bool fromRows = lanes.attackRow[k] != nullptr && lanes.releaseRow[k] != nullptr;
            timeRows[k] = fromRows ? 0xffffffffu : 0u;
            ratioRows[k] = lanes.ratioRow[k] != nullptr ? 0xffffffffu : 0u;
            ca[k] = fromRows ? lanes.attackRow[k] : spare;
            cr[k] = fromRows ? lanes.releaseRow[k] : spare;
            ratio[k] = lanes.ratioRow[k] != nullptr ? lanes.ratioRow[k] : spare;
        }
    }
    if constexpr (! PerSample)
        (void) ca, (void) cr, (void) ratio, (void) timeRows, (void) ratioRows;

    const auto loadMask = [](const std::uint32_t* bits) {
        return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(bits)));
    };
    Constants k;
    k.attack = capAtOne(_mm_load_ps(lanes.attack.data()));
    k.release = capAtOne(_mm_load_ps(lanes.release.data()));
    k.snap = _mm_load_ps(lanes.snapThreshold.data());
    const __m128 releaseWhenRising = loadMask(lanes.releaseWhenRising.data());
    const __m128 constantRatio = _mm_load_ps(lanes.ratio.data());
    k.flip = flipFromRatio(constantRatio, releaseWhenRising);
    __m128 fromTimeRows = _mm_setzero_ps();
    __m128 fromRatioRows = _mm_setzero_ps();
    if constexpr (PerSample)
    {
        fromTimeRows = loadMask(timeRows);
        fromRatioRows = loadMask(ratioRows);
    }
    // Lanes without rows read the spare row and take their constants instead.
    const auto timeAt = [&](__m128 fromRow, __m128 constant) { return select(fromTimeRows, capAtOne(fromRow), constant); };
    const auto flipAt = [&](__m128 ratioFromRow) {
        return flipFromRatio(select(fromRatioRows, ratioFromRow, constantRatio), releaseWhenRising);
    };
    __m128 s = _mm_load_ps(lanes.state.data());
    const __m128 scale = _mm_load_ps(lanes.outputScale.data());
    const __m128 laneScale[4] = { _mm_shuffle_ps(scale, scale, 0x00), _mm_shuffle_ps(scale, scale, 0x55),
                                  _mm_shuffle_ps(scale, scale, 0xaa), _mm_shuffle_ps(scale, scale, 0xff) };

    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 r0 = _mm_loadu_ps(g[0] + i), r1 = _mm_loadu_ps(g[1] + i);
        __m128 r2 = _mm_loadu_ps(g[2] + i), r3 = _mm_loadu_ps(g[3] + i);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        __m128 x[4] = { r0, r1, r2, r3 };
        if constexpr (PerSample)
        {
            __m128 a0 = _mm_loadu_ps(ca[0] + i), a1 = _mm_loadu_ps(ca[1] + i);
            __m128 a2 = _mm_loadu_ps(ca[2] + i), a3 = _mm_loadu_ps(ca[3] + i);
            _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
            __m128 e0 = _mm_loadu_ps(cr[0] + i), e1 = _mm_loadu_ps(cr[1] + i);
            __m128 e2 = _mm_loadu_ps(cr[2] + i), e3 = _mm_loadu_ps(cr[3] + i);
            _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
            __m128 q0 = _mm_loadu_ps(ratio[0] + i), q1 = _mm_loadu_ps(ratio[1] + i);
            __m128 q2 = _mm_loadu_ps(ratio[2] + i), q3 = _mm_loadu_ps(ratio[3] + i);
            _MM_TRANSPOSE4_PS(q0, q1, q2, q3);
            const __m128 a[4] = { a0, a1, a2, a3 };
            const __m128 e[4] = { e0, e1, e2, e3 };
            const __m128 q[4] = { q0, q1, q2, q3 };
            for (int j = 0; j < 4; ++j)
            {
                s = step(s, x[j], timeAt(a[j], k.attack), timeAt(e[j], k.release), flipAt(q[j]), k);
                x[j] = s;
            }
        }
        else
        {
            for (int j = 0; j < 4; ++j)
            {
                s = step(s, x[j], k.attack, k.release, k.flip, k);
                x[j] = s;
            }
        }
        _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]);
        _mm_storeu_ps(g[0] + i, _mm_mul_ps(x[0], laneScale[0]));
        _mm_storeu_ps(g[1] + i, _mm_mul_ps(x[1], laneScale[1]));
        _mm_storeu_ps(g[2] + i, _mm_mul_ps(x[2], laneScale[2]));
        _mm_storeu_ps(g[3] + i, _mm_mul_ps(x[3], laneScale[3]));
    }
    for (; i < n; ++i)
    {
        const __m128 x = _mm_setr_ps(g[0][i], g[1][i], g[2][i], g[3][i]);
        if constexpr (PerSample)
        {
            const __m128 a = _mm_setr_ps(ca[0][i], ca[1][i], ca[2][i], ca[3][i]);
            const __m128 e = _mm_setr_ps(cr[0][i], cr[1][i], cr[2][i], cr[3][i]);
            const __m128 q = _mm_setr_ps(ratio[0][i], ratio[1][i], ratio[2][i], ratio[3][i]);
            s = step(s, x, timeAt(a, k.attack), timeAt(e, k.release), flipAt(q), k);
        }
        else
        {
            s = step(s, x, k.attack, k.release, k.flip, k);
        }
        alignas(16) float out[4];
        _mm_store_ps(out, _mm_mul_ps(s, scale));
        for (std::size_t lane = 0; lane < 4; ++lane)
            g[lane][i] = out[lane];
    }
    // Unused lanes' states mean nothing; clearLane resets them.
    _mm_store_ps(lanes.state.data(), s);
}

// The loops, compiled for the vector width the processor offers (the same operations, in
// three-operand form where AVX is present).
VANTOR_VECTOR_CLONES void runSteady(GainFollowerLanes& lanes, std::size_t n, float* spare) noexcept
{
    run<false>(lanes, n, spare);
}

VANTOR_VECTOR_CLONES void runPerSample(GainFollowerLanes& lanes, std::size_t n, float* spare) noexcept
{
    run<true>(lanes, n, spare);
}
} // namespace

float GainFollower::fraction(float milliseconds, float rate) noexcept
{
    // The row form's operations on one value.
    float t = milliseconds < 0.01f ? 0.01f : milliseconds;
    t = t > kLargestFloat ? kLargestFloat : t;
    t = t * rate;
    return 1000.0f / t;
}

void GainFollower::fractions(const float* milliseconds, float rate, float* out, std::size_t n) noexcept
{
    VectorOps::thresholdBelow(milliseconds, 0.01f, out, n);
    VectorOps::thresholdAbove(out, kLargestFloat, out, n);
    VectorOps::multiplyConstant(out, rate, out, n);
    VectorOps::constantDivide(1000.0f, out, out, n);
}

void GainFollower::follow(GainFollowerLanes& lanes, std::size_t n, float* spare) noexcept
{
    bool used = false;
    bool perSample = false;
    for (std::size_t k = 0; k < GainFollowerLanes::count; ++k)
        if (lanes.gain[k] != nullptr)
        {
            used = true;
            perSample = perSample || lanes.attackRow[k] != nullptr || lanes.ratioRow[k] != nullptr;
        }
    if (n == 0 || ! used)
        return;
    if (perSample)
        runPerSample(lanes, n, spare);
    else
        runSteady(lanes, n, spare);
}

// Element-wise arithmetic, comparisons and the biquad of VectorOps. Every result here is
// bit-identical to ScalarVectorOps: the loops keep the reference's expressions (the
// ternary forms decide which operand wins when one is NaN) and this file is built
// without fast-math or FMA contraction. The transcendental functions live in
// VectorOpsTranscendental.cpp, which has its own compile flags.

#include "engine/dsp/vector/VectorOps.h"

#include "engine/dsp/vector/VectorDispatch.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, fill, (float* dst, float value, std::size_t n), (dst, value, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = value;
}

void VectorOps::copy(const float* src, float* dst, std::size_t n) noexcept
{
    // memmove: src may equal dst.
    if (n > 0) std::memmove(dst, src, n * sizeof(float));
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, slope, (float* dst, float start, float step, std::size_t n), (dst, start, step, n))
{
    // A 32-bit index converts to float in vector registers; below 2^31 it gives the same
    // float as the reference's size_t conversion.
    if (n <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    {
        const auto count = static_cast<std::int32_t>(n);
        VANTOR_VECTOR_LOOP
        for (std::int32_t i = 0; i < count; ++i) dst[i] = start + static_cast<float>(i) * step;
        return;
    }
    for (std::size_t i = 0; i < n; ++i) dst[i] = start + static_cast<float>(i) * step;
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, add, (const float* a, const float* b, float* dst, std::size_t n), (a, b, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] + b[i];
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, addConstant, (const float* src, float c, float* dst, std::size_t n), (src, c, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] + c;
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, subtract, (const float* a, const float* b, float* dst, std::size_t n), (a, b, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] - b[i];
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, subtractConstant, (const float* src, float c, float* dst, std::size_t n), (src, c, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] - c;
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, multiply, (const float* a, const float* b, float* dst, std::size_t n), (a, b, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] * b[i];
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, multiplyConstant, (const float* src, float c, float* dst, std::size_t n), (src, c, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] * c;
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, divide, (const float* a, const float* b, float* dst, std::size_t n), (a, b, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] / b[i];
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, divideConstant, (const float* src, float c, float* dst, std::size_t n), (src, c, dst, n))
{
    // A true division, not a multiplication by 1 / c: that would differ in the last bit.
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] / c;
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, constantDivide, (float c, const float* src, float* dst, std::size_t n), (c, src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = c / src[i];
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, minimum, (const float* a, const float* b, float* dst, std::size_t n), (a, b, dst, n))
{
    // If either is NaN, b wins.
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] < b[i] ? a[i] : b[i];
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, maximum, (const float* a, const float* b, float* dst, std::size_t n), (a, b, dst, n))
{
    // If either is NaN, b wins.
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] > b[i] ? a[i] : b[i];
}

namespace
{
// The reference keeps the first element and replaces it only by a strictly smaller
// (larger) one: a NaN in src[0] sticks, later NaNs are skipped, and of +0 and -0 the
// one that comes first wins. Sixteen lanes seeded with src[0] give the same value;
// only the sign of a zero result can differ, so that case looks up the first zero.
#if defined(__GNUC__)
typedef float FourFloats __attribute__((vector_size(16)));

inline FourFloats loadFour(const float* p) noexcept
{
    FourFloats v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <bool isMinimum>
inline bool wins(float candidate, float current) noexcept
{
    return isMinimum ? candidate < current : candidate > current;
}

template <bool isMinimum>
float extremeOf(const float* src, std::size_t n) noexcept
{
    const float first = src[0];
    FourFloats l0 = { first, first, first, first }, l1 = l0, l2 = l0, l3 = l0;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const FourFloats x0 = loadFour(src + i), x1 = loadFour(src + i + 4);
        const FourFloats x2 = loadFour(src + i + 8), x3 = loadFour(src + i + 12);
        if constexpr (isMinimum)
        {
            l0 = x0 < l0 ? x0 : l0;
            l1 = x1 < l1 ? x1 : l1;
            l2 = x2 < l2 ? x2 : l2;
            l3 = x3 < l3 ? x3 : l3;
        }
        else
        {
            l0 = x0 > l0 ? x0 : l0;
            l1 = x1 > l1 ? x1 : l1;
            l2 = x2 > l2 ? x2 : l2;
            l3 = x3 > l3 ? x3 : l3;
        }
    }
    float m = first;
    for (const FourFloats& lanes : { l0, l1, l2, l3 })
        for (int k = 0; k < 4; ++k)
            m = wins<isMinimum>(lanes[k], m) ? lanes[k] : m;
    for (; i < n; ++i) m = wins<isMinimum>(src[i], m) ? src[i] : m;

    if (m == 0.0f)
        for (std::size_t j = 0; j < n; ++j)
            if (src[j] == 0.0f) return src[j];
    return m;
}
#else
template <bool isMinimum>
float extremeOf(const float* src, std::size_t n) noexcept
{
    float m = src[0];
    for (std::size_t i = 1; i < n; ++i)
        m = (isMinimum ? src[i] < m : src[i] > m) ? src[i] : m;
    return m;
}
#endif
} // namespace

#if defined(__GNUC__)
namespace
{
typedef std::int32_t FourInts __attribute__((vector_size(16)));

// Four magnitudes: the sign bits cleared.
inline FourFloats magnitudeOfFour(const float* p) noexcept
{
    const FourInts magnitudeBits = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
    return std::bit_cast<FourFloats>(std::bit_cast<FourInts>(loadFour(p)) & magnitudeBits);
}

inline float largestLane(FourFloats p) noexcept
{
    float peak = p[0] > p[1] ? p[0] : p[1];
    peak = p[2] > peak ? p[2] : peak;
    return p[3] > peak ? p[3] : peak;
}
} // namespace

float VectorOps::peakMagnitude(const float* src, std::size_t n) noexcept
{
    // Magnitudes have no signed zeros and a maximum does not depend on the order, so the
    // lanes give the reference's value exactly. A NaN never wins a comparison; it shows in
    // a running sum of the magnitudes instead (non-negative terms never make one by
    // themselves: they overflow to infinity at most). Two accumulators of four lanes keep
    // short rows short.
    FourFloats p0 = {}, p1 = {}, sum = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const FourFloats x0 = magnitudeOfFour(src + i), x1 = magnitudeOfFour(src + i + 4);
        sum += x0 + x1;
        p0 = x0 > p0 ? x0 : p0;
        p1 = x1 > p1 ? x1 : p1;
    }
    p0 = p1 > p0 ? p1 : p0;
    float peak = largestLane(p0);
    float total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    for (; i < n; ++i)
    {
        const float a = std::fabs(src[i]);
        total += a;
        peak = a > peak ? a : peak;
    }
    return total != total ? std::numeric_limits<float>::quiet_NaN() : peak;
}

float VectorOps::peakMagnitude(const float* a, const float* b, std::size_t n) noexcept
{
    // The single row's method over both rows at once: one loop and one reduction instead
    // of two, as a stereo pair is scanned per call.
    FourFloats p0 = {}, p1 = {}, p2 = {}, p3 = {}, sum = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const FourFloats x0 = magnitudeOfFour(a + i), x1 = magnitudeOfFour(a + i + 4);
        const FourFloats y0 = magnitudeOfFour(b + i), y1 = magnitudeOfFour(b + i + 4);
        sum += (x0 + x1) + (y0 + y1);
        p0 = x0 > p0 ? x0 : p0;
        p1 = x1 > p1 ? x1 : p1;
        p2 = y0 > p2 ? y0 : p2;
        p3 = y1 > p3 ? y1 : p3;
    }
    p0 = p1 > p0 ? p1 : p0;
    p2 = p3 > p2 ? p3 : p2;
    p0 = p2 > p0 ? p2 : p0;
    float peak = largestLane(p0);
    float total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    for (; i < n; ++i)
    {
        const float x = std::fabs(a[i]), y = std::fabs(b[i]);
        total += x + y;
        peak = x > peak ? x : peak;
        peak = y > peak ? y : peak;
    }
    return total != total ? std::numeric_limits<float>::quiet_NaN() : peak;
}
#else
float VectorOps::peakMagnitude(const float* src, std::size_t n) noexcept
{
    return ScalarVectorOps::peakMagnitude(src, n);
}

float VectorOps::peakMagnitude(const float* a, const float* b, std::size_t n) noexcept
{
    return ScalarVectorOps::peakMagnitude(a, b, n);
}
#endif

float VectorOps::minimumOf(const float* src, std::size_t n) noexcept
{
    return extremeOf<true>(src, n);
}

float VectorOps::maximumOf(const float* src, std::size_t n) noexcept
{
    return extremeOf<false>(src, n);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, abs, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::fabs(src[i]);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, square, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] * src[i];
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, thresholdBelow, (const float* src, float level, float* dst, std::size_t n), (src, level, dst, n))
{
    // A NaN element stays NaN.
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] < level ? level : src[i];
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_CLONES, void, thresholdAbove, (const float* src, float level, float* dst, std::size_t n), (src, level, dst, n))
{
    // A NaN element stays NaN.
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] > level ? level : src[i];
}

void VectorOps::biquad(BiquadState& state, float* data, std::size_t n) noexcept
{
    // Recursive, so one sample at a time: transposed direct form II, two state values.
    const float b0 = state.taps[0], b1 = state.taps[1], b2 = state.taps[2];
    const float a1 = state.taps[4], a2 = state.taps[5];
    float s1 = state.delay[0], s2 = state.delay[1];
    for (std::size_t i = 0; i < n; ++i)
    {
        const float x = data[i];
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        data[i] = y;
    }
    state.delay[0] = s1;
    state.delay[1] = s2;
}

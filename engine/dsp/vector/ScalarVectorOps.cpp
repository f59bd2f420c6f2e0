/*
 * Reference scalar versions of the element-wise routines and the biquad: plain loops, one element
 * at a time, with the same expressions VectorOps must reproduce bit for bit. Each routine takes n
 * elements and writes dst[i] only from the sources' elements at i, so dst may equal a source.
 */
#include "engine/dsp/vector/VectorOps.h"

#include <cmath>
#include <limits>

void ScalarVectorOps::fill(float* dst, float value, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = value;
}

void ScalarVectorOps::copy(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
}

void ScalarVectorOps::slope(float* dst, float start, float step, std::size_t n) noexcept
{
    // Each value comes from its index rather than by adding step repeatedly, so rounding never
    // accumulates; start 1, step 0.5 gives 3 at i = 4.
    for (std::size_t i = 0; i < n; ++i) dst[i] = start + static_cast<float>(i) * step;
}

void ScalarVectorOps::add(const float* a, const float* b, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] + b[i];
}

void ScalarVectorOps::addConstant(const float* src, float c, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] + c;
}

void ScalarVectorOps::subtract(const float* a, const float* b, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] - b[i];
}

void ScalarVectorOps::subtractConstant(const float* src, float c, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] - c;
}

void ScalarVectorOps::multiply(const float* a, const float* b, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] * b[i];
}

void ScalarVectorOps::multiplyConstant(const float* src, float c, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] * c;
}

void ScalarVectorOps::divide(const float* a, const float* b, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] / b[i];
}

void ScalarVectorOps::divideConstant(const float* src, float c, float* dst, std::size_t n) noexcept
{
    // A true division per element, not a multiplication by a reciprocal.
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] / c;
}

void ScalarVectorOps::constantDivide(float c, const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = c / src[i];
}

void ScalarVectorOps::minimum(const float* a, const float* b, float* dst, std::size_t n) noexcept
{
    // A false comparison picks b: when either element is NaN, or the two are equal zeros of
    // opposite sign.
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] < b[i] ? a[i] : b[i];
}

void ScalarVectorOps::maximum(const float* a, const float* b, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = a[i] > b[i] ? a[i] : b[i];
}

float ScalarVectorOps::minimumOf(const float* src, std::size_t n) noexcept
{
    // n must be at least 1, as src[0] is read unconditionally.
    float m = src[0];
    // Only a strictly smaller value replaces m, so a NaN in src[0] sticks, later NaNs are skipped,
    // and of +0 and -0 the first one wins.
    for (std::size_t i = 1; i < n; ++i) m = src[i] < m ? src[i] : m;
    return m;
}

float ScalarVectorOps::maximumOf(const float* src, std::size_t n) noexcept
{
    float m = src[0];
    for (std::size_t i = 1; i < n; ++i) m = src[i] > m ? src[i] : m;
    return m;
}

float ScalarVectorOps::peakMagnitude(const float* src, std::size_t n) noexcept
{
    // An empty row gives 0.
    float peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float a = std::fabs(src[i]);
        // A NaN is the only value unequal to itself; the first one found ends the scan and is
        // returned.
        if (a != a)
            return a;
        peak = a > peak ? a : peak;
    }
    return peak;
}

float ScalarVectorOps::peakMagnitude(const float* a, const float* b, std::size_t n) noexcept
{
    const float first = peakMagnitude(a, n);
    const float second = peakMagnitude(b, n);
    // Either row holding a NaN makes the result NaN; otherwise the larger peak, the first row's
    // when they are equal.
    if (first != first || second != second)
        return std::numeric_limits<float>::quiet_NaN();
    return second > first ? second : first;
}

void ScalarVectorOps::abs(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::fabs(src[i]);
}

void ScalarVectorOps::square(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] * src[i];
}

void ScalarVectorOps::thresholdBelow(const float* src, float level, float* dst, std::size_t n) noexcept
{
    // Raises elements below level to level; a NaN element fails the comparison and stays NaN.
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] < level ? level : src[i];
}

void ScalarVectorOps::thresholdAbove(const float* src, float level, float* dst, std::size_t n) noexcept
{
    // Lowers elements above level to level; a NaN element stays NaN.
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] > level ? level : src[i];
}

void ScalarVectorOps::exp(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::exp(src[i]);
}

void ScalarVectorOps::ln(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::log(src[i]);
}

void ScalarVectorOps::log10(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::log10(src[i]);
}

void ScalarVectorOps::power(const float* base, const float* exponent, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::pow(base[i], exponent[i]);
}

void ScalarVectorOps::powerConstant(const float* src, float exponent, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::pow(src[i], exponent);
}

void ScalarVectorOps::tanh(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::tanh(src[i]);
}

void ScalarVectorOps::sin(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::sin(src[i]);
}

void ScalarVectorOps::cos(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::cos(src[i]);
}

void ScalarVectorOps::atan(const float* src, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::atan(src[i]);
}

void ScalarVectorOps::biquad(BiquadState& state, float* data, std::size_t n) noexcept
{
    // taps[3] is not read; taps[4] and taps[5] are the feedback coefficients, subtracted below.
    const float b0 = state.taps[0], b1 = state.taps[1], b2 = state.taps[2];
    const float a1 = state.taps[4], a2 = state.taps[5];
    float s1 = state.delay[0], s2 = state.delay[1];
    // Transposed direct form II: y uses only the current input and s1, then both state values are
    // rebuilt from x and y; with b0 = 1 and all other taps 0 the data passes through unchanged.
    for (std::size_t i = 0; i < n; ++i)
    {
        const float x = data[i];
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        data[i] = y;
    }
    // Stores the state back so the next call continues the same signal without a jump.
    state.delay[0] = s1;
    state.delay[1] = s2;
}

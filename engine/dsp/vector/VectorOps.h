#pragma once

#include <cstddef>

// One biquad section in the layout the vector routines expect.
// taps: b0, b1, b2, a0 (always 1), a1, a2;
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
// delay: the two state values of the transposed direct form II.
struct alignas(32) BiquadState
{
    float taps[6] { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    float delay[2] { 0.0f, 0.0f };
};

// Vector arithmetic over float rows (at most a few thousand samples). Every routine
// accepts dst equal to a source (in place); rows may overlap only in that way.
// Results follow the plain scalar loops of ScalarVectorOps within the tolerances the
// tests state; transcendental functions trade the last bits for speed.
struct VectorOps
{
    static void fill(float* dst, float value, std::size_t n) noexcept;
    static void copy(const float* src, float* dst, std::size_t n) noexcept;
    // dst[i] = start + i * step
    static void slope(float* dst, float start, float step, std::size_t n) noexcept;

    static void add(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static void addConstant(const float* src, float c, float* dst, std::size_t n) noexcept;
    // dst = a - b
    static void subtract(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    // dst = src - c
    static void subtractConstant(const float* src, float c, float* dst, std::size_t n) noexcept;
    static void multiply(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static void multiplyConstant(const float* src, float c, float* dst, std::size_t n) noexcept;
    // dst = a / b
    static void divide(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    // dst = src / c
    static void divideConstant(const float* src, float c, float* dst, std::size_t n) noexcept;
    // dst = c / src
    static void constantDivide(float c, const float* src, float* dst, std::size_t n) noexcept;

    static void minimum(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static void maximum(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    // Over a row; n must be at least 1.
    static float minimumOf(const float* src, std::size_t n) noexcept;
    static float maximumOf(const float* src, std::size_t n) noexcept;
    // The largest |src[i]|, or NaN when any element is NaN; 0 for an empty row.
    static float peakMagnitude(const float* src, std::size_t n) noexcept;
    // The same over two rows of n elements (a stereo pair in one pass).
    static float peakMagnitude(const float* a, const float* b, std::size_t n) noexcept;

    static void abs(const float* src, float* dst, std::size_t n) noexcept;
    static void square(const float* src, float* dst, std::size_t n) noexcept;
    // Values below level become level.
    static void thresholdBelow(const float* src, float level, float* dst, std::size_t n) noexcept;
    // Values above level become level.
    static void thresholdAbove(const float* src, float level, float* dst, std::size_t n) noexcept;

    static void exp(const float* src, float* dst, std::size_t n) noexcept;
    static void ln(const float* src, float* dst, std::size_t n) noexcept;
    static void log10(const float* src, float* dst, std::size_t n) noexcept;
    // exp and log10 in place on `count` rows of n values each, one call for rows that are
    // all ready at once; each row gets exactly what exp(row, row, n) or log10(row, row, n)
    // would give it.
    static void expRows(float* const* rows, std::size_t count, std::size_t n) noexcept;
    static void log10Rows(float* const* rows, std::size_t count, std::size_t n) noexcept;
    // dst = base ^ exponent, element-wise
    static void power(const float* base, const float* exponent, float* dst, std::size_t n) noexcept;
    // dst = src ^ exponent
    static void powerConstant(const float* src, float exponent, float* dst, std::size_t n) noexcept;
    static void tanh(const float* src, float* dst, std::size_t n) noexcept;
    static void sin(const float* src, float* dst, std::size_t n) noexcept;
    static void cos(const float* src, float* dst, std::size_t n) noexcept;
    static void atan(const float* src, float* dst, std::size_t n) noexcept;

    // Filters the row in place through one biquad section, updating its delay line.
    static void biquad(BiquadState& state, float* data, std::size_t n) noexcept;
};

// Plain loops with the standard library's functions: the reference the tests compare
// VectorOps against. Same signatures as VectorOps.
struct ScalarVectorOps
{
    static void fill(float* dst, float value, std::size_t n) noexcept;
    static void copy(const float* src, float* dst, std::size_t n) noexcept;
    static void slope(float* dst, float start, float step, std::size_t n) noexcept;
    static void add(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static void addConstant(const float* src, float c, float* dst, std::size_t n) noexcept;
    static void subtract(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static void subtractConstant(const float* src, float c, float* dst, std::size_t n) noexcept;
    static void multiply(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static void multiplyConstant(const float* src, float c, float* dst, std::size_t n) noexcept;
    static void divide(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static void divideConstant(const float* src, float c, float* dst, std::size_t n) noexcept;
    static void constantDivide(float c, const float* src, float* dst, std::size_t n) noexcept;
    static void minimum(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static void maximum(const float* a, const float* b, float* dst, std::size_t n) noexcept;
    static float minimumOf(const float* src, std::size_t n) noexcept;
    static float maximumOf(const float* src, std::size_t n) noexcept;
    static float peakMagnitude(const float* src, std::size_t n) noexcept;
    static float peakMagnitude(const float* a, const float* b, std::size_t n) noexcept;
    static void abs(const float* src, float* dst, std::size_t n) noexcept;
    static void square(const float* src, float* dst, std::size_t n) noexcept;
    static void thresholdBelow(const float* src, float level, float* dst, std::size_t n) noexcept;
    static void thresholdAbove(const float* src, float level, float* dst, std::size_t n) noexcept;
    static void exp(const float* src, float* dst, std::size_t n) noexcept;
    static void ln(const float* src, float* dst, std::size_t n) noexcept;
    static void log10(const float* src, float* dst, std::size_t n) noexcept;
    static void power(const float* base, const float* exponent, float* dst, std::size_t n) noexcept;
    static void powerConstant(const float* src, float exponent, float* dst, std::size_t n) noexcept;
    static void tanh(const float* src, float* dst, std::size_t n) noexcept;
    static void sin(const float* src, float* dst, std::size_t n) noexcept;
    static void cos(const float* src, float* dst, std::size_t n) noexcept;
    static void atan(const float* src, float* dst, std::size_t n) noexcept;
    static void biquad(BiquadState& state, float* data, std::size_t n) noexcept;
};

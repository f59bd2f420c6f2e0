/*
 * Converts rows of floats in place between normalised 0..1 positions and plain values, spaced
 * evenly in pitch for frequencies or along a cubic, and converts single pitches and frequencies.
 * Each row function bounds count with rowLength, clamps the row so out-of-range and NaN inputs
 * stay inside the curve's domain, then runs a chain of whole-row VectorOps steps. Each from/to
 * pair inverts the other on the clamped range, and the cubic pair reads its exponents from the
 * compile-time rows because VectorOps::power takes one exponent per element.
 */
#include "engine/parameters/ParameterCurves.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/vector/VectorOps.h"

#include <array>
#include <cmath>

namespace
{
struct ExponentRows
{
    constexpr ExponentRows()
    {
        cubic.fill(3.0f);
        inverseCubic.fill(0.33333334f);
    }
    std::array<float, kMaxRowLength> cubic {};
    std::array<float, kMaxRowLength> inverseCubic {};
};

// Filled at compile time: usable from any static initialiser.
constinit const ExponentRows exponentRows;

// Clamp that also maps NaN to the lower bound, so a bad value never leaves a curve as NaN.
void clampRow(float* row, std::size_t n, float lo, float hi) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        // A NaN fails both comparisons, so it becomes lo; for example, NaN with lo 0 and hi 1
        // gives 0.
        const float v = row[i] >= lo ? row[i] : lo;
        row[i] = v <= hi ? v : hi;
    }
}

std::size_t rowLength(std::int32_t count) noexcept
{
    // Zero or negative counts give 0, so callers return without touching the row; larger counts
    // are cut to kMaxRowLength.
    if (count <= 0)
        return 0;
    return count > static_cast<std::int32_t>(kMaxRowLength) ? kMaxRowLength : static_cast<std::size_t>(count);
}

}  // namespace

float pitchToFrequency(float pitch) noexcept
{
    if (pitch <= kZeroFrequencyPitch)
        return 0.0f;
    // The cap keeps the result below the float maximum: pitch 1499 gives roughly 3.3e38 Hz.
    if (pitch > 1499.0f)
        pitch = 1499.0f;
    // For example, pitch 69 gives 8.175799 * exp(3.9856), which is about 440 Hz.
    return kPitchZeroFrequency * std::exp(kPitchToLogFrequency * pitch);
}

float frequencyToPitch(float frequency) noexcept
{
    // NaN fails this test too, so it also yields kZeroFrequencyPitch.
    if (frequency > 0.0f)
        return kLogFrequencyToPitch * std::log(kInversePitchZeroFrequency * frequency);
    return kZeroFrequencyPitch;
}

const float* cubicExponentRow() noexcept { return exponentRows.cubic.data(); }
const float* inverseCubicExponentRow() noexcept { return exponentRows.inverseCubic.data(); }

void pitchCurveFromNormalised(float minValue, float maxValue, float* row, std::int32_t count)
{
    const std::size_t n = rowLength(count);
    if (n == 0)
        return;
    const float pitchMin = frequencyToPitch(minValue);
    const float pitchMax = frequencyToPitch(maxValue);
    clampRow(row, n, 0.0f, 1.0f);
    // For example, with min 20, max 20000 and x 0.5, the value lands midway in pitch, at the
    // geometric mean of about 632 Hz.
    VectorOps::multiplyConstant(row, pitchMax - pitchMin, row, n);
    VectorOps::addConstant(row, pitchMin, row, n);
    VectorOps::multiplyConstant(row, kPitchToLogFrequency, row, n);
    VectorOps::exp(row, row, n);
    VectorOps::multiplyConstant(row, kPitchZeroFrequency, row, n);
}

void pitchCurveToNormalised(float minValue, float maxValue, float* row, std::int32_t count)
{
    const std::size_t n = rowLength(count);
    if (n == 0)
        return;
    const float pitchMin = frequencyToPitch(minValue);
    const float pitchRange = frequencyToPitch(maxValue) - pitchMin;
    // A minValue at or below zero would put the logarithm of zero or a negative number into the
    // row, so it is treated as degenerate as well.
    if (pitchRange == 0.0f || !std::isfinite(pitchRange) || minValue <= 0.0f)
    {
        // Degenerate range: there is no pitch scale to map onto.
        VectorOps::fill(row, 0.0f, n);
        return;
    }
    // Clamping first keeps every logarithm argument at least minValue, which is positive here.
    clampRow(row, n, minValue, maxValue);
    VectorOps::multiplyConstant(row, kInversePitchZeroFrequency, row, n);
    VectorOps::ln(row, row, n);
    VectorOps::multiplyConstant(row, kLogFrequencyToPitch, row, n);
    VectorOps::subtractConstant(row, pitchMin, row, n);
    VectorOps::divideConstant(row, pitchRange, row, n);
}

void cubicCurveFromNormalised(float minValue, float maxValue, float* row, std::int32_t count)
{
    const std::size_t n = rowLength(count);
    if (n == 0)
        return;
    clampRow(row, n, 0.0f, 1.0f);
    // For example, with min 0, max 100 and x 0.5, the result is 0.125 * 100 = 12.5.
    VectorOps::power(row, cubicExponentRow(), row, n);
    VectorOps::multiplyConstant(row, maxValue - minValue, row, n);
    VectorOps::addConstant(row, minValue, row, n);
}

void cubicCurveToNormalised(float minValue, float maxValue, float* row, std::int32_t count)
{
    const std::size_t n = rowLength(count);
    if (n == 0)
        return;
    const float range = maxValue - minValue;
    if (range == 0.0f)
    {
        // A zero range would divide by zero below.
        VectorOps::fill(row, 0.0f, n);
        return;
    }
    clampRow(row, n, minValue, maxValue);
    VectorOps::subtractConstant(row, minValue, row, n);
    VectorOps::divideConstant(row, range, row, n);
    // The clamp keeps the base non-negative, so the 1/3 power is defined: 12.5 over 0..100 gives
    // 0.125, then 0.5.
    VectorOps::power(row, inverseCubicExponentRow(), row, n);
}

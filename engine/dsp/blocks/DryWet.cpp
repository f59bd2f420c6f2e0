/*
 * Crossfades a dry row and a wet row into an output row from a mix percentage. The fade is either
 * linear or, in equalGainMode, holds both sides at full level around the middle. mixInto takes a
 * per-sample mix row and builds its gains in member rows. mixIntoSteady computes the gains once
 * through steadyGains, using the same steps.
 */
#include "engine/dsp/blocks/DryWet.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/vector/VectorDispatch.h"
#include "engine/dsp/vector/VectorOps.h"

namespace
{
// out = dry * dg + wet * wg for rows that share no memory (no overlap checks needed).
VANTOR_VECTOR_CLONES void mixSeparate(const float* __restrict dry, const float* __restrict wet, float* __restrict out,
                                      std::size_t n, float dg, float wg) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = dry[i] * dg + wet[i] * wg;
}
} // namespace

namespace VantorDSP
{

// These are the scratch rows for mixInto, so numSamples must not exceed kMaxRowLength.
DryWet::DryWet() : mix(kMaxRowLength, 0.0f), dryGain(kMaxRowLength, 0.0f), wetGain(kMaxRowLength, 0.0f) {}

void DryWet::mixInto(const float* dry, const float* wet, float* out, std::size_t numSamples, const float* mixRow)
{
    const std::size_t n = numSamples;
    float* m = mix.data();
    float* dg = dryGain.data();
    float* wg = wetGain.data();
    VectorOps::multiplyConstant(mixRow, 0.01f, m, n);
    // The percentage 0..100 becomes a factor 0..1, clamped at both ends.
    VectorOps::thresholdBelow(m, 0.0f, m, n);
    VectorOps::thresholdAbove(m, 1.0f, m, n);
    if (equalGainMode)
    {
        // Example: mix 0.25 gives wet 0.5 and dry 1; 0.5 gives both 1; 0.75 gives wet 1 and dry
        // 0.5.
        VectorOps::multiplyConstant(m, 2.0f, wg, n);
        VectorOps::thresholdAbove(wg, 1.0f, wg, n);
        // 2 - 2 * mix
        VectorOps::multiplyConstant(m, -2.0f, dg, n);
        VectorOps::addConstant(dg, 2.0f, dg, n);
        VectorOps::thresholdAbove(dg, 1.0f, dg, n);
    }
    else
    {
        VectorOps::copy(m, wg, n);
        // 1 - mix
        VectorOps::multiplyConstant(m, -1.0f, dg, n);
        VectorOps::addConstant(dg, 1.0f, dg, n);
    }
    // dry and wet are both read before out is written, so out may be either of them.
    VectorOps::multiply(wet, wg, wg, n);
    VectorOps::multiply(dry, dg, dg, n);
    VectorOps::add(dg, wg, out, n);
}

DryWet::Gains DryWet::steadyGains(float mixPercent) const noexcept
{
    // The row form's operations on one value.
    float m = mixPercent * 0.01f;
    m = m < 0.0f ? 0.0f : m;
    m = m > 1.0f ? 1.0f : m;
    Gains g;
    g.wet = m;
    if (equalGainMode)
    {
        g.wet = m * 2.0f;
        g.wet = g.wet > 1.0f ? 1.0f : g.wet;
        g.dry = m * -2.0f + 2.0f;
        g.dry = g.dry > 1.0f ? 1.0f : g.dry;
    }
    else
    {
        // In linear mode the gains sum to 1; for example, 30% gives dry 0.7 and wet 0.3.
        g.dry = m * -1.0f + 1.0f;
    }
    return g;
}

void DryWet::mixIntoSteady(const float* dry, const float* wet, float* out, std::size_t numSamples, float mixPercent)
{
    // out = dry * dg + wet * wg as the row form computes it.
    const Gains g = steadyGains(mixPercent);
    const float dg = g.dry;
    const float wg = g.wet;
    // mixSeparate requires rows that do not overlap, so in-place calls take the plain loop.
    if (out != dry && out != wet)
    {
        mixSeparate(dry, wet, out, numSamples, dg, wg);
        return;
    }
    for (std::size_t i = 0; i < numSamples; ++i)
        out[i] = dry[i] * dg + wet[i] * wg;
}

} // namespace VantorDSP

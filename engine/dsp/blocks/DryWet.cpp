#include "engine/dsp/blocks/DryWet.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/vector/VectorOps.h"

namespace VantorDSP
{

DryWet::DryWet() : mix(kMaxRowLength, 0.0f), dryGain(kMaxRowLength, 0.0f), wetGain(kMaxRowLength, 0.0f) {}

void DryWet::mixInto(const float* dry, const float* wet, float* out, std::size_t numSamples, const float* mixRow)
{
    const std::size_t n = numSamples;
    float* m = mix.data();
    float* dg = dryGain.data();
    float* wg = wetGain.data();
    VectorOps::multiplyConstant(mixRow, 0.01f, m, n);
    VectorOps::thresholdBelow(m, 0.0f, m, n);
    VectorOps::thresholdAbove(m, 1.0f, m, n);
    if (equalGainMode)
    {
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
    VectorOps::multiply(wet, wg, wg, n);
    VectorOps::multiply(dry, dg, dg, n);
    VectorOps::add(dg, wg, out, n);
}

} // namespace VantorDSP

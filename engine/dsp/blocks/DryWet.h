#pragma once

#include <vector>

#include "engine/dsp/blocks/ProcessBlock.h"

namespace VantorDSP
{

// Mixes a dry and a wet row by a per-sample percentage.
class DryWet : public ProcessBlock
{
public:
    DryWet();

    // out = dry * dryGain + wet * wetGain, mixRow in percent (clamped to 0 .. 100).
    // out may be dry or wet, or else must not overlap either.
    void mixInto(const float* dry, const float* wet, float* out, std::size_t numSamples, const float* mixRow);
    // The same for a mix that holds still (its gains computed once).
    void mixIntoSteady(const float* dry, const float* wet, float* out, std::size_t numSamples, float mixPercent);

    // The gains a steady mix applies, computed as the row form computes them per sample.
    struct Gains
    {
        float dry = 1.0f;
        float wet = 0.0f;
    };
    Gains steadyGains(float mixPercent) const noexcept;

    // Set: both gains at unity at 50 % (each ramps over half the range). Clear: linear.
    bool equalGainMode = true;

private:
    std::vector<float> mix, dryGain, wetGain;
};

} // namespace VantorDSP

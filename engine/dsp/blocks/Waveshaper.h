#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/dsp/blocks/BiquadFilter.h"
#include "engine/dsp/blocks/BufferArray.h"
#include "engine/dsp/blocks/MultiChannelProcessBlock.h"
#include "engine/dsp/blocks/ParameterInput.h"
#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

struct WaveshaperParameters
{
    ParameterInput amount;         // drive, asymmetry, exponent or threshold, by type
    ParameterInput harmonicsLevel; // row needed while harmonicsOn
    ParameterInput harmonicsRate;  // row needed while harmonicsOn
    ParameterInput offset;         // percent of full scale, added before the curve
};

// Memoryless transfer curves (type 0 .. 12), with an optional harmonics stage and an
// optional 20 Hz DC-blocking high-pass after the curve. Type 12 is a soft limiter whose
// knee spans -T .. +T dBFS (T = amount) and whose output never exceeds 0 dBFS.
class Waveshaper : public MultiChannelProcessBlock<WaveshaperParameters>
{
public:
    enum CurveType : std::int32_t
    {
        hardClip = 0,
        cubicSoftClip = 1,
        tanhDrive = 2,
        exponentialClip = 3,
        sine = 4,
        chebyshev2 = 5,
        chebyshev3 = 6,
        chebyshev4 = 7,
        chebyshev5 = 8,
        asymmetric = 9,
        powerCurve = 10,
        tube = 11,
        softLimiter = 12,
    };

    Waveshaper();

    void prepare(std::int32_t channelCount, double rate) override;
    void reset() override;
    // Shapes data in place; channel matters only to the DC blocker.
    void process(float* data, std::size_t numSamples, std::size_t channel, WaveshaperParameters params) override;

    // Whether process, with `thresholdDb` as a steady amount and no offset, would leave all
    // `count` rows as they are: a soft limiter whose knee no sample reaches, with the
    // harmonics and the DC blocker off. Callers may then skip process for these rows.
    bool leavesUntouched(float* const* rows, std::size_t count, std::size_t n, float thresholdDb) noexcept
    {
        // Inline for the usual call: a stereo pair against the threshold of the last call.
        if (count == 2 && n > 0 && n <= kMaxRowLength && thresholdDb == kneeThresholdDb && type == softLimiter
            && ! harmonicsOn && ! dcBlockOn)
            return peakBelowKnee(VectorOps::peakMagnitude(rows[0], rows[1], n));
        return leavesRowsUntouched(rows, count, n, thresholdDb);
    }

    std::int32_t type = hardClip;
    bool harmonicsOn = false;      // ignored for type 0
    bool dcBlockOn = false;
    bool negativeAsymmetry = false; // type 9: W = +0.98 a when set, -0.98 a when clear

private:
    bool leavesRowsUntouched(float* const* rows, std::size_t count, std::size_t n, float thresholdDb) noexcept;
    void curve(float* x, const float* a, std::size_t n);
    void softLimit(float* x, const float* thresholdDb, std::size_t n);
    // True when no sample reaches the soft limiter's knee (a positive threshold in dB), so
    // the samples pass untouched without taking their logarithms.
    static bool belowKnee(const float* x, const float* thresholdDb, std::size_t n) noexcept;
    // The same for one threshold throughout: one scan for the peak, compared with the knee's
    // level, which is converted only when the threshold changes.
    bool belowKnee(const float* x, float thresholdDb, std::size_t n) noexcept;
    // Whether thresholdDb is a knee the peak test applies to; converts it when it changed.
    bool validKnee(float thresholdDb) noexcept;
    // Whether a full-scale peak stays below the knee last passed to validKnee.
    bool peakBelowKnee(float peak) const noexcept
    {
        // False for NaN: the curve shows it.
        return std::max(static_cast<double>(peak), static_cast<double>(kLevelFloor)) < kneePeakLimit;
    }

    BufferArray<float> work; // six rows
    float kneeThresholdDb = std::numeric_limits<float>::quiet_NaN(); // the threshold kneePeakLimit is for
    double kneePeakLimit = 0.0; // full-scale peak below which no sample reaches the knee
    BiquadFilter dcBlocker;
};

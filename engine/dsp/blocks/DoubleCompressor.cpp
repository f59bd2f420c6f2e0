#include "engine/dsp/blocks/DoubleCompressor.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

namespace
{
// Scratch roles.
enum Row : std::size_t
{
    levelRow,
    gainRow,
    gainSumRow,
    attackRow,
    releaseRow,
    workRow
};

// Constant-input rows, one per input that may need one at the same time.
enum ConstantRow : std::size_t
{
    thresholdSpare,
    ratioSpare,
    kneeSpare,
    timeSpare,
    constantRowCount
};
} // namespace

DoubleCompressor::DoubleCompressor(float* const* scratchRows)
    : detectorCopies(2, kMaxRowLength), constantRows(constantRowCount, kMaxRowLength)
{
    for (std::size_t i = 0; i < scratchRowCount; ++i)
        scratch[i] = scratchRows[i];
}

std::size_t DoubleCompressor::delayLineLength(double rate) noexcept
{
    if (! (rate > 0.0) || ! std::isfinite(rate))
        return SimpleDelay::defaultLineLength;
    const auto lookAhead = static_cast<std::size_t>(std::ceil(maxLookAheadSeconds * rate));
    return std::max(SimpleDelay::defaultLineLength, lookAhead + kMaxRowLength + 1);
}

void DoubleCompressor::prepare(std::int32_t channelCount, double rate)
{
    ProcessBlock::prepare(channelCount, rate);
    analyser.prepare(channelCount, rate);
    delay.setLineLength(delayLineLength(rate));
    delay.prepare(channelCount, rate);
    detectorCopies.resize(0, kMaxRowLength);
    detectorCopies.resize(static_cast<std::size_t>(std::max(channelCount, 0)), kMaxRowLength);
    reset();
}

void DoubleCompressor::reset() { delay.reset(); }

void DoubleCompressor::processBand(float* const* detector, float* const* audio, std::size_t numSamples,
                                   const DoubleCompressorParameters& params)
{
    const std::size_t n = std::min(numSamples, kMaxRowLength);
    const std::size_t channelCount = detectorCopies.count();
    float* level = scratch[levelRow];
    float* gain = scratch[gainRow];
    float* gainSum = scratch[gainSumRow];
    float* work = scratch[workRow];

    for (std::size_t c = 0; c < channelCount; ++c)
        VectorOps::copy(detector[c], detectorCopies[c], n);
    VectorOps::fill(gainSum, 0.0f, n);

    if (belowEnabled)
    {
        analyser.analyse(detectorCopies.buffers(), n, level);
        belowGain(level, params, gain, n);
        smooth(Section::below, gain, params, n);
        limitBelow(level, params, gain, n);
        VectorOps::add(gainSum, gain, gainSum, n);
        // The above section measures the detector after the below section's gain.
        VectorOps::multiplyConstant(gain, kDecibelToNeper, work, n);
        VectorOps::exp(work, work, n);
        for (std::size_t c = 0; c < channelCount; ++c)
            VectorOps::multiply(detectorCopies[c], work, detectorCopies[c], n);
    }

    analyser.analyse(detectorCopies.buffers(), n, level);
    aboveGain(level, params, gain, n);
    smooth(Section::above, gain, params, n);
    VectorOps::add(gainSum, gain, gainSum, n);

    VectorOps::multiplyConstant(gainSum, kDecibelToNeper, gainSum, n);
    VectorOps::exp(gainSum, gainSum, n);
    // The gain comes from the undelayed detector, so it leads the delayed audio.
    for (std::size_t c = 0; c < channelCount; ++c)
    {
        delay.process(audio[c], n, c, { params.lookAheadSamples });
        VectorOps::multiply(audio[c], gainSum, audio[c], n);
    }
}

void DoubleCompressor::delayAudio(float* const* audio, std::size_t numSamples, std::int32_t lookAheadSamples)
{
    for (std::size_t c = 0; c < detectorCopies.count(); ++c)
        delay.process(audio[c], numSamples, c, { lookAheadSamples });
}

void DoubleCompressor::aboveGain(const float* level, const DoubleCompressorParameters& p, float* gain, std::size_t n)
{
    const float* T = p.aboveThreshold.rowOr(constantRows[thresholdSpare], n);
    const float* R = p.aboveRatio.rowOr(constantRows[ratioSpare], n);
    const float* K = p.knee.rowOr(constantRows[kneeSpare], n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float L = level[i];
        const bool above = ! countsAsPositive(T[i] + K[i] - L);
        const bool knee = countsAsPositive(L - (T[i] - K[i])) && ! above;
        const float aboveValue = T[i] + (L - T[i]) / R[i] - L;
        const float e = L - T[i] + K[i];
        const float kneeValue = (1.0f / R[i] - 1.0f) * (e * e) / (4.0f * K[i]);
        gain[i] = above ? aboveValue : (knee ? kneeValue : 0.0f);
    }
}

void DoubleCompressor::belowGain(const float* level, const DoubleCompressorParameters& p, float* gain, std::size_t n)
{
    const float* T = p.belowThreshold.rowOr(constantRows[thresholdSpare], n);
    const float* R = p.belowRatio.rowOr(constantRows[ratioSpare], n);
    const float* K = p.knee.rowOr(constantRows[kneeSpare], n);
    const float top = fadeTop;
    const float bottom = fadeBottom;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float L = level[i];
        const bool overKneeStart = countsAsPositive(L - (T[i] - K[i]));
        const bool knee = overKneeStart && countsAsPositive(T[i] + K[i] - L);
        const bool overFadeTop = countsAsPositive(L - top);
        const bool below = ! overKneeStart && overFadeTop;
        const bool fade = countsAsPositive(L - bottom) && ! overFadeTop;

        const float belowValue = T[i] + (L - T[i]) / R[i] - L;
        const float e = L - T[i] - K[i];
        const float kneeValue = (1.0f - 1.0f / R[i]) * (e * e) / (4.0f * K[i]);
        // Output level on a straight line from (bottom, bottom) to the curve's value at top.
        const float atTop = T[i] + (top - T[i]) / R[i];
        const float slope = (atTop - bottom) / (top - bottom);
        const float fadeValue = bottom + (L - bottom) * slope - L;

        // The regions are added; with the product's ranges they never overlap.
        gain[i] = (below ? belowValue : 0.0f) + (knee ? kneeValue : 0.0f) + (fade ? fadeValue : 0.0f);
    }
}

void DoubleCompressor::limitBelow(const float* level, const DoubleCompressorParameters& p, float* gain, std::size_t n)
{
    const float* T = p.belowThreshold.rowOr(constantRows[thresholdSpare], n);
    const float* K = p.knee.rowOr(constantRows[kneeSpare], n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // The raised output may exceed the knee's top (or the input) by one eighth of the excess.
        const float L = level[i];
        const float M = std::max(L, T[i] + K[i]);
        const float excess = L + gain[i] - M;
        gain[i] = countsAsPositive(excess) ? (M - L) + 0.125f * excess : gain[i];
    }
}

void DoubleCompressor::timeCoefficients(const ParameterInput& milliseconds, float* spare, float* out,
                                        std::size_t n) const
{
    // Fraction of the remaining distance covered per sample: 1 / (time constant in samples).
    const float fs = static_cast<float>(sampleRate);
    VectorOps::thresholdBelow(milliseconds.rowOr(spare, n), 0.01f, out, n);
    VectorOps::thresholdAbove(out, kLargestFloat, out, n);
    VectorOps::multiplyConstant(out, fs, out, n);
    VectorOps::constantDivide(1000.0f, out, out, n);
}

void DoubleCompressor::smooth(Section section, float* gain, const DoubleCompressorParameters& p, std::size_t n)
{
    const bool below = section == Section::below;
    float* ca = scratch[attackRow];
    float* cr = scratch[releaseRow];
    timeCoefficients(below ? p.belowAttack : p.attack, constantRows[timeSpare], ca, n);
    timeCoefficients(below ? p.belowRelease : p.release, constantRows[timeSpare], cr, n);
    const ParameterInput& ratio = below ? p.belowRatio : p.aboveRatio;

    float s = below ? belowState : aboveState;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float d = gain[i] - s;
        if (d != 0.0f)
        {
            // Above: more reduction attacks. Below: a rising gain attacks. A negative ratio flips both.
            const bool positiveRatio = ratio.at(i) >= 0.0f;
            const bool towardsRelease = below ? (positiveRatio ? d < 0.0f : d > 0.0f)
                                              : (positiveRatio ? d > 0.0f : d < 0.0f);
            float step = (towardsRelease ? cr[i] : ca[i]) * d;
            if (std::fabs(step) > std::fabs(d))
                step = d;
            s += step;
            if (std::fabs(s) < snapThreshold)
                s = 0.0f;
            else if (! std::isfinite(s)) // a bad detector sample must not stick
                s = 0.0f;
        }
        gain[i] = s;
    }
    (below ? belowState : aboveState) = s;
}

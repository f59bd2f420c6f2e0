#include "engine/dsp/blocks/DoubleCompressor.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorDispatch.h"
#include "engine/dsp/vector/VectorOps.h"

namespace
{
// Shared scratch roles (rows used within one step only).
enum Row : std::size_t
{
    workRow,
    spareRow
};

// An input without per-sample values: the same number for the whole call.
bool steady(const ParameterInput& input) noexcept { return ! input.perSample || input.row == nullptr; }
float steadyValue(const ParameterInput& input) noexcept { return input.row != nullptr ? input.row[0] : input.value; }

// Accessors that let one loop body serve constants and rows.
struct Constant
{
    float v;
    float operator[](std::size_t) const noexcept { return v; }
};
// Its row when it has one (whatever perSample says, as rowOr), else the constant.
struct RowOrValue
{
    const float* r;
    float v;
    float operator[](std::size_t i) const noexcept { return r != nullptr ? r[i] : v; }
};

// Inlined into each caller, so the loop bodies take the caller's instruction set.
template <typename F>
[[gnu::always_inline]] inline void withInputs(const ParameterInput& a, const ParameterInput& b, const ParameterInput& c, F&& body)
{
    if (steady(a) && steady(b) && steady(c))
        body(Constant { steadyValue(a) }, Constant { steadyValue(b) }, Constant { steadyValue(c) });
    else if (a.row != nullptr && b.row != nullptr && c.row != nullptr)
        body(static_cast<const float*>(a.row), static_cast<const float*>(b.row), static_cast<const float*>(c.row));
    else
        body(RowOrValue { a.row, a.value }, RowOrValue { b.row, b.value }, RowOrValue { c.row, c.value });
}

// The gain computers' passes, compiled for the vector width the processor offers.
// The rows written share no memory with any other row read, which spares the loops their
// overlap checks.
VANTOR_VECTOR_CLONES void aboveTargets(const float* level, const ParameterInput& thresholdInput, const ParameterInput& ratioInput,
                                       const ParameterInput& kneeInput, float* __restrict gain, std::size_t n) noexcept
{
    withInputs(thresholdInput, ratioInput, kneeInput, [&](auto T, auto R, auto K) {
        for (std::size_t i = 0; i < n; ++i)
        {
            const float L = level[i] * 20.0f;
            const bool above = ! countsAsPositive(T[i] + K[i] - L);
            const bool knee = countsAsPositive(L - (T[i] - K[i])) & ! above;
            const float aboveValue = T[i] + (L - T[i]) / R[i] - L;
            const float e = L - T[i] + K[i];
            const float kneeValue = (1.0f / R[i] - 1.0f) * (e * e) / (4.0f * K[i]);
            gain[i] = above ? aboveValue : (knee ? kneeValue : 0.0f);
        }
    });
}

VANTOR_VECTOR_CLONES void belowTargets(float* __restrict level, const ParameterInput& thresholdInput, const ParameterInput& ratioInput,
                                       const ParameterInput& kneeInput, float top, float bottom, float* __restrict gain,
                                       std::size_t n) noexcept
{
    withInputs(thresholdInput, ratioInput, kneeInput, [&](auto T, auto R, auto K) {
        for (std::size_t i = 0; i < n; ++i)
        {
            const float L = level[i] * 20.0f;
            level[i] = L;
            const bool overKneeStart = countsAsPositive(L - (T[i] - K[i]));
            const bool knee = overKneeStart & countsAsPositive(T[i] + K[i] - L);
            const bool overFadeTop = countsAsPositive(L - top);
            const bool below = ! overKneeStart & overFadeTop;
            const bool fade = countsAsPositive(L - bottom) & ! overFadeTop;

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
    });
}

VANTOR_VECTOR_CLONES void limitRaised(const float* level, const ParameterInput& thresholdInput, const ParameterInput& kneeInput,
                                      float* __restrict gain, float* __restrict exponent, std::size_t n) noexcept
{
    withInputs(thresholdInput, kneeInput, kneeInput, [&](auto T, auto K, auto) {
        for (std::size_t i = 0; i < n; ++i)
        {
            // The raised output may exceed the knee's top (or the input) by one eighth of the excess.
            const float L = level[i];
            const float M = std::max(L, T[i] + K[i]);
            const float excess = L + gain[i] - M;
            const float limited = countsAsPositive(excess) ? (M - L) + 0.125f * excess : gain[i];
            gain[i] = limited;
            exponent[i] = limited * kDecibelToNeper;
        }
    });
}

// The summed gain in nepers: (below + above) * ln(10) / 20.
VANTOR_VECTOR_CLONES void exponents(const float* below, const float* above, float* __restrict out, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = (below[i] + above[i]) * kDecibelToNeper;
}
} // namespace

DoubleCompressor::DoubleCompressor(float* const* scratchRows)
    : ownRows(ownRowCount, kMaxRowLength)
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
    delay.setLineLength(delayLineLength(rate));
    delay.prepare(channelCount, rate);
    reset();
}

void DoubleCompressor::reset() { delay.reset(); }

void DoubleCompressor::processBand(float* const* detector, float* const* audio, std::size_t numSamples,
                                   const DoubleCompressorParameters& params)
{
    processBands({ this, nullptr, nullptr }, { detector, nullptr, nullptr }, { audio, nullptr, nullptr }, numSamples,
                 { &params, nullptr, nullptr });
}

void DoubleCompressor::processBands(std::array<DoubleCompressor*, 3> bands, std::array<float* const*, 3> detectors,
                                   std::array<float* const*, 3> audio, std::size_t numSamples,
                                   std::array<const DoubleCompressorParameters*, 3> params)
{
    const std::size_t n = std::min(numSamples, kMaxRowLength);
    DoubleCompressor* first = nullptr;
    for (DoubleCompressor* band : bands)
        first = first != nullptr ? first : band;
    if (first == nullptr)
        return;
    float* spare = first->scratch[spareRow];

    GainFollowerLanes lanes;
    lanes.clearLane(3);
    bool anyBelow = false;
    for (std::size_t b = 0; b < 3; ++b)
    {
        DoubleCompressor* band = bands[b];
        if (band != nullptr && band->belowEnabled)
        {
            band->measureBelow(detectors[b], *params[b], n);
            band->setLane(Section::below, *params[b], n, lanes, b);
            anyBelow = true;
        }
        else
        {
            lanes.clearLane(b);
        }
    }
    if (anyBelow)
    {
        GainFollower::follow(lanes, n, spare);
        for (std::size_t b = 0; b < 3; ++b)
            if (bands[b] != nullptr && bands[b]->belowEnabled)
                bands[b]->belowState = lanes.state[b];
    }

    // The above step goes band by band within each stage, so that the bands' logarithms and
    // exponentials take one call each.
    std::array<float*, 3> levels {};
    std::size_t count = 0;
    for (std::size_t b = 0; b < 3; ++b)
        if (bands[b] != nullptr)
        {
            bands[b]->measureAbove(detectors[b], *params[b], n);
            levels[count++] = bands[b]->ownRows[levelRow];
        }
        else
        {
            lanes.clearLane(b);
        }
    VectorOps::log10Rows(levels.data(), count, n);
    for (std::size_t b = 0; b < 3; ++b)
        if (bands[b] != nullptr)
        {
            bands[b]->aboveGain(bands[b]->ownRows[levelRow], *params[b], bands[b]->ownRows[aboveRow], n);
            bands[b]->setLane(Section::above, *params[b], n, lanes, b);
        }
    GainFollower::follow(lanes, n, spare);
    // Without the below section the follower wrote the exponents already (in the above row).
    std::array<float*, 3> exponentRows {};
    count = 0;
    for (std::size_t b = 0; b < 3; ++b)
        if (bands[b] != nullptr)
        {
            bands[b]->aboveState = lanes.state[b];
            exponentRows[count++] = bands[b]->gainExponents(n);
        }
    VectorOps::expRows(exponentRows.data(), count, n);
    count = 0;
    for (std::size_t b = 0; b < 3; ++b)
        if (bands[b] != nullptr)
            bands[b]->applyGains(audio[b], exponentRows[count++], *params[b], n);
}

void DoubleCompressor::measureBelow(float* const* detector, const DoubleCompressorParameters& p, std::size_t n)
{
    if (! belowEnabled)
        return;
    float* level = ownRows[levelRow];
    PeakAnalyser::linkedPeaks(detector, channelCount(), nullptr, level, n);
    VectorOps::log10(level, level, n);
    belowGain(level, p, ownRows[belowRow], n);
}

// The stages below are inlined into processBands, their only caller, so that a band pays
// no calls of its own for them.
[[gnu::always_inline]] inline void DoubleCompressor::measureAbove(float* const* detector, const DoubleCompressorParameters& p, std::size_t n)
{
    // The detector is read again rather than copied: nothing writes it between the steps.
    float* level = ownRows[levelRow];
    const float* belowFactor = nullptr;
    if (belowEnabled)
    {
        // The above section measures the detector after the below section's gain.
        float* work = scratch[workRow];
        limitBelow(level, p, ownRows[belowRow], work, n);
        VectorOps::exp(work, work, n);
        belowFactor = work;
    }
    PeakAnalyser::linkedPeaks(detector, channelCount(), belowFactor, level, n);
}

[[gnu::always_inline]] inline float* DoubleCompressor::gainExponents(std::size_t n)
{
    if (! belowEnabled)
        return ownRows[aboveRow];
    // The level row is free again once the above targets are taken.
    exponents(ownRows[belowRow], ownRows[aboveRow], ownRows[levelRow], n);
    return ownRows[levelRow];
}

[[gnu::always_inline]] inline void DoubleCompressor::applyGains(float* const* audio, const float* factors,
                                                               const DoubleCompressorParameters& p, std::size_t n)
{
    // The gain comes from the undelayed detector, so it leads the delayed audio.
    delay.processWithGain(audio, channelCount(), factors, n, p.lookAheadSamples);
}

[[gnu::always_inline]] inline void DoubleCompressor::setLane(Section section, const DoubleCompressorParameters& p, std::size_t n,
                               GainFollowerLanes& lanes, std::size_t k)
{
    const bool below = section == Section::below;
    const ParameterInput& attack = below ? p.belowAttack : p.attack;
    const ParameterInput& release = below ? p.belowRelease : p.release;
    const ParameterInput& ratio = below ? p.belowRatio : p.aboveRatio;
    const auto fs = static_cast<float>(sampleRate);

    lanes.gain[k] = ownRows[below ? belowRow : aboveRow];
    lanes.state[k] = below ? belowState : aboveState;
    lanes.snapThreshold[k] = snapThreshold;
    // Above: more reduction (a rising difference) releases. Below: a rising gain attacks.
    lanes.releaseWhenRising[k] = below ? 0u : 0xffffffffu;
    // Without the below section the above gains go straight on to become exponents
    // (the same product the exponents pass takes).
    lanes.outputScale[k] = below || belowEnabled ? 1.0f : kDecibelToNeper;
    if (steady(attack) && steady(release))
    {
        // Converted again only when a time or the rate changes (compared bit for bit, so a
        // NaN time is converted every call, as before).
        KeptFractions& kept = keptFractions[below ? 0 : 1];
        const float attackMs = steadyValue(attack);
        const float releaseMs = steadyValue(release);
        if (! kept.valid || std::bit_cast<std::uint32_t>(attackMs) != std::bit_cast<std::uint32_t>(kept.attackMs)
            || std::bit_cast<std::uint32_t>(releaseMs) != std::bit_cast<std::uint32_t>(kept.releaseMs)
            || std::bit_cast<std::uint32_t>(fs) != std::bit_cast<std::uint32_t>(kept.rate))
        {
            kept = { attackMs, releaseMs, fs, GainFollower::fraction(attackMs, fs),
                     GainFollower::fraction(releaseMs, fs), true };
        }
        lanes.attack[k] = kept.attack;
        lanes.release[k] = kept.release;
        lanes.attackRow[k] = nullptr;
        lanes.releaseRow[k] = nullptr;
    }
    else
    {
        GainFollower::fractions(attack.rowOr(ownRows[attackRow], n), fs, ownRows[attackRow], n);
        GainFollower::fractions(release.rowOr(ownRows[releaseRow], n), fs, ownRows[releaseRow], n);
        lanes.attack[k] = 0.0f;
        lanes.release[k] = 0.0f;
        lanes.attackRow[k] = ownRows[attackRow];
        lanes.releaseRow[k] = ownRows[releaseRow];
    }
    const bool ratioRow = ratio.perSample && ratio.row != nullptr;
    lanes.ratioRow[k] = ratioRow ? ratio.row : nullptr;
    lanes.ratio[k] = ratioRow ? 1.0f : ratio.value;
}

void DoubleCompressor::delayAudio(float* const* audio, std::size_t numSamples, std::int32_t lookAheadSamples)
{
    for (std::size_t c = 0; c < channelCount(); ++c)
        delay.process(audio[c], numSamples, c, { lookAheadSamples });
}

[[gnu::always_inline]] inline void DoubleCompressor::aboveGain(const float* level, const DoubleCompressorParameters& p, float* gain, std::size_t n)
{
    aboveTargets(level, p.aboveThreshold, p.aboveRatio, p.knee, gain, n);
}

void DoubleCompressor::belowGain(float* level, const DoubleCompressorParameters& p, float* gain, std::size_t n)
{
    belowTargets(level, p.belowThreshold, p.belowRatio, p.knee, fadeTop, fadeBottom, gain, n);
}

void DoubleCompressor::limitBelow(const float* level, const DoubleCompressorParameters& p, float* gain,
                                  float* exponent, std::size_t n)
{
    limitRaised(level, p.belowThreshold, p.knee, gain, exponent, n);
}

/*
 * Shapes a channel in place in three steps. First it adds an offset given in percent. Then it
 * applies the curve selected by type, with a per-sample amount taken from a row or filled from a
 * constant. Finally it can add a sine-based harmonics term and run a one-section high-pass as a DC
 * blocker. Six scratch rows of kMaxRowLength back the intermediate values; rowA is reused by the
 * offset, the curves and the harmonics, each in turn. For softLimiter the amount is a threshold in
 * dB. Peaks below its knee skip all work, helped by a cached level limit that leavesRowsUntouched
 * also uses to let callers skip the block.
 */
#include "engine/dsp/blocks/Waveshaper.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

namespace
{
// Each row indexes one row of work. amountRow holds a constant amount spread out for curve, and
// the others are scratch.
enum WorkRow : std::size_t
{
    amountRow,
    rowA,
    rowB,
    rowC,
    rowD,
    rowE
};

inline float clampUnit(float x) noexcept { return std::min(1.0f, std::max(-1.0f, x)); }
} // namespace

// work has one row per WorkRow entry. dcBlocker is a single high-pass section.
Waveshaper::Waveshaper() : work(6, kMaxRowLength), dcBlocker(biquadHighPass, 1) {}

void Waveshaper::prepare(std::int32_t channelCount, double rate)
{
    ProcessBlock::prepare(channelCount, rate);
    dcBlocker.prepare(channelCount, rate);
}

void Waveshaper::reset() { dcBlocker.reset(); }

void Waveshaper::process(float* data, std::size_t numSamples, std::size_t channel, WaveshaperParameters p)
{
    // Only the first kMaxRowLength samples of a call are touched, which keeps every work row in
    // range.
    const std::size_t n = std::min(numSamples, kMaxRowLength);
    float* x = data;

    // The offset is in percent: 50 adds 0.5. The row is used only when perSample is set and a row
    // is given.
    if (p.offset.perSample && p.offset.row != nullptr)
    {
        VectorOps::multiplyConstant(p.offset.row, 0.01f, work[rowA], n);
        VectorOps::add(x, work[rowA], x, n);
    }
    else if (p.offset.value != 0.0f)
        VectorOps::addConstant(x, 0.01f * p.offset.value, x, n);

    // The early knee test applies only to a constant amount. A row of thresholds reaches
    // softLimit, which runs its own row test.
    const float* a = p.amount.perSample && p.amount.row != nullptr ? p.amount.row : nullptr;
    // A limiter whose knee no sample reaches leaves the samples as they are.
    const bool untouched = type == softLimiter && a == nullptr && belowKnee(x, p.amount.value, n);
    if (! untouched)
    {
        if (a == nullptr)
        {
            VectorOps::fill(work[amountRow], p.amount.value, n);
            a = work[amountRow];
        }
        curve(x, a, n);
    }

    // Harmonics need both rows and are skipped for hardClip. 15.707963 is 5 pi, so with rate 0 the
    // phase is 0.5 pi x.
    if (harmonicsOn && type != hardClip && p.harmonicsLevel.row != nullptr && p.harmonicsRate.row != nullptr)
    {
        // x += 0.3 level sin(5 pi x (5 rate + 0.1))
        float* s = work[rowA];
        for (std::size_t i = 0; i < n; ++i)
            s[i] = 15.707963f * x[i] * (5.0f * p.harmonicsRate.row[i] + 0.1f);
        VectorOps::sin(s, s, n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] += 0.3f * p.harmonicsLevel.row[i] * s[i];
    }

    // The DC blocker gets constant inputs of 20 Hz and -3 dB.
    if (dcBlockOn)
        dcBlocker.process(x, n, channel, { { 20.0f, nullptr, false }, { -3.0f, nullptr, false }, {} });
}

bool Waveshaper::leavesRowsUntouched(float* const* rows, std::size_t count, std::size_t n, float thresholdDb) noexcept
{
    // Reports true only when process would leave every row as it is. That requires softLimiter
    // with harmonics and the DC blocker off, and every row's peak below the knee of the constant
    // threshold. Empty input counts as untouched.
    if (type != softLimiter || harmonicsOn || dcBlockOn)
        return false;
    const std::size_t length = std::min(n, kMaxRowLength);
    if (length == 0 || count == 0)
        return true;
    if (! validKnee(thresholdDb))
        return false;
    // A stereo pair in one scan.
    std::size_t c = 0;
    // Rows are scanned in pairs, and an odd last row is scanned alone.
    for (; c + 2 <= count; c += 2)
        if (! peakBelowKnee(VectorOps::peakMagnitude(rows[c], rows[c + 1], length)))
            return false;
    return c == count || peakBelowKnee(VectorOps::peakMagnitude(rows[c], length));
}

void Waveshaper::curve(float* x, const float* a, std::size_t n)
{
    float* A = work[rowA];
    float* B = work[rowB];
    float* C = work[rowC];
    switch (type)
    {
        case hardClip:
            for (std::size_t i = 0; i < n; ++i)
                x[i] = clampUnit(x[i]);
            break;
        case cubicSoftClip:
            // 1.5 (c - c^3 / 3) maps plus or minus 1 to plus or minus 1: 1.5 (1 - 1/3) = 1.
            for (std::size_t i = 0; i < n; ++i)
            {
                const float c = clampUnit(x[i]);
                x[i] = 1.5f * (c - c * c * c / 3.0f);
            }
            break;
        case tanhDrive: // tanh(k x) / tanh(k), k = 10 a + 0.5
            for (std::size_t i = 0; i < n; ++i)
            {
                const float k = 10.0f * a[i] + 0.5f;
                A[i] = k * x[i];
                B[i] = k;
            }
            VectorOps::tanh(A, A, n);
            // Dividing by tanh(k) maps x = 1 to exactly 1 for any amount.
            VectorOps::tanh(B, B, n);
            VectorOps::divide(A, B, x, n);
            break;
        case exponentialClip: // (1 - e^(-k max(x, 0))) + (e^(k min(x, 0)) - 1)
            // The two terms cover opposite signs: each is 0 on the other side, so x = 0 gives 0.
            for (std::size_t i = 0; i < n; ++i)
            {
                const float k = 10.0f * a[i] + 0.5f;
                A[i] = -k * std::max(x[i], 0.0f);
                B[i] = k * std::min(x[i], 0.0f);
            }
            VectorOps::exp(A, A, n);
            VectorOps::exp(B, B, n);
            for (std::size_t i = 0; i < n; ++i)
                x[i] = (1.0f - A[i]) + (B[i] - 1.0f);
            break;
        case sine:
            // Scaling by pi/2 maps plus or minus 1 to plus or minus 1.
            VectorOps::multiplyConstant(x, 1.5707964f, x, n);
            VectorOps::sin(x, x, n);
            break;
        case chebyshev2:
            // These are Chebyshev polynomials T2 to T5, clamped. For example, T2 maps 0 to -1.
            for (std::size_t i = 0; i < n; ++i)
                x[i] = clampUnit(2.0f * x[i] * x[i] - 1.0f);
            break;
        case chebyshev3:
            for (std::size_t i = 0; i < n; ++i)
                x[i] = clampUnit(4.0f * x[i] * x[i] * x[i] - 3.0f * x[i]);
            break;
        case chebyshev4:
            for (std::size_t i = 0; i < n; ++i)
            {
                const float x2 = x[i] * x[i];
                x[i] = clampUnit(8.0f * x2 * x2 - 8.0f * x2 + 1.0f);
            }
            break;
        case chebyshev5:
            for (std::size_t i = 0; i < n; ++i)
            {
                const float v = x[i];
                const float v2 = v * v;
                x[i] = clampUnit(16.0f * v2 * v2 * v - 20.0f * v2 * v + 5.0f * v);
            }
            break;
        case asymmetric: // x (1 - W) / (1 + W - 2 W |x|), W = +-0.98 a
        {
            // With every amount at zero W is 0 and the curve is the identity, so the pass is
            // skipped.
            if (VectorOps::maximumOf(a, n) == 0.0f && VectorOps::minimumOf(a, n) == 0.0f)
                break;
            const float sign = negativeAsymmetry ? 0.98f : -0.98f;
            // x = plus or minus 1 maps to itself for any W. For example, W = 0.49 gives 0.51 /
            // 0.51 at x = 1.
            for (std::size_t i = 0; i < n; ++i)
            {
                const float W = sign * a[i];
                x[i] = x[i] * (1.0f - W) / (1.0f + W - 2.0f * W * std::fabs(x[i]));
            }
            break;
        }
        case powerCurve: // sign(x) |x|^(1 - 0.75 a), sign(0) = 0
            for (std::size_t i = 0; i < n; ++i)
            {
                A[i] = std::fabs(x[i]);
                // For example, a = 1 gives an exponent of 0.25, so 0.0625 becomes 0.5.
                B[i] = 1.0f - 0.75f * a[i];
            }
            VectorOps::power(A, B, A, n);
            for (std::size_t i = 0; i < n; ++i)
            {
                // Tested so that 0 stays 0 even where the exponent is not positive (0^-e = inf).
                const float magnitude = A[i];
                x[i] = x[i] > 0.0f ? magnitude : (x[i] < 0.0f ? -magnitude : x[i]);
            }
            break;
        case tube: // A C + E
        {
            float* D = work[rowD];
            float* E = work[rowE];
            for (std::size_t i = 0; i < n; ++i)
            {
                // The E bump is nonzero only for 0 < x < 1/3, and is 0 at both ends because cos(2
                // pi) = 1. colour leans the curve through atan(2x + 1), normalised by atan(2).
                const float k = 6.0f * a[i] + 1.0f;
                A[i] = k * x[i];
                B[i] = k;
                C[i] = 2.0f * x[i] + 1.0f;
                D[i] = 6.0f * 3.14159265f * std::min(std::max(x[i], 0.0f), 1.0f / 3.0f);
            }
            VectorOps::atan(A, A, n);
            VectorOps::atan(B, B, n);
            VectorOps::atan(C, C, n);
            VectorOps::cos(D, D, n);
            const float atan2 = std::atan(2.0f);
            for (std::size_t i = 0; i < n; ++i)
            {
                const float shaped = A[i] / (B[i] * (1.0f + 0.1f * a[i]));
                const float colour = 1.0f - 0.15f * a[i] * (1.0f + C[i] / atan2);
                E[i] = 0.26f * a[i] * (1.0f - D[i]);
                x[i] = shaped * colour + E[i];
            }
            break;
        }
        case softLimiter:
            softLimit(x, a, n);
            break;
        default:
            break;
    }
}

void Waveshaper::softLimit(float* x, const float* thresholdDb, std::size_t n)
{
    float* L = work[rowB];
    float* G = work[rowC];
    // The row test is repeated because curve can be reached with a threshold row.
    if (belowKnee(x, thresholdDb, n)) // as when no sample gets a gain below
        return;
    VectorOps::abs(x, L, n);
    // Flooring and capping the levels keep log10 finite for zeros and for infinities.
    VectorOps::thresholdBelow(L, kLevelFloor, L, n);
    VectorOps::thresholdAbove(L, kLargestFloat, L, n);
    VectorOps::log10(L, L, n);
    VectorOps::multiplyConstant(L, 20.0f, L, n);

    bool anyGain = false;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Samples where T - level does not count as positive get -level dB, which holds them at 0
        // dB. Samples above -T get the quadratic knee, and everything lower gets 0 dB. For
        // example, with T = 6, level 0 gives -36/24 = -1.5 dB, and level 6 gives -6 dB on both
        // formulas, so the curve is continuous.
        const float T = thresholdDb[i];
        const float level = L[i];
        const bool above = ! countsAsPositive(T - level);
        const bool knee = level > -T && ! above;
        const float e = level + T;
        const float g = above ? -level : (knee ? -(e * e) / (4.0f * T) : 0.0f);
        G[i] = g;
        anyGain = anyGain || g != 0.0f;
    }
    if (! anyGain) // nothing above the knee's start: the samples pass untouched
        return;
    // Converting to nepers lets exp give the linear factor directly.
    VectorOps::multiplyConstant(G, kDecibelToNeper, G, n);
    VectorOps::exp(G, G, n);
    VectorOps::multiply(x, G, x, n);
}

bool Waveshaper::belowKnee(const float* x, const float* thresholdDb, std::size_t n) noexcept
{
    if (n == 0)
        return true;
    const float lowest = VectorOps::minimumOf(thresholdDb, n);
    const float highest = VectorOps::maximumOf(thresholdDb, n);
    // Every threshold must lie in (0, 1e6); NaN fails. The highest T starts its knee lowest, at
    // -highest dB, so a peak below that is below every sample's knee.
    if (! (lowest > 0.0f) || ! (highest < 1.0e6f))
        return false;
    const float peak = VectorOps::peakMagnitude(x, n);
    // A NaN peak never counts as below the knee.
    if (peak != peak)
        return false;
    // The knee starts at -T dB; a margin covers the rounding of the row's logarithm.
    const double peakDb = 20.0 * std::log10(std::max(static_cast<double>(peak), static_cast<double>(kLevelFloor)));
    return peakDb < -static_cast<double>(highest) - 0.01;
}

bool Waveshaper::belowKnee(const float* x, float thresholdDb, std::size_t n) noexcept
{
    if (n == 0)
        return true;
    // Uses the level limit that validKnee caches, so no logarithm is taken per call.
    return validKnee(thresholdDb) && peakBelowKnee(VectorOps::peakMagnitude(x, n));
}

bool Waveshaper::validKnee(float thresholdDb) noexcept
{
    // The same range rule as the row test. Zero, negative, huge or NaN thresholds always process.
    if (! (thresholdDb > 0.0f) || ! (thresholdDb < 1.0e6f))
        return false;
    if (thresholdDb != kneeThresholdDb)
    {
        // The row form's test, peak dB < -T - 0.01, taken back to a full-scale level.
        kneePeakLimit = std::pow(10.0, (-static_cast<double>(thresholdDb) - 0.01) / 20.0);
        kneeThresholdDb = thresholdDb;
    }
    return true;
}

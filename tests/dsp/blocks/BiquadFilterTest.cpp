/*
 * Checks biquad design and processing. Designed coefficients are compared with the closed-form
 * analogue magnitudes, and the filter's impulse response with those coefficients. The
 * multi-section cascade is compared with running sections one after another through the scalar
 * loop. Further tests cover clean-up of section memory in the cascade and in the stereo split
 * lanes, and the filter's behaviour across coefficient changes, split calls, reset, channel bounds
 * and non-finite input. The references copy coefficients into BiquadState taps in the order b0,
 * b1, b2, 1, a1, a2, so each comparison goes through the same scalar recursion.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/dsp/blocks/BiquadCascade.h"
#include "engine/dsp/blocks/BiquadCoefficients.h"
#include "engine/dsp/blocks/BiquadFilter.h"
#include "tests/dsp/blocks/SignalTestHelpers.h"

using namespace signaltest;

namespace
{
// The same rate drives the design, the prewarp in the analytic curve and the DFT of the impulse
// response.
constexpr double kRate = 48000.0;

// Magnitude of the analogue prototype that the bilinear design maps, at f (prewarped).
double analyticMagnitude(int type, double f0, double resonanceDb, double gainDb, double f)
{
    // The prewarped frequency ratio: it is exactly 1 at f = f0, which places the corner of every
    // shape there.
    const double w = std::tan(pi * f / kRate) / std::tan(pi * f0 / kRate);
    // Resonance in dB sets Q: 0 dB gives Q = 1, and -3.0103 dB gives about 0.7071, the Butterworth
    // value.
    const double Q = std::pow(10.0, resonanceDb / 20.0);
    // Only the peak takes its boost from the gain argument; shelves take it from resonance, which
    // is why the design test expects shelves to ignore gain.
    const double shelfOrPeak = type == biquadPeak ? gainDb : resonanceDb;
    const double V = std::pow(10.0, std::fabs(shelfOrPeak) / 20.0);
    // A cut uses the reciprocal of the boost formula, with V taken from the magnitude of the dB
    // value.
    const bool boost = shelfOrPeak >= 0.0;
    const double re = 1.0 - w * w;
    // Magnitude of the second-order denominator 1 - w² + j·w/Q. At the corner the real part is
    // zero, so the low pass gives Q: 6 dB of resonance gives 6 dB there.
    const double poles = std::sqrt(re * re + (w / Q) * (w / Q));
    // Denominator of a Butterworth section (Q = 1/√2), shared by both shelves.
    const double butter = std::sqrt(re * re + 2.0 * w * w);
    switch (type)
    {
        case biquadLowPass: return 1.0 / poles;
        case biquadHighPass: return w * w / poles;
        case biquadBandPass: return (w / Q) / poles;
        case biquadNotch: return std::fabs(re) / poles;
        case biquadPeak:
        {
            const double zeros = std::sqrt(re * re + (V * w / Q) * (V * w / Q));
            return boost ? zeros / poles : poles / zeros;
        }
        case biquadLowShelf:
        {
            const double shelf = std::sqrt((V - w * w) * (V - w * w) + 2.0 * V * w * w);
            return boost ? shelf / butter : butter / shelf;
        }
        case biquadHighShelf:
        {
            const double shelf = std::sqrt((1.0 - V * w * w) * (1.0 - V * w * w) + 2.0 * V * w * w);
            return boost ? shelf / butter : butter / shelf;
        }
        // Any other type, including the all-pass, is unit magnitude.
        default: return 1.0;
    }
}

std::complex<double> transfer(const BiquadCoefficients& c, double f)
{
    // Evaluates H(z) at z⁻¹ = e^(-jω), with a0 normalised to 1.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * f / kRate);
    const std::complex<double> z2 = z1 * z1;
    return (double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) / (1.0 + double(c.a1) * z1 + double(c.a2) * z2);
}

BiquadFilterParameters constantInputs(float frequency, float resonance, float gain)
{
    // The arguments are frequency, resonance and gain, in that order.
    return { constant(frequency), constant(resonance), constant(gain) };
}

// Runs a reference: sections one after another through the plain scalar loop.
void referenceSeries(std::vector<BiquadState>& sections, float* data, std::size_t n)
{
    // Each section filters the whole block before the next one starts.
    for (auto& s : sections)
        ScalarVectorOps::biquad(s, data, n);
}
} // namespace

TEST(BiquadDesign, EveryShapeMatchesItsAnalyticResponseAndTheFilterAgrees)
{
    struct Case
    {
        int type;
        float f0, resonance, gain;
        double f;
        double closedFormDb; // NaN where only the analytic curve is compared
    };
    // NaN marks cases with no closed-form value to check.
    const double none = std::nan("");
    const Case cases[] = {
        { biquadLowPass, 1000, -3.0103f, 0, 1000, -3.0103 }, // Butterworth corner
        { biquadLowPass, 1000, -3.0103f, 0, 250, none },
        { biquadLowPass, 1000, 6.0f, 0, 1000, 6.0 },          // Q of 6 dB at the corner
        { biquadHighPass, 1000, -3.0103f, 0, 1000, -3.0103 },
        { biquadHighPass, 1000, -3.0103f, 0, 300, none },
        { biquadBandPass, 2000, 6.0f, 0, 2000, 0.0 },
        { biquadBandPass, 2000, 6.0f, 0, 5000, none },
        { biquadNotch, 1000, 0.0f, 0, 700, none },
        { biquadPeak, 1000, 0.0f, 6.0f, 1000, 6.0 },
        { biquadPeak, 1000, 0.0f, -6.0f, 1000, -6.0 },
        { biquadPeak, 1000, 0.0f, -6.0f, 3000, none },
        { biquadLowShelf, 300, 6.0f, 0, 300, 3.9629 },       // corner: sqrt((V^2 + 1) / 2), V = 10^(6/20)
        { biquadLowShelf, 300, -9.0f, 0, 30, none },
        { biquadHighShelf, 3000, 6.0f, 0, 3000, 3.9629 },
        { biquadHighShelf, 3000, -9.0f, 0, 15000, none },
        { biquadAllPass, 1000, -3.0f, 0, 2500, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.f << " Hz");
        BiquadCoefficients coefficients;
        coefficients.sampleRate = static_cast<float>(kRate);
        computeBiquadCoefficients(coefficients, c.f0, c.resonance, c.gain, c.type);
        const double designedDb = toDb(std::abs(transfer(coefficients, c.f)));
        // Design and analytic prototype must agree within 0.01 dB at the test frequency.
        EXPECT_NEAR(designedDb, toDb(analyticMagnitude(c.type, c.f0, c.resonance, c.gain, c.f)), 0.01);
        if (! std::isnan(c.closedFormDb))
        {
            EXPECT_NEAR(designedDb, c.closedFormDb, 0.01);
        }

        // The filter's impulse response has the designed response.
        BiquadFilter filter(c.type, 1);
        filter.prepare(1, kRate);
        // One second of impulse; the sum below is cut off at this length, so it matches only for
        // responses that have died away by then.
        std::vector<float> h(48000, 0.0f);
        h[0] = 1.0f;
        filter.process(h.data(), h.size(), 0, constantInputs(c.f0, c.resonance, c.gain));
        std::complex<double> response;
        for (std::size_t i = 0; i < h.size(); ++i)
            response += double(h[i]) * std::polar(1.0, -2.0 * pi * c.f * double(i) / kRate);
        EXPECT_NEAR(toDb(std::abs(response)), designedDb, 0.01);
    }
}

TEST(BiquadDesign, IdentitySectionsAndIgnoredInputs)
{
    BiquadCoefficients peak, shelf, shelfWithGain;
    for (auto* c : { &peak, &shelf, &shelfWithGain })
        c->sampleRate = 48000.0f;
    // Gain 0 dB on a peak and resonance 0 dB on a shelf both give V = 1, so zeros and poles
    // coincide: b0 ≈ 1, and b1, b2 equal a1, a2.
    computeBiquadCoefficients(peak, 1000, 3.0f, 0.0f, biquadPeak);
    computeBiquadCoefficients(shelf, 1000, 0.0f, 0.0f, biquadLowShelf);
    computeBiquadCoefficients(shelfWithGain, 1000, 0.0f, 12.0f, biquadLowShelf); // shelves ignore gain
    for (const auto& c : { peak, shelf, shelfWithGain })
    {
        EXPECT_NEAR(c.b0, 1.0f, 1e-6f);
        EXPECT_EQ(c.b1, c.a1);
        EXPECT_EQ(c.b2, c.a2);
    }
    EXPECT_EQ(shelf.b0, shelfWithGain.b0);

    // Unknown types leave the previous design in place.
    BiquadCoefficients kept = peak;
    // 8 and -1 lie outside the type values 0 to 7 used elsewhere in these tests.
    computeBiquadCoefficients(kept, 200, 9.0f, 9.0f, 8);
    computeBiquadCoefficients(kept, 200, 9.0f, 9.0f, -1);
    EXPECT_EQ(kept.b0, peak.b0);
    EXPECT_EQ(kept.a2, peak.a2);

    // Identity sections pass audio unchanged.
    BiquadFilter filter(biquadPeak, 4);
    filter.prepare(2, 48000.0);
    const auto x = noise(4096);
    auto y = x;
    filter.process(y.data(), y.size(), 1, constantInputs(1000, 3.0f, 0.0f));
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6f) << i;
}

TEST(BiquadCascade, SeriesInLanesEqualsSectionsOneAfterAnother)
{
    BiquadCoefficients c;
    c.sampleRate = 48000.0f;
    const auto x = noise(2 * 4096, 7);
    // Section counts both on and off multiples of 4 and 8, and lengths from 1 up to 4096.
    for (std::size_t count : { 2, 3, 4, 5, 8, 9, 16, 17 })
        for (std::size_t n : { 1, 3, 7, 8, 64, 4096 })
        {
            std::vector<BiquadState> lanes(count), reference(count);
            for (std::size_t k = 0; k < count; ++k)
            {
                // Shapes cycle through types 0 to 7, with frequencies rising by 400 Hz and
                // resonance from -3 dB upward.
                computeBiquadCoefficients(c, 300.0f + 400.0f * float(k), float(k) - 3.0f, 4.0f, int(k % 8));
                const float taps[6] = { c.b0, c.b1, c.b2, 1.0f, c.a1, c.a2 };
                for (auto* s : { &lanes[k], &reference[k] })
                {
                    std::copy(taps, taps + 6, s->taps);
                    // Non-zero starting memory, so the cascade must read the stored state rather
                    // than start from zero.
                    s->delay[0] = 0.01f * float(k);
                    s->delay[1] = -0.02f * float(k);
                }
            }
            // Two calls: the state carries over exactly.
            auto y = x;
            auto expected = x;
            // Two calls on adjacent halves, so memory written by the first must feed the second.
            BiquadCascade::processSeries(lanes.data(), count, y.data(), n);
            BiquadCascade::processSeries(lanes.data(), count, y.data() + n, n);
            referenceSeries(reference, expected.data(), n);
            referenceSeries(reference, expected.data() + n, n);
            for (std::size_t i = 0; i < 2 * n; ++i)
                ASSERT_NEAR(y[i], expected[i], 1e-5f * (1.0f + std::fabs(expected[i])))
                    << count << " sections, n " << n << ", sample " << i;
            // The final memory of every section must also match, not just the output.
            for (std::size_t k = 0; k < count; ++k)
            {
                ASSERT_NEAR(lanes[k].delay[0], reference[k].delay[0], 1e-5f);
                ASSERT_NEAR(lanes[k].delay[1], reference[k].delay[1], 1e-5f);
            }
        }
}

TEST(BiquadCascade, SanitiseClearsBadMemoryAndFlushesNegligibleMemory)
{
    // A section whose memory is not finite in either value loses both; a value below 1e-30
    // (about -600 dB) becomes +0; anything else keeps its bits. The crossover's lanes clean
    // their memory alike, in the AVX and the SSE2 pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();
    struct Case
    {
        float in[2], out[2];
    };
    // 9e-31 falls below 1e-30 and flushes while exactly 1e-30 is kept, so the test is strictly
    // below. -0.0 becomes +0, a NaN or infinity in either value clears both, and the largest
    // floats are untouched.
    const Case cases[] = {
        { { 0.5f, -0.25f }, { 0.5f, -0.25f } },
        { { 1.0e-30f, -1.0e-30f }, { 1.0e-30f, -1.0e-30f } },
        { { 9.0e-31f, 0.5f }, { 0.0f, 0.5f } },
        { { -1.0e-35f, 1.0e-40f }, { 0.0f, 0.0f } }, // the second is subnormal
        { { -0.0f, 1.0f }, { 0.0f, 1.0f } },
        { { nan, 0.5f }, { 0.0f, 0.0f } },
        { { 0.5f, -inf }, { 0.0f, 0.0f } },
        { { largest, -largest }, { largest, -largest } },
    };
    constexpr std::size_t caseCount = std::size(cases);
    // Comparing bit patterns tells -0 from +0, which float equality would not.
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };

    std::vector<BiquadState> sections(caseCount);
    for (std::size_t i = 0; i < caseCount; ++i)
        std::copy_n(cases[i].in, 2, sections[i].delay);
    BiquadCascade::sanitise(sections.data(), caseCount);
    for (std::size_t i = 0; i < caseCount; ++i)
        for (std::size_t j = 0; j < 2; ++j)
            EXPECT_EQ(bits(sections[i].delay[j]), bits(cases[i].out[j])) << "case " << i << ", value " << j;

    // Every case in several lanes: path p, channel c, section k holds case (p + 4 c + k) mod 8.
    for (const bool narrow : { false, true })
    {
        // 32 records: two channels of four paths of four sections each, addressed as 16·c + 4·p +
        // k.
        std::vector<BiquadState> records(32);
        // Each case lands at several different path, channel and section positions.
        const auto caseOf = [](std::size_t p, std::size_t c, std::size_t k) { return (p + 4 * c + k) % caseCount; };
        const auto sectionsOf = [&](std::size_t c) {
            BiquadState* s = records.data() + 16 * c;
            return BiquadCascade::SplitSections { s, s + 4, s + 8, s + 12 };
        };
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t p = 0; p < 4; ++p)
                for (std::size_t k = 0; k < 4; ++k)
                    std::copy_n(cases[caseOf(p, c, k)].in, 2, records[16 * c + 4 * p + k].delay);
        StereoSplitLanes lanes;
        // Runs once with the wide pass and once with the narrow one.
        lanes.wide = ! narrow;
        lanes.load(sectionsOf(0), sectionsOf(1));
        const float* noInput[2] = {};
        float* noOutput[2] = {};
        // A zero-length split moves no audio, so the only change is the memory clean-up between
        // load and save.
        lanes.split(noInput, noOutput, noOutput, noOutput, 0); // no samples: only the clean-up
        // Writes the lanes' memory back into the records so it can be compared with the scalar
        // sanitise results.
        lanes.saveMemory(sectionsOf(0), sectionsOf(1));
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t p = 0; p < 4; ++p)
                for (std::size_t k = 0; k < 4; ++k)
                    for (std::size_t j = 0; j < 2; ++j)
                        EXPECT_EQ(bits(records[16 * c + 4 * p + k].delay[j]), bits(cases[caseOf(p, c, k)].out[j]))
                            << (narrow ? "SSE2" : "wide") << ", path " << p << ", channel " << c << ", section "
                            << k << ", value " << j;
    }
}

TEST(BiquadFilter, CoefficientChangeKeepsTheState)
{
    BiquadFilter filter(biquadLowPass, 1);
    filter.prepare(1, kRate);
    const auto x = noise(200, 3);
    auto y = x;
    filter.process(y.data(), 100, 0, constantInputs(1000, -3.0103f, 0));
    filter.process(y.data() + 100, 100, 0, constantInputs(3000, 3.0f, 0));

    BiquadState reference;
    BiquadCoefficients c;
    c.sampleRate = float(kRate);
    auto expected = x;
    // Two 100-sample segments with different designs; the reference swaps only the taps between
    // them.
    for (const auto& [start, f, r] : { std::tuple { 0, 1000.0f, -3.0103f }, std::tuple { 100, 3000.0f, 3.0f } })
    {
        computeBiquadCoefficients(c, f, r, 0, biquadLowPass);
        const float taps[6] = { c.b0, c.b1, c.b2, 1.0f, c.a1, c.a2 };
        std::copy(taps, taps + 6, reference.taps); // delay line untouched
        ScalarVectorOps::biquad(reference, expected.data() + start, 100);
    }
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], expected[i], 1e-6f) << i;
}

TEST(BiquadFilter, SplitRowsGiveTheSameOutput)
{
    // Per-sample frequency and resonance: designs every 64 samples, so splits at multiples
    // of 64 match; constant inputs match for any split.
    std::vector<float> frequency(4096), resonance(4096, -3.0f);
    for (std::size_t i = 0; i < frequency.size(); ++i)
        frequency[i] = 200.0f + float(i);
    // Gain is left default-constructed because the low pass does not use it.
    const BiquadFilterParameters sweeping { { 0, frequency.data(), true }, { 0, resonance.data(), true }, {} };
    const auto x = noise(4096, 5);

    struct Case
    {
        bool sweep;
        std::vector<std::size_t> sizes;
    };
    // Sweep sizes are multiples of 64 (64 + 640 + 1024 + 2368 = 4096); constant sizes are
    // arbitrary (1 + 99 + 1000 + 2996 = 4096).
    const Case cases[] = { { true, { 64, 640, 1024, 2368 } }, { false, { 1, 99, 1000, 2996 } } };
    for (const auto& c : cases)
    {
        BiquadFilter whole(biquadLowPass, 4), split(biquadLowPass, 4);
        whole.prepare(1, kRate);
        split.prepare(1, kRate);
        auto expected = x;
        auto y = x;
        // Offsets the rows by start so each call reads the parameters for its own samples.
        const auto params = [&](std::size_t start) {
            if (! c.sweep)
                return constantInputs(900, 1.0f, 0);
            return BiquadFilterParameters { { 0, frequency.data() + start, true }, { 0, resonance.data() + start, true }, {} };
        };
        whole.process(expected.data(), 4096, 0, c.sweep ? sweeping : params(0));
        std::size_t start = 0;
        for (std::size_t n : c.sizes)
        {
            split.process(y.data() + start, n, 0, params(start));
            start += n;
        }
        // Confirms the sizes cover the whole signal.
        ASSERT_EQ(start, 4096u);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], expected[i], 1e-6f) << i;
    }
}

TEST(BiquadFilter, ResetKeepsMemoryAndBadChannelsThrow)
{
    BiquadFilter a(biquadHighPass, 2), b(biquadHighPass, 2);
    a.prepare(2, kRate);
    b.prepare(2, kRate);
    auto x = noise(512, 9);
    auto y = x;
    a.process(x.data(), 256, 1, constantInputs(500, 0, 0));
    b.process(y.data(), 256, 1, constantInputs(500, 0, 0));
    // Reset between two halves must leave b's output identical to a's, which never reset.
    b.reset();
    a.process(x.data() + 256, 256, 1, constantInputs(500, 0, 0));
    b.process(y.data() + 256, 256, 1, constantInputs(500, 0, 0));
    EXPECT_EQ(x, y);

    // Channel 2 is out of range for a filter prepared with two channels.
    EXPECT_THROW(a.process(x.data(), 16, 2, constantInputs(500, 0, 0)), std::out_of_range);
    BiquadFilter unprepared(biquadLowPass, 1);
    // A filter that was never prepared throws for any channel.
    EXPECT_THROW(unprepared.process(x.data(), 16, 0, constantInputs(500, 0, 0)), std::out_of_range);
}

TEST(BiquadFilter, RecoversFromANonFiniteSampleWithinOneBlock)
{
    for (std::int32_t stages : { 1, 4 })
    {
        BiquadFilter filter(biquadLowPass, stages);
        filter.prepare(1, kRate);
        auto x = noise(512, 11);
        // One NaN is injected into the first block.
        x[100] = std::nanf("");
        filter.process(x.data(), 512, 0, constantInputs(1000, 0, 0));
        auto y = noise(512, 12);
        filter.process(y.data(), 512, 0, constantInputs(1000, 0, 0));
        // The whole of the next block must be finite, with one stage and with four.
        EXPECT_TRUE(allFinite(y.data(), y.size())) << stages;
    }
}

/*
 * Checks the multiband compressor kernel by driving KernelTestProcessor instances with generated
 * signals and measuring what comes out. Each fixture test builds a processor through make, which
 * applies parameter switches, prepares it and lets it settle, then pushes audio through render or
 * run in host-sized blocks. The measurements (Goertzel amplitude of one tone, peak of a tail, dB
 * conversion) are compared with reference curves computed here, apart from the kernel: aboveGain
 * for the static gain and effectiveTime for the factor-shifted times. Many tests build two
 * processors that differ in a single setting and compare their outputs sample by sample, several
 * of them bit for bit.
 */
#include "engine/parameters/MultibandCompressorParameterList.h"
#include "tests/support/KernelTestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Index = MultibandCompressorParameterIndex;
constexpr double kPi = 3.14159265358979323846;

// Starts at phase zero on sample 0, so two calls with the same arguments give identical vectors.
std::vector<float> sine(double frequency, double amplitude, double rate, int length)
{
    std::vector<float> out(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * i / rate));
    return out;
}

// Seeded generator: the same seed always yields the same sequence, which lets two processors
// receive exactly the same input; values are uniform in [-amplitude, amplitude).
std::vector<float> noise(int length, float amplitude, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> out(static_cast<std::size_t>(length));
    for (float& x : out)
        x = uniform(generator);
    return out;
}

// Element-wise sum that takes its length from a; b must be at least that long. Used to mix tones
// of equal length, as in the three-tone input of the mute and solo test.
std::vector<float> operator+(std::vector<float> a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

// Amplitude of one frequency over the last `count` samples (Goertzel).
double amplitudeAt(const std::vector<float>& x, double frequency, double rate, int count)
{
    const double w = 2.0 * kPi * frequency / rate;
    double re = 0.0, im = 0.0;
    // Only the last count samples enter the sum, which leaves out the start, where filters and
    // envelopes are still settling; count must not exceed x.size().
    const std::size_t first = x.size() - static_cast<std::size_t>(count);
    for (std::size_t i = first; i < x.size(); ++i)
    {
        // The phase comes from the absolute index; that turns re and im together but leaves their
        // magnitude unchanged.
        re += x[i] * std::cos(w * static_cast<double>(i));
        im += x[i] * std::sin(w * static_cast<double>(i));
    }
    // Over a whole number of periods a sine of amplitude A sums to a magnitude of A·count/2, so
    // doubling and dividing by count gives A back. The tests use 9600 samples at 48 kHz, which
    // hold exactly 20, 50, 200, 500 and 1600 periods of 100, 250, 1000, 2500 and 8000 Hz.
    return 2.0 * std::sqrt(re * re + im * im) / count;
}

double peakOfTail(const std::vector<float>& x, int count)
{
    double peak = 0.0;
    // Largest absolute value among the last count samples; count must not exceed x.size().
    for (std::size_t i = x.size() - static_cast<std::size_t>(count); i < x.size(); ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
    return peak;
}

// Amplitude ratio to decibels; a ratio of 0 gives minus infinity, which still passes the checks
// below -60 dB.
double toDb(double x) { return 20.0 * std::log10(x); }

// The static curve of the above section.
double aboveGain(double level, double threshold, double ratio, double knee)
{
    // Above threshold plus knee the output level is threshold + (level - threshold) / ratio, and
    // the gain is that minus the level. Example: level -10, threshold -20, ratio 4, knee 6 gives
    // -20 + 10/4 + 10 = -7.5 dB.
    if (level >= threshold + knee)
        return threshold + (level - threshold) / ratio - level;
    // Quadratic knee over threshold ± knee: it is zero at the lower edge and meets the straight
    // segment at the upper edge. Example: level -20 at threshold -20, ratio 4, knee 6 gives (0.25
    // - 1) · 36 / 24 = -1.125 dB.
    if (level > threshold - knee)
        return (1.0 / ratio - 1.0) * (level - threshold + knee) * (level - threshold + knee) / (4.0 * knee);
    // At or below threshold minus knee this section applies no gain.
    return 0.0;
}

// Effective time after a factor moved its position on the cubic curve.
double effectiveTime(double ms, double factorPercent, double lo, double hi)
{
    // Times lie on a cubic curve between lo and hi: the cube root gives the normalised position,
    // the factor in percent moves it, the clamp keeps it on the curve, and cubing maps it back.
    // Example: attack 1 ms with lo 0.1 and hi 50 and a factor of 100 is pushed past 1, clamped,
    // and comes out at 50 ms; a factor of -100 gives 0.1 ms.
    const double x = std::clamp(std::cbrt((ms - lo) / (hi - lo)) + factorPercent / 100.0, 0.0, 1.0);
    return lo + (hi - lo) * x * x * x;
}

// One parameter assignment, an index and the plain value handed to set; lists of them describe a
// processor's settings or a sequence of changes.
struct Switch
{
    int index;
    float value;
};

// Fixture without state of its own; it only bundles the helpers that build processors and run
// audio through them.
class KernelTest : public ::testing::Test
{
protected:
    // A fresh processor prepared at `rate`, with `settings` applied and settled.
    std::unique_ptr<KernelTestProcessor> make(double rate, const std::vector<Switch>& settings, int block = 512)
    {
        auto p = std::make_unique<KernelTestProcessor>();
        for (const Switch& s : settings)
            p->set(s.index, s.value);
        // The settings go in before prepare, so preparation already sees them; the latency test
        // relies on this for the look-ahead reported right after preparing.
        p->prepare(rate, block);
        p->settle();
        return p;
    }

    // Stereo run of the same signal on both channels; returns the left output.
    std::vector<float> render(KernelTestProcessor& p, const std::vector<float>& in, const std::vector<float>& side = {},
                              int block = 512)
    {
        // Both main channels get copies of the input, and the same side vector feeds both
        // side-chain channels; run processes in place in blocks of `block` samples, and only the
        // left channel is returned.
        std::vector<float> left = in, right = in;
        p.run(left, right, side, side, block);
        return left;
    }

    // Three switches that set the same per-band offset to one value in the low, mid and high band.
    static std::vector<Switch> allBands(int offset, float value)
    {
        return { { Index::lowBandBase + offset, value },
                 { Index::midBandBase + offset, value },
                 { Index::highBandBase + offset, value } };
    }

    static std::vector<Switch> join(std::vector<Switch> a, const std::vector<Switch>& b)
    {
        // Keeps order, so a switch in b that repeats an index of a is applied after it.
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

// Expected reported latency in samples for one sample rate and look-ahead setting.
struct LatencyCase
{
    double rate;
    int lookAhead;
    int samples;
};

TEST_F(KernelTest, LatencyFollowsLookAheadAndRate)
{
    const LatencyCase cases[] = {
        { 44100, 0, 0 }, { 44100, 1, 88 },  { 44100, 2, 220 }, { 48000, 0, 0 },  { 48000, 1, 96 },  { 48000, 2, 239 },
        { 96000, 0, 0 }, { 96000, 1, 192 }, { 96000, 2, 479 }, { 192000, 0, 0 }, { 192000, 1, 384 }, { 192000, 2, 959 },
    };
    for (const LatencyCase& c : cases)
    {
        // Names the rate and look-ahead in any failure from this iteration.
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, look-ahead " << c.lookAhead);
        // Right after preparation the host already has the latency.
        auto p = make(c.rate, { { Index::lookAhead, static_cast<float>(c.lookAhead) } });
        EXPECT_EQ(p->getLatencySamples(), c.samples);
        // The engine's own look-ahead count must equal what the host is told, so the delay the
        // audio gets and the compensation the host applies agree.
        EXPECT_EQ(p->compressorKernel().engine->lookAheadSamples, c.samples);
    }

    // A change while running is reported from the next block on.
    auto p = make(44100, { { Index::lookAhead, 2 } });
    std::vector<float> block(256, 0.0f);
    // One block is processed first, so the change below arrives while running rather than before
    // prepare.
    render(*p, block);
    EXPECT_EQ(p->getLatencySamples(), 220);
    p->set(Index::lookAhead, 0);
    render(*p, block);
    // Checked after the next block, which is where the comment above says a running change becomes
    // visible.
    EXPECT_EQ(p->getLatencySamples(), 0);
    EXPECT_EQ(p->compressorKernel().engine->lookAheadSamples, 0);
}

TEST_F(KernelTest, LookAheadDelaysWetAndDryAlikeEvenWithABandSwitchedOff)
{
    // Dry path audible, one band's compressor off and band gains away from zero, so the check
    // covers paths that leave parts of the wet chain out.
    const std::vector<Switch> shape {
        { Index::dryWet, 40 },                                      // dry path audible
        { Index::midBandBase + Index::compressorStateOffset, 0 },   // compressor off in one band
        { Index::lowBandBase + Index::bandInputOffset, 3 },
        { Index::highBandBase + Index::bandOutputOffset, -4 },
    };
    for (const double rate : { 44100.0, 48000.0 })
    {
        // The look-ahead 1 latencies at these rates, the same counts as in the latency table.
        const int delay = rate == 44100.0 ? 88 : 96;
        // A quarter second of noise at either rate.
        const auto in = noise(static_cast<int>(rate / 4), 0.5f, 7);
        auto direct = make(rate, shape);
        auto delayed = make(rate, join(shape, { { Index::lookAhead, 1 } }));
        const auto a = render(*direct, in);
        const auto b = render(*delayed, in);
        double worst = 0.0;
        // The first delay samples of the delayed output must be near zero, within 1e-5.
        for (int i = 0; i < delay; ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(b[static_cast<std::size_t>(i)])));
        // After them the delayed output must be the direct output shifted by exactly delay
        // samples, so wet and dry paths are delayed by the same amount.
        for (std::size_t i = 0; i + static_cast<std::size_t>(delay) < a.size(); ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(b[i + static_cast<std::size_t>(delay)] - a[i])));
        EXPECT_LT(worst, 1e-5) << rate;
    }
}

TEST_F(KernelTest, DryPathIsTheSameDelayedSignalWhateverTheHostBlock)
{
    // Only the dry path heard, at the longest look-ahead, for long enough that the dry delay
    // line goes back to its beginning many times; with equal gains (the dry sum taken from
    // the wet bands) and with a dry gain of its own (the dry crossover runs).
    const double rate = 48000;
    // One second of noise, 48000 samples, for the delay line to wrap over many times.
    const auto in = noise(static_cast<int>(rate), 0.5f, 11);
    for (const float dryGain : { 0.0f, -6.0f })
    {
        const std::vector<Switch> shape { { Index::dryWet, 0 }, { Index::lookAhead, 2 }, { Index::dryGain, dryGain } };
        auto reference = make(rate, shape, 512);
        // The reference runs in 512-sample blocks; every other block size, from single samples to
        // 4096, must reproduce it bit for bit, since EXPECT_EQ on the vectors compares each float
        // exactly.
        const auto expected = render(*reference, in, {}, 512);
        for (const int block : { 1, 37, 300, 4096 })
        {
            auto p = make(rate, shape, block);
            EXPECT_EQ(render(*p, in, {}, block), expected) << dryGain << " dB, block " << block;
        }
    }
}

TEST_F(KernelTest, CrossoverSumAtTheDefaults)
{
    const double rate = 48000;
    // Expected level of each tone after the three bands are summed at default settings, within
    // 0.02 dB.
    const struct
    {
        double frequency;
        double db;
    } cases[] = { { 1000, 1.39 }, { 250, -1.40 }, { 2500, -1.40 } };
    for (const auto& c : cases)
    {
        auto p = make(rate, {});
        // 24000 samples at amplitude 0.1; the last 9600 are measured, leaving out the start, and
        // dividing by 0.1 gives the gain.
        const auto out = render(*p, sine(c.frequency, 0.1, rate, 24000));
        EXPECT_NEAR(toDb(amplitudeAt(out, c.frequency, rate, 9600) / 0.1), c.db, 0.02) << c.frequency;
    }
}

TEST_F(KernelTest, AtZeroMixInputAndOutputGainsHaveNoEffect)
{
    const auto in = noise(12000, 0.5f, 3);
    // With dryWet at 0 the output must be identical to the bit despite +12 dB in and -20 dB out,
    // so these gains must not reach the dry path.
    auto plain = make(48000, { { Index::dryWet, 0 } });
    auto gained = make(48000, { { Index::dryWet, 0 }, { Index::inputGain, 12 }, { Index::outputGain, -20 } });
    const auto a = render(*plain, in);
    const auto b = render(*gained, in);
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << i;
}

struct CurveCase
{
    double level;      // dB of the band's signal
    double threshold;  // above threshold
    double ratio;
    double knee;
    double expectedDb;  // gain from the static curve
};

TEST_F(KernelTest, DcThroughTheLowBandFollowsTheStaticCurves)
{
    // The expansion case: -6 dB lies above -30 + 4, so the gain is -30 + 24/0.5 + 6 = +24 dB, not
    // bounded by anything.
    const CurveCase cases[] = {
        { -10, -20, 4, 6, -7.5 },    // above the knee
        { -20, -20, 4, 6, -1.125 },  // middle of the knee
        { -30, -20, 4, 6, 0 },       // below the knee
        { -6, -30, 0.5, 4, 24 },     // expansion above the threshold (clamped by nothing)
    };
    const double rate = 48000;
    for (const CurveCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.level << " dB, T " << c.threshold << ", R " << c.ratio);
        // The reference curve is checked against the table first, so a failure in the next check
        // points at the kernel, not at aboveGain.
        EXPECT_NEAR(aboveGain(c.level, c.threshold, c.ratio, c.knee), c.expectedDb, 1e-9);
        auto p = make(rate, { { Index::lowBandBase + Index::aboveThresholdOffset, static_cast<float>(c.threshold) },
                              { Index::lowBandBase + Index::aboveRatioOffset, static_cast<float>(c.ratio) },
                              { Index::knee, static_cast<float>(c.knee) } });
        // Constant input at the case's level, for example about 0.316 for -10 dB; the low band's
        // settings alone shape this DC, as the meter test shows mid and high carry none.
        const float x = static_cast<float>(std::pow(10.0, c.level / 20.0));
        const auto out = render(*p, std::vector<float>(24000, x));
        // After 24000 samples, half a second at 48 kHz, the gain on the last sample is compared
        // with the curve within 0.05 dB.
        EXPECT_NEAR(toDb(out.back() / x), c.expectedDb, 0.05);
    }

    // Below section: downward expansion and upward compression below Tb - K.
    const struct
    {
        double level, belowThreshold, belowRatio, expectedDb;
    } below[] = { { -60, -40, 0.5, -20 }, { -60, -40, 2, 10 }, { -30, -40, 2, 0 } };
    for (const auto& c : below)
    {
        SCOPED_TRACE(testing::Message() << "below " << c.level << " dB, Rb " << c.belowRatio);
        auto p = make(rate, { { Index::lowBandBase + Index::belowThresholdOffset, static_cast<float>(c.belowThreshold) },
                              { Index::lowBandBase + Index::belowRatioOffset, static_cast<float>(c.belowRatio) },
                              { Index::knee, 2 } });
        const float x = static_cast<float>(std::pow(10.0, c.level / 20.0));
        const auto out = render(*p, std::vector<float>(24000, x));
        EXPECT_NEAR(toDb(out.back() / x), c.expectedDb, 0.05);
    }
}

TEST_F(KernelTest, SineThroughTheMidBandFollowsTheStaticCurve)
{
    const double rate = 48000;
    // A fast attack and a slow release hold the gain at its value for the sine's peaks.
    // (Expansion is covered with DC above: there the gain would ride the waveform.)
    const struct
    {
        double amplitude, threshold, ratio;
        float attack, release;
    } cases[] = { { 0.5, -20, 4, 0.1f, 1000 },
                  { 0.5, -20, 16, 0.1f, 1000 },
                  { 0.05, -20, 4, 0.1f, 1000 },
                  { 0.2, -24, 2, 0.1f, 1000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.amplitude << " T " << c.threshold << " R " << c.ratio);
        const std::vector<Switch> times { { Index::midBandBase + Index::attackOffset, c.attack },
                                          { Index::midBandBase + Index::releaseOffset, c.release } };
        // Same attack and release but no threshold or ratio of its own; the peak of its tail gives
        // the level at which the compressed processor's curve is evaluated.
        auto reference = make(rate, times);
        auto compressed = make(rate, join(times, { { Index::midBandBase + Index::aboveThresholdOffset,
                                                     static_cast<float>(c.threshold) },
                                                   { Index::midBandBase + Index::aboveRatioOffset,
                                                     static_cast<float>(c.ratio) } }));
        const auto in = sine(1000, c.amplitude, rate, 48000);
        // Peak of the last 4800 samples in dB; the difference between the two processors' peaks is
        // the gain applied.
        const double level = toDb(peakOfTail(render(*reference, in), 4800));
        const double measured = toDb(peakOfTail(render(*compressed, in), 4800)) - level;
        // The expectation uses a knee of 4 dB while these cases set none, so it holds only as long
        // as the kernel's knee has that value.
        EXPECT_NEAR(measured, aboveGain(level, c.threshold, c.ratio, 4.0), 0.1);
    }
}

TEST_F(KernelTest, LimiterCapsALoudSineAtFullScale)
{
    auto p = make(48000, { { Index::limiterOnOff, 1 } });
    // An amplitude of 2.0 lies 6 dB above full scale.
    const auto out = render(*p, sine(1000, 2.0, 48000, 24000));
    const double peak = peakOfTail(out, 12000);
    // Over the last 12000 samples the peak must stay at most 1 + 1e-5 yet above 0.999, so the
    // limiter holds it at full scale and not far below.
    EXPECT_LE(peak, 1.0 + 1e-5);
    EXPECT_GT(peak, 0.999);
}

TEST_F(KernelTest, ExternalSidechainThatIsSilentAppliesNoGain)
{
    // Settings under which the noise's own level is compressed, as the last check of this test
    // confirms.
    const std::vector<Switch> squash = join(join(allBands(Index::aboveThresholdOffset, -30),
                                                 allBands(Index::aboveRatioOffset, 4)),
                                            allBands(Index::belowRatioOffset, 4));
    const auto in = noise(24000, 0.5f, 11);
    auto uncompressed = make(48000, {});
    auto external = make(48000, join(squash, { { Index::sidechainMode, 2 } }));
    auto internal = make(48000, join(squash, { { Index::sidechainMode, 0 } }));
    const auto reference = render(*uncompressed, in);
    // A zero side vector as long as the input drives the external side-chain.
    const auto silentSide = render(*external, in, std::vector<float>(in.size(), 0.0f));
    const auto own = render(*internal, in);
    double worst = 0.0;
    for (std::size_t i = 0; i < in.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(silentSide[i] - reference[i])));
    // Silence in the side-chain must leave the output within 1e-6 of the uncompressed one, sample
    // by sample.
    EXPECT_LT(worst, 1e-6);
    EXPECT_LT(toDb(peakOfTail(own, 12000) / peakOfTail(reference, 12000)), -3.0);  // the own signal compresses
}

TEST_F(KernelTest, MissingSidechainChannelsAreSilence)
{
    const auto in = noise(24000, 0.5f, 5);
    const std::vector<Switch> settings = join(allBands(Index::aboveThresholdOffset, -30),
                                              { { Index::sidechainMode, 2 }, { Index::midBandBase + Index::aboveRatioOffset, 4 } });
    auto connected = make(48000, settings);
    // Reference: side-chain bus present and fed explicit silence.
    const auto reference = render(*connected, in, std::vector<float>(in.size(), 0.0f));

    auto disabled = std::make_unique<KernelTestProcessor>();
    for (const Switch& s : settings)
        disabled->set(s.index, s.value);
    // The second input bus must be switchable off before prepare; render then passes no side
    // signal at all.
    ASSERT_TRUE(disabled->getBus(true, 1)->enable(false));
    disabled->prepare(48000, 512);
    disabled->settle();
    EXPECT_EQ(render(*disabled, in), reference);

    auto mono = std::make_unique<KernelTestProcessor>();
    // The second input bus is changed to a single channel, while render still passes a zero side
    // vector for both side channels.
    auto layout = mono->getBusesLayout();
    layout.inputBuses.getReference(1) = juce::AudioChannelSet::mono();
    ASSERT_TRUE(mono->setBusesLayout(layout));
    for (const Switch& s : settings)
        mono->set(s.index, s.value);
    mono->prepare(48000, 512);
    mono->settle();
    const auto out = render(*mono, in, std::vector<float>(in.size(), 0.0f));
    // Both absent and mono side-chains must give the reference output bit for bit.
    EXPECT_EQ(out, reference);
}

TEST_F(KernelTest, OnlyTheSidechainedHighBandFollowsTheSidechainLevel)
{
    const double rate = 48000;
    // All bands compress above -30 dB at 4:1 with a knee of 4; the low band's side-chain state and
    // the index after it are set to 0, so in this test only the high band takes the external
    // signal.
    const std::vector<Switch> settings = join(
        join(allBands(Index::aboveThresholdOffset, -30), allBands(Index::aboveRatioOffset, 4)),
        { { Index::lowBandSidechainState, 0 }, { Index::lowBandSidechainState + 1, 0 }, { Index::knee, 4 } });
    // Two tones of amplitude 0.01, -40 dB each, below the threshold, so without the side-chain
    // neither band compresses.
    const auto in = sine(100, 0.01, rate, 48000) + sine(8000, 0.01, rate, 48000);  // -40 dB each
    // A constant side signal of about 0.316, -10 dB.
    const std::vector<float> side(in.size(), static_cast<float>(std::pow(10.0, -10.0 / 20.0)));
    auto off = make(rate, settings);
    auto external = make(rate, join(settings, { { Index::sidechainMode, 2 } }));
    const auto a = render(*off, in, side);
    const auto b = render(*external, in, side);
    // The high tone must drop by the curve at the side-chain's -10 dB: -30 + 20/4 + 10 = -15 dB,
    // within 0.1 dB; the low tone must stay within 0.05 dB.
    EXPECT_NEAR(toDb(amplitudeAt(b, 8000, rate, 9600) / amplitudeAt(a, 8000, rate, 9600)), aboveGain(-10, -30, 4, 4),
                0.1);
    EXPECT_NEAR(toDb(amplitudeAt(b, 100, rate, 9600) / amplitudeAt(a, 100, rate, 9600)), 0.0, 0.05);
}

TEST_F(KernelTest, SidechainListenOutputsTheSidechainSignal)
{
    const auto in = noise(4800, 0.25f, 9);
    auto internal = make(48000, { { Index::sidechainMode, 1 }, { Index::sidechainListen, 1 }, { Index::sidechainGain, 6 } });
    const auto out = render(*internal, in);
    // exp(dB · 0.115129255) equals 10^(dB/20), as 0.115129255 is ln 10 / 20; for 6 dB it gives
    // 1.99526.
    const float factor = std::exp(6.0f * 0.115129255f);
    EXPECT_NEAR(factor, 1.99526f, 1e-5f);
    // Listening outputs the input scaled by the side-chain gain within 1e-6, so no other stage
    // changes the signal on this path.
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out[i], in[i] * factor, 1e-6f) << i;

    // With the side-chain off, listening changes nothing.
    auto off = make(48000, { { Index::sidechainListen, 1 }, { Index::sidechainGain, 6 } });
    auto plain = make(48000, {});
    EXPECT_EQ(render(*off, in), render(*plain, in));
}

// Listening to the side-chain shows its filters. A change after a steady stretch must
// reach the filters: after it, the output settles on that of a kernel set so from the start.
TEST_F(KernelTest, SidechainFilterChangesTakeEffectAfterSteadyStretches)
{
    struct Case
    {
        const char* name;
        std::vector<Switch> before, after;
    };
    const Case cases[] = {
        { "high-pass frequency", { { Index::sidechainHighPassState, 1 }, { Index::sidechainHighPassFrequency, 60 } },
          { { Index::sidechainHighPassFrequency, 2000 } } },
        { "low-pass resonance", { { Index::sidechainLowPassState, 1 }, { Index::sidechainLowPassFrequency, 1000 } },
          { { Index::sidechainLowPassResonance, 12 } } },
        { "low-pass switched on", { { Index::sidechainHighPassState, 1 }, { Index::sidechainHighPassFrequency, 60 } },
          { { Index::sidechainLowPassState, 1 }, { Index::sidechainLowPassFrequency, 500 } } },
        { "high-pass switched off",
          { { Index::sidechainHighPassState, 1 }, { Index::sidechainLowPassState, 1 },
            { Index::sidechainHighPassFrequency, 2000 }, { Index::sidechainLowPassFrequency, 8000 } },
          { { Index::sidechainHighPassState, 0 } } },
    };
    // External side-chain listened to, with a silent main input, so the output is the filtered
    // side signal alone.
    const std::vector<Switch> listening { { Index::sidechainMode, 2 }, { Index::sidechainListen, 1 } };
    // 28800 samples: 4800 before the change and 24000 after it.
    const auto side = noise(28800, 0.5f, 4);
    const std::vector<float> in(side.size(), 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Blocks of 32 samples, so the change lands between blocks, after 150 of them.
        auto changed = make(48000, join(listening, c.before), 32);
        std::vector<float> left(in.begin(), in.begin() + 4800), right = left;
        std::vector<float> sideHead(side.begin(), side.begin() + 4800);
        changed->run(left, right, sideHead, sideHead, 32);
        // The after switches override or add to the before ones, as join does for the fresh
        // kernel.
        for (const Switch& s : c.after)
            changed->set(s.index, s.value);
        std::vector<float> tailLeft(in.begin() + 4800, in.end()), tailRight = tailLeft;
        std::vector<float> sideTail(side.begin() + 4800, side.end());
        changed->run(tailLeft, tailRight, sideTail, sideTail, 32);

        // A kernel with the final settings from the start, fed the whole side signal, is the
        // reference.
        auto fresh = make(48000, join(join(listening, c.before), c.after), 32);
        const auto expected = render(*fresh, in, side, 32);
        // Only the last 4800 samples of the tail are compared, giving the changed kernel 19200
        // samples to settle; tail index i corresponds to i + 4800 in the full-length reference.
        for (std::size_t i = tailLeft.size() - 4800; i < tailLeft.size(); ++i)
            ASSERT_NEAR(tailLeft[i], expected[i + 4800], 1e-5f) << i;
    }
}

// While a filter's settings hold still its sections run in the steady pass; any setting row
// that moves sends both filters down the row path. A ramp of the setting of a filter that
// is off changes no design, so the output must stay bit for bit that of a kernel without
// the ramp: the memory has to pass between the two paths both ways, for either channel.
TEST_F(KernelTest, SidechainFilterMemoryPassesBetweenSteadyAndRampingSettings)
{
    struct Case
    {
        const char* name;
        std::vector<Switch> settings;
        Switch ramped;  // a setting of the filter that is off
    };
    const Case cases[] = {
        { "high-pass on", { { Index::sidechainHighPassState, 1 }, { Index::sidechainHighPassFrequency, 300 } },
          { Index::sidechainLowPassFrequency, 500 } },
        { "low-pass on", { { Index::sidechainLowPassState, 1 }, { Index::sidechainLowPassFrequency, 1000 } },
          { Index::sidechainHighPassResonance, 6 } },
    };
    const std::vector<Switch> listening { { Index::sidechainMode, 2 }, { Index::sidechainListen, 1 } };
    const auto sideLeft = noise(14400, 0.5f, 5);
    // The two side channels differ in level and seed, so output from the wrong channel's memory
    // would show.
    const auto sideRight = noise(14400, 0.25f, 6);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A bool index converts to 0 for false and 1 for true.
        std::vector<float> out[2][2];  // [with ramp][channel]
        for (const bool ramp : { false, true })
        {
            auto p = make(48000, join(listening, c.settings), 32);
            std::vector<float> left(4800, 0.0f), right(4800, 0.0f);
            // 4800 samples of steady settings before any ramp.
            p->run(left, right, { sideLeft.begin(), sideLeft.begin() + 4800 },
                   { sideRight.begin(), sideRight.begin() + 4800 }, 32);
            if (ramp)
                p->set(c.ramped.index, c.ramped.value);
            std::vector<float> tailLeft(9600, 0.0f), tailRight(9600, 0.0f);
            p->run(tailLeft, tailRight, { sideLeft.begin() + 4800, sideLeft.end() },
                   { sideRight.begin() + 4800, sideRight.end() }, 32);
            // The two stretches are joined, so the comparison covers samples before and after the
            // change.
            left.insert(left.end(), tailLeft.begin(), tailLeft.end());
            right.insert(right.end(), tailRight.begin(), tailRight.end());
            out[ramp][0] = left;
            out[ramp][1] = right;
        }
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            // Guards against a trivially equal pair: the unramped output must carry the filtered
            // side signal.
            EXPECT_GT(peakOfTail(out[0][ch], 9600), 0.01) << "channel " << ch;  // the filtered side-chain
            for (std::size_t i = 0; i < out[0][ch].size(); ++i)
                ASSERT_EQ(out[1][ch][i], out[0][ch][i]) << "channel " << ch << ", sample " << i;
        }
    }
}

struct SoloCase
{
    const char* name;
    std::vector<Switch> events;
    std::array<bool, 3> audible;  // low, mid, high
};

TEST_F(KernelTest, MuteAndSolo)
{
    const double rate = 48000;
    const int low = Index::lowBandBase, mid = Index::midBandBase, high = Index::highBandBase;
    // Events are applied in order after settling; each expected triple lists which of the low, mid
    // and high tones must still be heard.
    const SoloCase cases[] = {
        { "nothing", {}, { true, true, true } },
        { "mid solo", { { mid + Index::soloOffset, 1 } }, { false, true, false } },
        { "solo off after solo", { { mid + Index::soloOffset, 1 }, { mid + Index::soloOffset, 0 } }, { true, true, true } },
        { "newest solo wins",
          { { low + Index::soloOffset, 1 }, { mid + Index::soloOffset, 1 }, { low + Index::soloOffset, 0 } },
          { false, true, false } },
        { "newest solo wins, high",
          { { mid + Index::soloOffset, 1 }, { high + Index::soloOffset, 1 }, { mid + Index::soloOffset, 0 } },
          { false, false, true } },
        { "mute beats solo", { { mid + Index::soloOffset, 1 }, { mid + Index::muteOffset, 1 } }, { false, false, false } },
        { "high mute", { { high + Index::muteOffset, 1 } }, { true, true, false } },
        { "compressor off still passes", { { low + Index::compressorStateOffset, 0 } }, { true, true, true } },
    };
    // One tone of amplitude 0.1 for each band, matched to low, mid and high by the order of tones
    // and audible.
    const auto in = sine(100, 0.1, rate, 24000) + sine(1000, 0.1, rate, 24000) + sine(8000, 0.1, rate, 24000);
    auto reference = make(rate, {});
    const auto ref = render(*reference, in);
    const double tones[] = { 100, 1000, 8000 };
    for (const SoloCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = make(rate, {});
        for (const Switch& s : c.events)
            p->set(s.index, s.value);
        const auto out = render(*p, in);
        for (std::size_t b = 0; b < 3; ++b)
        {
            // Each tone is compared with the same tone through an untouched processor, so the
            // crossover sum's own deviation cancels out.
            const double db = toDb(amplitudeAt(out, tones[b], rate, 9600) / amplitudeAt(ref, tones[b], rate, 9600));
            // Audible tones must stay within 0.05 dB, silenced ones fall below -60 dB.
            if (c.audible[b])
                EXPECT_NEAR(db, 0.0, 0.05) << b;
            else
                EXPECT_LT(db, -60.0) << b;
        }
    }
}

struct TimeCase
{
    float attack, attackFactor, release, releaseFactor;
};

TEST_F(KernelTest, EffectiveAttackAndReleaseWithTheirFactors)
{
    // Factors of ±100 push the times to the ends of their curves; 0.1 ms attack and 1 ms release
    // sit at the lower ends of the ranges used below.
    const TimeCase cases[] = {
        { 1, 0, 50, 0 }, { 1, 100, 50, 0 }, { 10, -50, 100, 50 }, { 1, -100, 50, -100 }, { 25, 20, 1000, 30 }, { 0.1f, 10, 1, 10 },
    };
    for (const TimeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attack << " " << c.attackFactor << " " << c.release << " " << c.releaseFactor);
        auto p = make(48000, join(join(allBands(Index::attackOffset, c.attack), allBands(Index::releaseOffset, c.release)),
                                  { { Index::attackFactor, c.attackFactor }, { Index::releaseFactor, c.releaseFactor } }));
        p->compressorKernel().displayEnabled = true;  // as while an editor is open
        // Short blocks with the settings at rest, the expander switched between them: the
        // times are shifted once, whatever the calls before.
        for (const bool expander : { false, true, false })
        {
            SCOPED_TRACE(expander ? "expander" : "no expander");
            // The expander switch goes off, on, off, with 96 samples in 32-sample blocks after
            // each change.
            p->set(Index::belowCompressorAttackExpander, expander ? 1.0f : 0.0f);
            render(*p, std::vector<float>(96, 0.0f), {}, 32);
            // Attack lies on the curve from 0.1 to 50 ms, release on the one from 1 to 1000 ms.
            const double attack = effectiveTime(c.attack, c.attackFactor, 0.1f, 50.0);
            const double release = effectiveTime(c.release, c.releaseFactor, 1.0, 1000.0);
            auto& k = p->compressorKernel();
            for (int b = 0; b < 3; ++b)
            {
                const int base = Index::bandBase(b);
                // The editor shows the effective times, normalised on their curves.
                const double shownAttack = 0.1f + (50.0 - 0.1f) * std::pow(k.readUiValue(std::size_t(base + Index::attackOffset), 0), 3.0);
                const double shownRelease = 1.0 + 999.0 * std::pow(k.readUiValue(std::size_t(base + Index::releaseOffset), 0), 3.0);
                EXPECT_NEAR(shownAttack, attack, attack * 1e-3);
                EXPECT_NEAR(shownRelease, release, release * 1e-3);
                // The below section's attack is the effective attack times 15 with the expander on
                // and times 2 with it off, so an effective 1 ms becomes 15 or 2 ms.
                EXPECT_NEAR(k.belowAttackRows[std::size_t(b)][0], attack * (expander ? 15.0 : 2.0), attack * 2e-3 * 15);
                // The below section's release is a tenth of the effective release.
                EXPECT_NEAR(k.belowReleaseRows[std::size_t(b)][0], release * 0.1, release * 1e-4);
            }
        }
    }
}

TEST_F(KernelTest, BandAndSidechainMeters)
{
    const double rate = 48000;
    auto p = make(rate, { { Index::lowBandBase + Index::aboveThresholdOffset, -20 },
                          { Index::lowBandBase + Index::aboveRatioOffset, 4 },
                          { Index::lowBandBase + Index::bandInputOffset, 6 },
                          { Index::knee, 6 },
                          { Index::lowBandSidechainState, 0 },
                          { Index::sidechainMode, 2 } });
    p->compressorKernel().displayEnabled = true;  // as while an editor is open
    const float x = static_cast<float>(std::pow(10.0, -16.0 / 20.0));  // -10 dB after the band's input gain
    render(*p, std::vector<float>(24000, x), std::vector<float>(24000, 0.1f));
    auto& k = p->compressorKernel();
    const auto meter = [&k](std::size_t index, std::size_t i) { return k.readUiValue(index, i); };
    EXPECT_NEAR(meter(12, 0), -10.0, 0.05);         // low in, after the band input gain
    // -7.5 dB is aboveGain(-10, -20, 4, 6), the same point as the first static-curve case.
    EXPECT_NEAR(meter(12, 1), -10.0 - 7.5, 0.05);   // low out, after the compressor
    for (std::size_t i = 2; i < 6; ++i)
        EXPECT_LT(meter(12, i), -100.0) << i;        // mid and high carry no DC
    EXPECT_NEAR(meter(55, 0), 80.0, 0.01);           // -20 dB on the offset scale
    EXPECT_NEAR(meter(55, 1), 80.0, 0.01);
}

TEST_F(KernelTest, RandomRangesKeepBelowThresholdsUnderAboveThresholds)
{
    auto p = make(48000, {});
    auto& k = p->compressorKernel();
    for (unsigned seed = 1; seed <= 50; ++seed)
    {
        // Fifty seeds give fifty different draws, each of which must keep the ranges.
        k.seedRandom(seed);
        std::map<int, float> drawn;
        // Keyed by id, drawn also shows which parameters a draw left out.
        for (const auto& [parameter, value] : k.randomiseParameters())
            drawn[parameter->id] = value;
        EXPECT_GE(drawn.at(10), 50.0f);
        EXPECT_LE(drawn.at(10), 500.0f);
        EXPECT_GE(drawn.at(11), 1000.0f);
        EXPECT_LE(drawn.at(11), 10000.0f);
        for (int b = 0; b < 3; ++b)
        {
            const int base = Index::bandBase(b);
            const float above = drawn.at(base + Index::aboveThresholdOffset);
            EXPECT_GE(above, -30.0f);
            EXPECT_LE(above, 0.0f);
            EXPECT_GE(drawn.at(base + Index::belowThresholdOffset), -60.0f);
            // A band's below threshold may equal its above threshold but never exceed it.
            EXPECT_LE(drawn.at(base + Index::belowThresholdOffset), above);
            for (const int offset : { Index::bandInputOffset, Index::bandOutputOffset })
                EXPECT_LE(std::fabs(drawn.at(base + offset)), 6.0f);
        }
        // None of these ids may appear in any draw.
        for (const int kept : { 0, 1, 2, 3, 4, 5, 6, 8, 49, 62 })
            EXPECT_EQ(drawn.count(kept), 0u) << kept;
    }
}

// Every output sample must be a normal number or zero.
::testing::AssertionResult allClean(const std::vector<float>& x)
{
    // Subnormal values, NaN and infinity all fail; the first bad sample's index and value are
    // reported.
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const int kind = std::fpclassify(x[i]);
        if (kind != FP_NORMAL && kind != FP_ZERO)
            return ::testing::AssertionFailure() << "sample " << i << " is " << x[i];
    }
    return ::testing::AssertionSuccess();
}

// A signal with loud bursts, near-silence that decays into the denormal range, and silence.
std::vector<float> awkwardSignal(int length, unsigned seed)
{
    auto x = noise(length, 1.0f, seed);
    for (int i = 0; i < length; ++i)
    {
        // Blocks of 2000 samples cycle through four phases, plain noise, four times louder, scaled
        // by 1e-30, and zero, so the pattern repeats every 8000 samples.
        const int phase = (i / 2000) % 4;
        auto& v = x[static_cast<std::size_t>(i)];
        if (phase == 1)
            v *= 4.0f;
        else if (phase == 2)
            v *= 1e-30f;
        else if (phase == 3)
            v = 0.0f;
    }
    return x;
}

std::vector<Switch> busySettings()
{
    std::vector<Switch> s { { Index::lookAhead, 2 },
                            { Index::limiterOnOff, 1 },
                            { Index::sidechainMode, 2 },
                            { Index::sidechainHighPassState, 1 },
                            { Index::sidechainLowPassState, 1 },
                            { Index::sidechainHighPassFrequency, 80 },
                            { Index::sidechainLowPassFrequency, 8000 },
                            { Index::dryWet, 70 },
                            { Index::belowCompressorAttackExpander, 1 } };
    // Per band: compression above -30 dB at 4:1, a below ratio of 2 + b for band b, 10 ms attack
    // and 100 ms release.
    for (int b = 0; b < 3; ++b)
    {
        const int base = MultibandCompressorParameterIndex::bandBase(b);
        s.push_back({ base + Index::aboveThresholdOffset, -30 });
        s.push_back({ base + Index::aboveRatioOffset, 4 });
        s.push_back({ base + Index::belowRatioOffset, 2.0f + static_cast<float>(b) });
        s.push_back({ base + Index::attackOffset, 10 });
        s.push_back({ base + Index::releaseOffset, 100 });
    }
    s.push_back({ Index::lowBandSidechainState + 1, 0 });
    return s;
}

TEST_F(KernelTest, LookAheadChangesMidStreamKeepTheDryPathInsideItsLine)
{
    // Single samples without look-ahead until the dry line's start lies 100 samples before
    // the end of its 8192, then the longest look-ahead, which needs more older samples than
    // are left after that start; and other changes at larger blocks. The dry path is heard.
    const double rate = 48000;
    struct Stretch
    {
        int lookAhead;
        int block;
        int length;
    };
    // The first stretch runs 8092 single samples without look-ahead, reaching the start position
    // the comment above names; each later stretch changes look-ahead and block size together.
    const Stretch stretches[] = { { 0, 1, 8092 }, { 2, 1, 1000 }, { 1, 37, 9000 }, { 2, 512, 9000 }, { 0, 37, 9000 },
                                  { 2, 37, 9000 } };
    auto p = make(rate, { { Index::dryWet, 40 } }, 512);
    unsigned seed = 3;
    for (const Stretch& s : stretches)
    {
        p->set(Index::lookAhead, static_cast<float>(s.lookAhead));
        // Fresh noise for each channel from its own seed; the seeds keep rising across stretches.
        std::vector<float> left = noise(s.length, 0.5f, seed++), right = noise(s.length, 0.5f, seed++);
        p->run(left, right, {}, {}, s.block);
        ASSERT_TRUE(allClean(left)) << s.lookAhead << " " << s.block;
        // Over the whole stretch, noise of amplitude 0.5 must not come out above 2.0.
        ASSERT_LT(peakOfTail(left, s.length), 2.0) << s.lookAhead << " " << s.block;
    }
}

TEST_F(KernelTest, RatesAndBlockSizesGiveCleanOutput)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int block : { 1, 32, 512, 4096, 0 })
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, block " << block);
            // Block 0 selects random block sizes, with the processor prepared for 4096.
            auto p = make(rate, busySettings(), block == 0 ? 4096 : block);
            // Single-sample runs cover a twentieth of a second, 2400 samples at 48 kHz; all others
            // half a second.
            const int length = block == 1 ? static_cast<int>(rate / 20) : static_cast<int>(rate / 2);
            std::vector<float> left = awkwardSignal(length, 1), right = awkwardSignal(length, 2);
            const auto side = awkwardSignal(length, 3);
            if (block != 0)
            {
                p->run(left, right, side, side, block);
            }
            else
            {
                // Random block sizes, up to past the row length.
                std::mt19937 generator(4);
                // Sizes reach 6000, past the 4096 the processor was prepared for.
                std::uniform_int_distribution<int> sizes(1, 6000);
                for (int start = 0; start < length;)
                {
                    // The last piece is cut to what remains.
                    const int n = std::min(sizes(generator), length - start);
                    std::vector<float> l(left.begin() + start, left.begin() + start + n);
                    std::vector<float> r(right.begin() + start, right.begin() + start + n);
                    std::vector<float> s(side.begin() + start, side.begin() + start + n);
                    p->run(l, r, s, s, n);
                    // The processed pieces are written back, so the checks below see the whole
                    // output.
                    std::copy(l.begin(), l.end(), left.begin() + start);
                    std::copy(r.begin(), r.end(), right.begin() + start);
                    start += n;
                }
            }
            EXPECT_TRUE(allClean(left));
            EXPECT_TRUE(allClean(right));
        }
}

TEST(KernelThreaded, AutomationFromAnotherThreadWhileProcessing)
{
    KernelTestProcessor p;
    // Prepared but not settled; automation starts at once.
    p.prepare(48000, 256);
    std::atomic<bool> done { false };
    std::vector<juce::RangedAudioParameter*> parameters;
    // Maps every kernel parameter to the host-side parameter of the same name, so automation goes
    // through the value tree state as a host's would.
    for (Parameter* parameter : p.kernel->parameterList->parameters)
        parameters.push_back(p.valueTreeState.getParameter(juce::String(parameter->name)));

    std::thread automation([&] {
        std::mt19937 generator(21);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // The parameter list must not be empty, or size() - 1 would wrap.
        std::uniform_int_distribution<std::size_t> pick(0, parameters.size() - 1);
        // Random normalised values on random parameters until the processing loop sets done.
        while (! done.load())
            parameters[pick(generator)]->setValueNotifyingHost(unit(generator));
    });

    juce::AudioBuffer<float> buffer(4, 256);
    juce::MidiBuffer midi;
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    bool clean = true;
    // Stops after 400 blocks or at the first output sample that is not finite.
    for (int block = 0; block < 400 && clean; ++block)
    {
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(c, i, sample(generator));
        p.processBlock(buffer, midi);
        // Only the first two channels of the buffer are checked.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                clean = clean && std::isfinite(buffer.getSample(c, i));
    }
    // done is set before join; without it the automation thread would never leave its loop.
    done.store(true);
    automation.join();
    EXPECT_TRUE(clean);
}
} // namespace

// Far above any device rate the longest look-ahead exceeds the smallest delay rows; under
// AddressSanitizer a row sized for a lower rate shows as a write past its end.
TEST_F(KernelTest, AbsurdRateWithTheLongestLookAheadStaysInsideTheDelayLines)
{
    // Rates of 2 and 10 MHz.
    for (const double rate : { 2.0e6, 1.0e7 })
    {
        auto p = make(rate, { { Index::lookAhead, 2 }, { Index::dryWet, 40 } }, 4096);
        // Three blocks of 4096 samples, the size the processor was prepared for.
        const auto out = render(*p, noise(3 * 4096, 0.5f, 7), {}, 4096);
        for (const float x : out)
            ASSERT_TRUE(std::isfinite(x)) << rate;
        // The reported latency must equal lookAheadSamplesFor with 0.005f at the same rate.
        EXPECT_EQ(p->getLatencySamples(), MultibandCompressor::lookAheadSamplesFor(0.005f, rate)) << rate;
    }
}

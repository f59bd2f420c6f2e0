#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/BufferArray.h"
#include "engine/dsp/blocks/DoubleCompressor.h"
#include "tests/dsp/blocks/SignalTestHelpers.h"

using namespace signaltest;

namespace
{
// Every input as a row, the way the engine passes them.
struct Settings
{
    float threshold = 0.0f, ratio = 1.0f, attack = 0.001f, release = 0.001f;
    float belowThreshold = -200.0f, belowRatio = 1.0f, belowAttack = 0.001f, belowRelease = 0.001f;
    float knee = 0.0f;
    std::int32_t lookAhead = 0;
};

class DoubleCompressorTest : public testing::Test
{
protected:
    void prepare(double rate, bool below, std::int32_t channels = 2)
    {
        compressor = std::make_unique<DoubleCompressor>(scratch.buffers());
        compressor->belowEnabled = below;
        compressor->prepare(channels, rate);
    }

    DoubleCompressorParameters params(const Settings& s)
    {
        const float values[] = { s.threshold,   s.ratio,      s.attack,       s.release,   s.belowThreshold,
                                 s.belowRatio,  s.belowAttack, s.belowRelease, s.knee };
        for (std::size_t k = 0; k < 9; ++k)
            std::fill(rows[k], rows[k] + kMaxRowLength, values[k]);
        const auto in = [&](std::size_t k) { return ParameterInput { 0.0f, rows[k], true }; };
        return { in(0), in(1), in(2), in(3), in(4), in(5), in(6), in(7), in(8), s.lookAhead };
    }

    // Runs a DC detector level (dB) on unit audio and returns the gain in dB per sample.
    std::vector<double> gainsFor(const std::vector<float>& detectorLevelsDb, const Settings& s)
    {
        const std::size_t n = detectorLevelsDb.size();
        std::vector<float> detector(n), audio(n, 1.0f);
        for (std::size_t i = 0; i < n; ++i)
            detector[i] = float(fromDb(detectorLevelsDb[i]));
        float* det[] = { detector.data(), detector.data() };
        std::vector<float> audioR = audio;
        float* aud[] = { audio.data(), audioR.data() };
        compressor->processBand(det, aud, n, params(s));
        std::vector<double> g(n);
        for (std::size_t i = 0; i < n; ++i)
            g[i] = toDb(audio[i]);
        return g;
    }

    BufferArray<float> scratch { DoubleCompressor::scratchRowCount, kMaxRowLength };
    BufferArray<float> rowStore { 9, kMaxRowLength };
    float** rows = rowStore.buffers();
    std::unique_ptr<DoubleCompressor> compressor;
};
} // namespace

TEST_F(DoubleCompressorTest, DcLevelSettlesOnTheAboveCurve)
{
    prepare(48000.0, false);
    Settings s;
    s.threshold = -30.0f;
    s.ratio = 4.0f;
    s.knee = 0.01f;
    s.attack = 10.0f;
    s.release = 100.0f;
    std::vector<float> detector(4096, 0.1f);
    std::vector<float> out;
    for (int block = 0; block < 12; ++block) // one second
    {
        std::vector<float> left(4096, 0.1f), right(4096, 0.1f);
        float* aud[] = { left.data(), right.data() };
        compressor->processBand(aud, aud, 4096, params(s)); // detects on its own audio
        out = left;
    }
    EXPECT_NEAR(out.back(), 0.04217f, 1e-5f); // -20 dB in, -7.5 dB of gain
}

TEST_F(DoubleCompressorTest, AboveCurveAroundTheKnee)
{
    struct Case
    {
        float threshold, ratio, knee, level, gain;
    };
    const Case cases[] = {
        { -20, 4, 6, -10, -7.5f },      // above: T + (L - T)/R - L
        { -20, 4, 6, -14, -4.5f },      // top of the knee: (1/R - 1) K
        { -20, 4, 6, -20, -1.125f },    // mid-knee: (1/R - 1)(L - T + K)^2 / 4K
        { -20, 4, 6, -26, 0.0f },       // bottom of the knee
        { -20, 4, 6, -40, 0.0f },
        { -30, 4, 0, -20, -7.5f },      // no knee
        { -30, 0.5f, 2, -20, 10.0f },   // a ratio below 1 expands upwards
    };
    prepare(48000.0, false);
    for (const auto& c : cases)
    {
        Settings s;
        s.threshold = c.threshold;
        s.ratio = c.ratio;
        s.knee = c.knee;
        s.attack = s.release = 0.001f; // coefficient above 1: jumps to the static curve
        const auto g = gainsFor(std::vector<float>(64, c.level), s);
        EXPECT_NEAR(g.back(), c.gain, 2e-3) << c.threshold << " " << c.ratio << " " << c.knee << " " << c.level;
    }
}

TEST_F(DoubleCompressorTest, BelowCurveExpansionUpwardGainAndFade)
{
    struct Case
    {
        float ratio, level, gain;
    };
    // Tb = -40 dB, K = 2 dB. Fade: the output runs straight from (-110, -110) to the curve at -90.
    const Case cases[] = {
        { 0.5f, -60, -20.0f },   // expansion: Tb + (L - Tb)/Rb - L
        { 2.0f, -60, 10.0f },    // upward compression
        { 2.0f, -40, 0.25f },    // mid-knee: (1 - 1/Rb)(L - Tb - K)^2 / 4K
        { 2.0f, -38, 0.0f },     // above the knee
        { 0.5f, -90, -50.0f },   // fade top meets the curve
        { 0.5f, -100, -25.0f },  // y90 = -140, slope -1.5: -110 + 10 (-1.5) + 100
        { 2.0f, -100, 12.5f },   // y90 = -65, slope 2.25: -110 + 22.5 + 100
        { 2.0f, -110, 0.0f },
        { 2.0f, -115, 0.0f },
    };
    prepare(48000.0, true);
    for (const auto& c : cases)
    {
        Settings s;
        s.belowThreshold = -40.0f;
        s.belowRatio = c.ratio;
        s.knee = 2.0f;
        const auto g = gainsFor(std::vector<float>(64, c.level), s);
        EXPECT_NEAR(g.back(), c.gain, 2e-3) << c.ratio << " at " << c.level;
    }
}

TEST_F(DoubleCompressorTest, LimitBelowCapsARaisedLevelAtOneEighthOfTheExcess)
{
    prepare(48000.0, true);
    Settings s;
    s.belowThreshold = -40.0f;
    s.belowRatio = 4.0f; // +15 dB at -60 dB
    s.knee = 2.0f;
    s.belowAttack = 0.001f;
    s.belowRelease = 10000.0f;
    auto g = gainsFor(std::vector<float>(256, -60.0f), s);
    EXPECT_NEAR(g.back(), 15.0, 1e-3);
    // The level jumps to -30 dB while the slow release still holds about +15 dB: the output may
    // exceed M = max(L, Tb + K) = -30 dB by one eighth of the 15 dB excess.
    g = gainsFor(std::vector<float>(4, -30.0f), s);
    EXPECT_NEAR(g[0], 0.125 * 15.0, 1e-3);
}

TEST_F(DoubleCompressorTest, AttackAndReleaseCoefficients)
{
    prepare(48000.0, false);
    Settings s;
    s.threshold = -30.0f;
    s.ratio = 4.0f;
    s.knee = 0.01f;
    s.attack = 10.0f;   // 1/480 of the remaining distance per sample
    s.release = 100.0f; // 1/4800
    auto g = gainsFor(std::vector<float>(480, -20.0f), s);
    EXPECT_NEAR(g[0], -7.5 / 480.0, 1e-4);
    EXPECT_NEAR(g[479], -7.5 * (1.0 - std::pow(1.0 - 1.0 / 480.0, 480.0)), 2e-3); // about 63 %
    const double held = compressor->getAboveGain();
    g = gainsFor(std::vector<float>(100, -120.0f), s);
    EXPECT_NEAR(g[99], held * std::pow(1.0 - 1.0 / 4800.0, 100.0), 2e-3);

    // 0.001 ms is held at 0.01 ms: at 384 kHz that covers 1000 / (0.01 * 384000) per sample.
    prepare(384000.0, false);
    s.attack = 0.001f;
    g = gainsFor(std::vector<float>(2, -20.0f), s);
    EXPECT_NEAR(g[0], -7.5 * 1000.0 / (0.01 * 384000.0), 1e-3);
}

TEST_F(DoubleCompressorTest, LookAheadGainComesFromTheUndelayedDetector)
{
    prepare(44100.0, false);
    Settings s;
    s.threshold = -30.0f;
    s.ratio = 4.0f;
    s.attack = 0.001f;
    s.release = 1000.0f;
    s.lookAhead = 88;
    std::vector<float> left(1024, 0.01f), right(1024, 0.01f);
    for (std::size_t i = 500; i < 1024; ++i)
        left[i] = right[i] = 1.0f; // a step from -40 to 0 dB
    float* aud[] = { left.data(), right.data() };
    compressor->processBand(aud, aud, 1024, params(s));
    const float reduced = float(fromDb(-22.5)); // 0 dB in: -30 + 30/4 - 0
    EXPECT_FLOAT_EQ(left[87], 0.0f);           // fresh line
    EXPECT_NEAR(left[499], 0.01f, 1e-6f);      // quiet, no gain yet
    EXPECT_NEAR(left[500], 0.01f * reduced, 1e-6f); // the gain leads the audio by 88 samples
    EXPECT_NEAR(left[587], 0.01f * reduced, 1e-6f);
    EXPECT_NEAR(left[588], reduced, 1e-5f);
}

TEST_F(DoubleCompressorTest, SplitRowsGiveTheSameOutput)
{
    Settings s;
    s.threshold = -25.0f;
    s.ratio = 3.0f;
    s.attack = 2.0f;
    s.release = 50.0f;
    s.belowThreshold = -45.0f;
    s.belowRatio = 1.5f;
    s.belowAttack = 5.0f;
    s.belowRelease = 80.0f;
    s.knee = 4.0f;
    s.lookAhead = 239;
    auto x = noise(4096, 13, 0.8f);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] *= float(std::pow(10.0, -3.0 * double(i % 1500) / 1500.0)); // level sweeps
    const auto run = [&](const std::vector<std::size_t>& sizes) {
        prepare(48000.0, true);
        auto left = x, right = x;
        std::size_t start = 0;
        for (std::size_t n : sizes)
        {
            float* aud[] = { left.data() + start, right.data() + start };
            compressor->processBand(aud, aud, n, params(s));
            start += n;
        }
        return left;
    };
    const auto whole = run({ 4096 });
    const auto split = run({ 1, 63, 1000, 32, 3000 });
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_NEAR(split[i], whole[i], 1e-6f) << i;
}

TEST_F(DoubleCompressorTest, FiveMillisecondsLookAheadAtHighAndOddRates)
{
    for (double rate : { 192000.0, 384000.0, 1234.5678, 44100.0 })
    {
        const auto lookAhead = std::int32_t(double(0.005f) * rate); // as the engine computes it
        ASSERT_GE(DoubleCompressor::delayLineLength(rate), std::size_t(lookAhead) + kMaxRowLength);
        prepare(rate, true);
        Settings s;
        s.threshold = 20.0f; // no gain change: the output is the delayed input
        s.lookAhead = lookAhead;
        const auto x = noise(3 * 4096, 17);
        auto left = x, right = x;
        for (std::size_t start = 0; start < x.size(); start += 4096)
        {
            float* aud[] = { left.data() + start, right.data() + start };
            compressor->processBand(aud, aud, 4096, params(s));
        }
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(right[i], i < std::size_t(lookAhead) ? 0.0f : x[i - std::size_t(lookAhead)]) << rate << " " << i;
    }
}

TEST_F(DoubleCompressorTest, RecoversFromANonFiniteDetectorSample)
{
    prepare(48000.0, true);
    Settings s;
    s.threshold = -30.0f;
    s.ratio = 4.0f;
    s.attack = 5.0f;
    s.release = 50.0f;
    s.belowThreshold = -50.0f;
    s.belowRatio = 2.0f;
    s.knee = 2.0f;
    std::vector<float> detector(512, 0.1f), left(512, 0.5f), right(512, 0.5f);
    detector[100] = std::nanf("");
    float* det[] = { detector.data(), detector.data() };
    float* aud[] = { left.data(), right.data() };
    compressor->processBand(det, aud, 512, params(s));
    EXPECT_TRUE(std::isfinite(compressor->getAboveGain()));
    EXPECT_TRUE(std::isfinite(compressor->getBelowGain()));
    detector[100] = 0.1f;
    std::fill(left.begin(), left.end(), 0.5f);
    std::fill(right.begin(), right.end(), 0.5f);
    compressor->processBand(det, aud, 512, params(s));
    EXPECT_TRUE(allFinite(left.data(), 512));
    EXPECT_TRUE(allFinite(right.data(), 512));
}

/*
 * Tests ThreeBandsEqualizer, a crossover that splits audio into low, mid and high bands at two
 * frequencies, with band gains. When sumBands is set, it writes the sum of the bands back into the
 * buffer. The tests measure band and sum responses against the expected biquad math and compare
 * the bands with four BiquadFilter instances run one by one. They also check that splitting a run
 * into calls of any length changes nothing, that splitStereo matches per-channel processing on
 * both SIMD paths, that memory copied from another crossover at a scale carries on its state, and
 * that extreme settings or a NaN do not leave lasting damage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/dsp/blocks/BiquadFilter.h"
#include "engine/dsp/blocks/ThreeBandsEqualizer.h"
#include "tests/dsp/blocks/SignalTestHelpers.h"

using namespace signaltest;

namespace
{
// Only the two crossover frequencies vary. The other three inputs, among them the mid and high
// gains, are 0 dB.
ThreeBandsEqualizerParameters crossoverAt(float low, float high)
{
    return { constant(low), constant(high), constant(0.0f), constant(0.0f), constant(0.0f) };
}

struct Responses
{
    double low, mid, high, sum; // dB
};

// Steady-state response to a sine, measured over the last 9600 samples of a second.
Responses measure(double frequency, double rate = 48000.0)
{
    // A fresh crossover is made for each measurement. One second is processed in blocks of up to
    // 4096 samples, and the bands are copied out after every block.
    ThreeBandsEqualizer crossover;
    crossover.prepare(1, rate);
    const std::size_t total = 48000;
    auto x = sineWave(frequency, rate, total);
    std::vector<float> bands[3];
    for (auto& b : bands)
        b.resize(total);
    for (std::size_t start = 0; start < total; start += 4096)
    {
        const std::size_t n = std::min<std::size_t>(4096, total - start);
        crossover.process(x.data() + start, n, 0, crossoverAt(250.0f, 2500.0f));
        for (std::size_t b = 0; b < 3; ++b)
            std::copy(crossover.band(b), crossover.band(b) + n, bands[b].data() + start);
    }
    // At 48 kHz the last 9600 samples are 0.2 s, which is whole periods for 20, 250, 1000 and 2500
    // Hz (4, 50, 200 and 500 cycles), so amplitudeAt is exact. The sum is read from x because
    // process writes the summed bands back in place.
    const auto level = [&](const std::vector<float>& y) { return toDb(amplitudeAt(y, frequency, rate, total - 9600, 9600)); };
    return { level(bands[0]), level(bands[1]), level(bands[2]), level(x) };
}
} // namespace

TEST(ThreeBandsEqualizer, BandsAndTheirSumAtTheCrossovers)
{
    // Four sections of Q 10^(-1.8/20) per split: -7.2 dB at each corner, and a sum that is
    // deliberately not flat.
    const auto at250 = measure(250.0);
    const auto at1000 = measure(1000.0);
    const auto at2500 = measure(2500.0);
    // A second-order section with Q = 10^(-1.8/20) has magnitude Q at its corner, which is -1.8
    // dB. Four sections give 4 × -1.8 = -7.2 dB.
    EXPECT_NEAR(at250.low, -7.2, 0.05);
    EXPECT_NEAR(at2500.high, -7.2, 0.05);
    EXPECT_NEAR(at250.mid, -7.2, 0.1); // plus the far low-pass's slight lift
    EXPECT_NEAR(at2500.mid, -7.2, 0.1);
    EXPECT_NEAR(at250.sum, -1.40, 0.05);
    EXPECT_NEAR(at2500.sum, -1.40, 0.05);
    EXPECT_NEAR(at1000.sum, 1.39, 0.05);

    // Far below the low crossover only the low band passes: four sections' slight lift.
    const double w = std::tan(pi * 20.0 / 48000.0) / std::tan(pi * 250.0 / 48000.0);
    const double q = std::pow(10.0, -1.8 / 20.0);
    const double lift = -4.0 * 10.0 * std::log10((1.0 - w * w) * (1.0 - w * w) + (w / q) * (w / q));
    const auto at20 = measure(20.0);
    EXPECT_NEAR(at20.low, lift, 0.005);
    EXPECT_NEAR(at20.sum, lift, 0.01);
}

// With sumBands clear, the input must stay untouched. The low band must equal a low-pass at the
// low crossover, the high band a high-pass at the high crossover, and the mid band a high-pass at
// the low crossover followed by a low-pass at the high one.
TEST(ThreeBandsEqualizer, SideBySideSectionsMatchTheFiltersRunOneByOne)
{
    const double rate = 44100.0;
    ThreeBandsEqualizer crossover;
    crossover.sumBands = false;
    crossover.prepare(2, rate);
    BiquadFilter lowPassA(biquadLowPass, 4), highPassA(biquadHighPass, 4), lowPassB(biquadLowPass, 4),
        highPassB(biquadHighPass, 4);
    for (auto* f : { &lowPassA, &highPassA, &lowPassB, &highPassB })
        f->prepare(2, rate);

    const auto x = noise(8192, 21);
    std::size_t start = 0;
    // The call lengths 5 + 4096 + 3 + 1000 + 3088 cover all 8192 samples. The low crossover moves
    // from 180 to 300 Hz after the first call, and both paths see that change at the same sample.
    for (std::size_t n : { 5, 4096, 3, 1000, 3088 })
    {
        const float low = start == 0 ? 180.0f : 300.0f; // a change between calls
        auto data = std::vector<float>(x.begin() + long(start), x.begin() + long(start + n));
        const auto untouched = data;
        // The third argument selects channel 1 of the two prepared, and the reference filters run
        // channel 1 as well.
        crossover.process(data.data(), n, 1, crossoverAt(low, 4000.0f));
        EXPECT_EQ(data, untouched); // sumBands clear

        const BiquadFilterParameters lowSplit { constant(low), constant(-1.8f), constant(0) };
        const BiquadFilterParameters highSplit { constant(4000.0f), constant(-1.8f), constant(0) };
        auto lowBand = untouched, midBand = untouched, highBand = untouched;
        lowPassA.process(lowBand.data(), n, 1, lowSplit);
        highPassA.process(midBand.data(), n, 1, lowSplit);
        lowPassB.process(midBand.data(), n, 1, highSplit);
        highPassB.process(highBand.data(), n, 1, highSplit);
        for (std::size_t i = 0; i < n; ++i)
        {
            ASSERT_NEAR(crossover.band(0)[i], lowBand[i], 1e-6f);
            ASSERT_NEAR(crossover.band(1)[i], midBand[i], 1e-6f);
            ASSERT_NEAR(crossover.band(2)[i], highBand[i], 1e-6f);
        }
        start += n;
    }
}

// Calls of 1, 7, 100, 1000 and 2988 samples add up to 4096, so the split run covers exactly what
// the single call covers. Filter state must carry across the calls unchanged.
TEST(ThreeBandsEqualizer, SplitRowsGiveTheSameOutputAndBandGainsApply)
{
    const auto x = noise(4096, 4);
    ThreeBandsEqualizer whole, split;
    whole.prepare(2, 48000.0);
    split.prepare(2, 48000.0);
    auto params = crossoverAt(400.0f, 6000.0f);
    // -6.0206 dB is 20 log10(0.5), a linear gain of one half.
    params.midGain = constant(-6.0206f);
    auto expected = x;
    whole.process(expected.data(), 4096, 0, params);
    auto y = x;
    std::size_t start = 0;
    for (std::size_t n : { 1, 7, 100, 1000, 2988 })
    {
        split.process(y.data() + start, n, 0, params);
        start += n;
    }
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], expected[i], 1e-6f) << i;

    // A mid gain of -6 dB halves the mid band alone.
    ThreeBandsEqualizer plain;
    plain.prepare(2, 48000.0);
    auto z = x;
    plain.process(z.data(), 4096, 0, crossoverAt(400.0f, 6000.0f));
    // band(1) holds the mid band after the gain is applied, so it is compared with the mid band of
    // a crossover whose gains are all 0 dB.
    for (std::size_t i = 0; i < 4096; ++i)
        ASSERT_NEAR(whole.band(1)[i], 0.5f * plain.band(1)[i], 1e-6f);
}

TEST(ThreeBandsEqualizer, CrossoverAboveNyquistStaysStableAndBadSamplesPass)
{
    // At 22.05 kHz a 20 kHz crossover lies above Nyquist; it is held at rate / 2.1.
    ThreeBandsEqualizer crossover;
    crossover.prepare(1, 22050.0);
    auto x = noise(4096, 8);
    for (int block = 0; block < 20; ++block)
    {
        // Both crossovers are at 20 kHz, above the 11025 Hz Nyquist; held at 22050 / 2.1 = 10500
        // Hz. Over 20 blocks of fresh noise, the output must stay finite and below 10 in
        // magnitude.
        crossover.process(x.data(), 4096, 0, crossoverAt(20000.0f, 20000.0f));
        ASSERT_TRUE(allFinite(x.data(), x.size())) << block;
        for (float v : x)
            ASSERT_LT(std::fabs(v), 10.0f);
        x = noise(4096, unsigned(block + 30));
    }

    // A NaN sample poisons its own block only.
    x[50] = std::nanf("");
    crossover.process(x.data(), 4096, 0, crossoverAt(250.0f, 2500.0f));
    x = noise(4096, 9);
    crossover.process(x.data(), 4096, 0, crossoverAt(250.0f, 2500.0f));
    EXPECT_TRUE(allFinite(x.data(), x.size()));
    for (std::size_t b = 0; b < 3; ++b)
        EXPECT_TRUE(allFinite(crossover.band(b), 4096));
}

TEST(ThreeBandsEqualizer, StereoSplitEqualsEachChannelAlone)
{
    // Calls shorter than the pipeline (1 .. 7), longer ones, crossover changes between
    // split calls and in per-channel calls (the sections leave the split's lanes and come
    // back, maybe with another design), band gains at 0 dB and not; different signals per
    // channel, so a lane mix-up shows. The AVX pass where the processor has it, and the SSE2
    // pass.
    struct Call
    {
        std::size_t n;
        bool perChannel;
        float lowCrossover; // Hz
        float highGain;     // dB
    };
    // The 1 to 9 sample calls come first. The per-channel rows send each channel through process
    // instead of splitStereo. The low crossover alternates between 200 and 320 Hz, and the high
    // gain between 0 and 3 dB.
    const Call calls[] = { { 1, false, 200, 3 },     { 2, false, 200, 0 },    { 6, false, 200, 3 },
                           { 7, false, 320, 3 },     { 8, false, 320, 0 },    { 9, false, 320, 3 },
                           { 32, true, 200, 3 },     { 32, false, 200, 3 },   { 4096, false, 200, 0 },
                           { 13, false, 320, 3 },    { 512, true, 200, 3 },   { 512, false, 320, 3 },
                           { 1000, false, 320, 0 } };
    // Setting narrow calls useNarrowSplit before prepare to take the SSE2 pass; otherwise the wide
    // pass runs.
    for (const bool narrow : { false, true })
    {
        ThreeBandsEqualizer stereo, single;
        if (narrow)
            stereo.useNarrowSplit();
        stereo.sumBands = false;
        single.sumBands = false;
        stereo.prepare(2, 48000.0);
        single.prepare(2, 48000.0);
        const auto left = noise(6000, 41);
        const auto right = noise(6000, 42, 0.25f);
        std::vector<float> bands[3][2];
        for (auto& band : bands)
            for (auto& channel : band)
                channel.resize(4096);
        std::size_t start = 0;
        // In a per-channel call, stereo's bands are copied into the same rows that splitStereo
        // fills, so one comparison covers both kinds of call. single always runs each channel
        // alone and serves as the reference.
        for (const auto& [n, perChannel, lowCrossover, highGain] : calls)
        {
            auto params = crossoverAt(lowCrossover, 2000.0f);
            params.highGain = constant(highGain);
            const float* in[2] = { left.data() + start, right.data() + start };
            float* low[2] = { bands[0][0].data(), bands[0][1].data() };
            float* mid[2] = { bands[1][0].data(), bands[1][1].data() };
            float* high[2] = { bands[2][0].data(), bands[2][1].data() };
            if (! perChannel)
                stereo.splitStereo(in, n, params, low, mid, high);
            for (std::size_t c = 0; c < 2; ++c)
            {
                if (perChannel)
                {
                    std::vector<float> x(in[c], in[c] + n);
                    stereo.process(x.data(), n, c, params);
                    for (std::size_t b = 0; b < 3; ++b)
                        std::copy_n(stereo.band(b), n, bands[b][c].data());
                }
                std::vector<float> x(in[c], in[c] + n);
                single.process(x.data(), n, c, params);
                // ASSERT_EQ requires bit-identical samples, so the SIMD lanes must compute exactly
                // what the per-channel path computes.
                for (std::size_t b = 0; b < 3; ++b)
                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_EQ(single.band(b)[i], bands[b][c][i])
                            << (narrow ? "SSE2" : "wide") << ", call of " << n << (perChannel ? " per channel" : "")
                            << ", channel " << c << ", band " << b << ", sample " << i;
            }
            // The offset stays below 1000, so even a 4096-sample call ends before sample 5096 of
            // the 6000-sample signals.
            start = (start + n) % 1000;
        }
    }
}

TEST(ThreeBandsEqualizer, MemoryTakenOverIsTheOthersScaledMemory)
{
    // After taking over another crossover's memory at half scale, a crossover gives for half
    // the input exactly half the bands the other gives for the whole (halving is exact in
    // float). Both hold their sections in their lanes when the memory moves.
    const auto params = crossoverAt(200.0f, 2000.0f);
    ThreeBandsEqualizer source, taker;
    source.prepare(2, 48000.0);
    taker.prepare(2, 48000.0);
    const auto left = noise(700, 51);
    const auto right = noise(700, 52, 0.25f);
    const auto other = noise(700, 53);
    std::vector<float> rows[3][2];
    for (auto& band : rows)
        for (auto& channel : band)
            channel.resize(700);
    float* low[2] = { rows[0][0].data(), rows[0][1].data() };
    float* mid[2] = { rows[1][0].data(), rows[1][1].data() };
    float* high[2] = { rows[2][0].data(), rows[2][1].data() };
    const float* in[2] = { left.data(), right.data() };
    const float* otherIn[2] = { other.data(), other.data() };
    source.splitStereo(in, 700, params, low, mid, high);
    // taker first processes other noise, so its state differs from source's before the copy; the
    // copy must replace that state.
    taker.splitStereo(otherIn, 700, params, low, mid, high); // memory to be replaced
    // taker's memory becomes half of source's. Because the filters are linear, half the state and
    // half the input then give half the output.
    taker.copyMemoryFrom(source, 0.5f);

    // The stereo split first, then each channel alone: the memory taken over must reach both.
    const auto halfOf = [](std::vector<float> v) {
        for (auto& x : v)
            x *= 0.5f;
        return v;
    };
    const auto next = noise(64, 59);
    const auto nextHalf = halfOf(next);
    const float* nextIn[2] = { next.data(), next.data() };
    const float* nextHalfIn[2] = { nextHalf.data(), nextHalf.data() };
    std::vector<float> halfRows[3][2];
    for (auto& band : halfRows)
        for (auto& channel : band)
            channel.resize(64);
    float* halfLow[2] = { halfRows[0][0].data(), halfRows[0][1].data() };
    float* halfMid[2] = { halfRows[1][0].data(), halfRows[1][1].data() };
    float* halfHigh[2] = { halfRows[2][0].data(), halfRows[2][1].data() };
    // source writes its next 64 samples into the rows used before, while taker writes into
    // halfRows. Each taker sample must equal half of source's.
    source.splitStereo(nextIn, 64, params, low, mid, high);
    taker.splitStereo(nextHalfIn, 64, params, halfLow, halfMid, halfHigh);
    for (std::size_t b = 0; b < 3; ++b)
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < 64; ++i)
                ASSERT_EQ(halfRows[b][c][i], 0.5f * rows[b][c][i]) << "split, channel " << c << ", band " << b
                                                                   << ", sample " << i;

    // Next, each channel goes through process with its own fresh noise, with both crossovers
    // carrying on from the state the split left.
    for (std::size_t c = 0; c < 2; ++c)
    {
        auto x = noise(64, unsigned(60 + c));
        auto half = x;
        for (auto& v : half)
            v *= 0.5f;
        source.process(x.data(), 64, c, params);
        taker.process(half.data(), 64, c, params);
        for (std::size_t b = 0; b < 3; ++b)
            for (std::size_t i = 0; i < 64; ++i)
                ASSERT_EQ(taker.band(b)[i], 0.5f * source.band(b)[i]) << "channel " << c << ", band " << b << ", sample " << i;
    }
}

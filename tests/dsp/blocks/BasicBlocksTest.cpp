/*
 * Checks the small signal blocks (a decibel gain, a windowed peak meter, a linked-peak analyser, a
 * delay line and a percentage dry/wet mix) against hand-worked numbers and brute-force references.
 * Most tests feed seeded noise from the shared helpers and compare either bit for bit or within a
 * float tolerance. Several cut one signal into calls of different lengths, so that state carried
 * between calls must give the same result as a single long call. Each case builds fresh blocks, so
 * no test relies on another's state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/dsp/blocks/DryWet.h"
#include "engine/dsp/blocks/Gain.h"
#include "engine/dsp/blocks/PeakAnalyser.h"
#include "engine/dsp/blocks/PeakMeter.h"
#include "engine/dsp/blocks/SimpleDelay.h"
#include "engine/dsp/vector/VectorOps.h"
#include "tests/dsp/blocks/SignalTestHelpers.h"

using namespace signaltest;

TEST(Gain, ConstantGainInDecibels)
{
    Gain gain;
    auto x = noise(256);
    auto y = x;
    gain.process(y.data(), 256, { constant(0.0f) });
    EXPECT_EQ(x, y); // bit-exact at unity

    // -6.0206 dB is 20·log10(0.5), so every sample must come out at half its input.
    gain.process(y.data(), 256, { constant(-6.0206f) });
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(y[i], 0.5f * x[i], 1e-6f);

    // Marked per sample but without a row: its value, as ParameterInput::at reads it.
    y = x;
    // 6.0206 dB is a factor of 2, and with no row the stored value applies to all 256 samples.
    gain.process(y.data(), 256, { { 6.0206f, nullptr, true } });
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(y[i], 2.0f * x[i], 1e-6f);
}

TEST(Gain, PerSampleGainFollowsTheRow)
{
    Gain gain;
    // With every input at 0.5, the -6.0206 dB entry gives 0.25 and the +6.0206 dB entry gives 1.0;
    // the reference uses fromDb in double, so the tolerance is looser than in the constant test.
    std::vector<float> db { -20.0f, -6.0206f, 0.0f, 6.0206f, 20.0f };
    std::vector<float> x(db.size(), 0.5f);
    gain.process(x.data(), 5, { { 0.0f, db.data(), true } });
    for (std::size_t i = 0; i < db.size(); ++i)
        EXPECT_NEAR(x[i], 0.5 * fromDb(db[i]), 1e-5) << i;
}

TEST(Gain, SeveralChannelsAndOutOfPlaceTakeTheSameProductsAsOneAtATime)
{
    // Three routes must produce identical floats: out-of-place over several channels, one channel
    // at a time, and in place over several channels.
    const auto x = noise(100, 3);
    std::vector<float> db(100), steadyDb(100, 4.5f);
    for (std::size_t i = 0; i < db.size(); ++i)
        db[i] = -12.0f + 0.3f * static_cast<float>(i);
    // Per sample, a steady row (kept between calls), a constant, unity.
    const ParameterInput inputs[] = { { 0.0f, db.data(), true }, { 4.5f, steadyDb.data(), false },
                                      constant(-3.0f), constant(0.0f) };
    for (const ParameterInput& in : inputs)
    {
        Gain single, shared, outOfPlace;
        // Two rounds per instance, so a result that changes once a Gain has already been used
        // shows up on the second round.
        for (int call = 0; call < 2; ++call)
        {
            auto left = x, right = noise(100, 4), expectedLeft = left, expectedRight = right;
            const float* sources[] = { x.data(), right.data() };
            std::vector<float> intoLeft(100), intoRight(100);
            float* into[] = { intoLeft.data(), intoRight.data() };
            // This runs first because it reads right, which processChannels overwrites in place
            // further down.
            outOfPlace.processChannelsInto(sources, into, 2, 100, in);
            single.process(expectedLeft.data(), 100, { in });
            single.process(expectedRight.data(), 100, { in });
            float* rows[] = { left.data(), right.data() };
            shared.processChannels(rows, 2, 100, in);
            ASSERT_EQ(left, expectedLeft);
            ASSERT_EQ(right, expectedRight);
            ASSERT_EQ(intoLeft, expectedLeft);
            ASSERT_EQ(intoRight, expectedRight);
        }
    }
}

TEST(PeakMeter, PeakOfTheLastWindowWhateverTheCallLength)
{
    // false selects the plain decibel scale; silence reads -120 dB, which is 20·log10 of 1e-6.
    PeakMeter meter(false);
    std::vector<float> loud(1024, 0.5f), silence(512, 0.0f);
    meter.process(loud.data(), loud.size(), 0, {});
    meter.process(silence.data(), silence.size(), 0, {});
    EXPECT_NEAR(meter.level(0), -6.0206f, 1e-3f); // half the window still holds 0.5
    // Another 512 silent samples push the last 0.5 out of the 1024-sample window, so only the
    // floor remains.
    meter.process(silence.data(), silence.size(), 0, {});
    EXPECT_FLOAT_EQ(meter.level(0), -120.0f);
    EXPECT_FLOAT_EQ(meter.level(1), -120.0f); // channels are independent

    // A peak older than 1024 samples no longer counts, for any split of the calls.
    std::vector<float> x(3000, -0.3f);
    // At the end the window covers samples 1976 to 2999, so the spike at 1500 has aged out and the
    // peak is |-0.3|.
    x[1500] = 0.9f;
    // The chunk sizes are one call, 700-sample calls with a 200-sample tail (3000 = 4·700 + 200),
    // and 3000 single-sample calls.
    for (std::size_t chunk : { std::size_t { 3000 }, std::size_t { 700 }, std::size_t { 1 } })
    {
        PeakMeter m(false);
        for (std::size_t start = 0; start < x.size(); start += chunk)
            m.process(x.data() + start, std::min(chunk, x.size() - start), 1, {});
        EXPECT_NEAR(m.level(1), toDb(0.3), 1e-4) << chunk;
    }
}

TEST(PeakMeter, ForgetsEverythingBeforeARestart)
{
    PeakMeter meter(false);
    std::vector<float> loud(100, 0.9f), quiet(10, 0.1f);
    meter.process(loud.data(), loud.size(), 0, {});
    meter.process(loud.data(), loud.size(), 1, {});
    meter.forget();
    EXPECT_FLOAT_EQ(meter.level(0), -120.0f);
    meter.process(quiet.data(), quiet.size(), 0, {});
    EXPECT_NEAR(meter.level(0), -20.0f, 1e-4f); // only what came after
    EXPECT_FLOAT_EQ(meter.level(1), -120.0f);
}

TEST(PeakMeter, OffsetScale)
{
    // true selects the offset scale: the decibel level plus 100, clamped at 0. Silence gives -120
    // + 100 = -20, which clamps to 0, and a full-scale -1.0 gives 0 + 100 = 100.
    PeakMeter meter(true);
    std::vector<float> silence(1024, 0.0f), full(1024, -1.0f);
    meter.process(silence.data(), silence.size(), 0, {});
    EXPECT_FLOAT_EQ(meter.level(0), 0.0f);
    meter.process(full.data(), full.size(), 0, {});
    EXPECT_FLOAT_EQ(meter.level(0), 100.0f);
}

namespace
{
// Brute force: scan the last 1024 samples (zeros before the first), oldest first, so a NaN
// counts only as the oldest sample.
float meterReference(const std::vector<float>& x, std::size_t total, bool offsetScale)
{
    // Zero-filled, so before 1024 samples have arrived the unseen part of the window reads as
    // leading zeros.
    std::vector<float> w(PeakMeter::window, 0.0f);
    // The last k samples are copied right-aligned into the window; after 300 samples, for example,
    // the first 724 slots stay zero.
    const std::size_t k = std::min(total, w.size());
    std::copy(x.begin() + static_cast<std::ptrdiff_t>(total - k), x.begin() + static_cast<std::ptrdiff_t>(total),
              w.end() - static_cast<std::ptrdiff_t>(k));
    // The peak is the larger of the maximum and the negated minimum, i.e. the largest magnitude in
    // the window.
    const float peak = std::max(ScalarVectorOps::maximumOf(w.data(), w.size()),
                                -ScalarVectorOps::minimumOf(w.data(), w.size()));
    // std::max returns its first argument when that is NaN, so a NaN peak passes the 1e-6 floor
    // unchanged and gives a NaN level.
    float level = 20.0f * std::log10(std::max(peak, 0.000001f));
    if (std::isnan(level))
        level = 0.0f;
    // The offset is added in double and clamped at zero, matching the offset-scale readings
    // checked above.
    return offsetScale ? static_cast<float>(std::max(static_cast<double>(level) + 100.0, 0.0)) : level;
}
} // namespace

TEST(PeakMeter, MatchesABruteForceScanAfterEveryCall)
{
    // Loud spikes that age out, a fade towards silence, NaNs and an infinity.
    const auto signal = [](unsigned seed)
    {
        auto x = noise(6000, seed);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] *= i < 3500 ? 1.0f - static_cast<float>(i) / 3600.0f : 1e-7f;
        for (const std::size_t i : { 10, 700, 1100, 2047, 2050, 3000 })
            x[i] = (i % 2 == 0 ? 1.0f : -1.0f) * (0.6f + static_cast<float>(i) * 1e-4f);
        for (const std::size_t i : { 1300, 4200 })
            x[i] = std::numeric_limits<float>::quiet_NaN();
        x[5200] = -std::numeric_limits<float>::infinity();
        return x;
    };
    const std::vector<float> inputs[] = { signal(1), signal(2) };

    struct Case
    {
        std::vector<std::size_t> sizes; // call lengths, repeated
        bool offsetScale;
    };
    // Call lengths of 1, just under, at and just over 64, and long calls, plus one case that
    // cycles through all of them.
    const Case cases[] = {
        { { 1 }, false },   { { 63 }, true },   { { 64 }, false },   { { 65 }, true },
        { { 1000 }, false }, { { 1500 }, true }, { { 1, 63, 64, 65, 1000, 1500 }, false },
    };
    for (const Case& c : cases)
    {
        PeakMeter meter(c.offsetScale);
        std::size_t total = 0;
        for (std::size_t call = 0; total < inputs[0].size(); ++call)
        {
            // The last call is clipped so the total stops exactly at 6000.
            const std::size_t n = std::min(c.sizes[call % c.sizes.size()], inputs[0].size() - total);
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                // Each call gets its own copy of exactly n samples, so the meter can read nothing
                // beyond the current call.
                std::vector<float> block(inputs[ch].begin() + static_cast<std::ptrdiff_t>(total),
                                         inputs[ch].begin() + static_cast<std::ptrdiff_t>(total + n));
                meter.process(block.data(), n, ch, {});
            }
            total += n;
            for (std::size_t ch = 0; ch < 2; ++ch)
                ASSERT_EQ(meter.level(ch), meterReference(inputs[ch], total, c.offsetScale))
                    << "sizes from " << c.sizes[0] << ", channel " << ch << ", after " << total;
        }
    }
}

TEST(PeakAnalyser, LinksChannelsByTheLargerLevel)
{
    PeakAnalyser analyser;
    analyser.prepare(2, 48000.0);
    std::vector<float> left { 1.0f, 0.0f, 0.1f, 0.0f }, right { 0.25f, 0.0f, -0.5f, 2.0f };
    float* rows[] = { left.data(), right.data() };
    std::vector<float> out(4);
    // Each output is the dB of the larger magnitude across channels: sample 0 takes max(1, 0.25)
    // for 0 dB, sample 2 takes |-0.5| and sample 3 takes 2 for about +6 dB.
    analyser.analyse(rows, 4, out.data());
    EXPECT_NEAR(out[0], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(out[1], -120.0f); // floor for silence
    EXPECT_NEAR(out[2], toDb(0.5), 1e-4);
    EXPECT_NEAR(out[3], toDb(2.0), 1e-4);

    // Before the logarithm, after a gain row, over one, two and three channels.
    std::vector<float> third { 0.0f, 4.0f, 0.0f, 0.0f }, gain { 2.0f, 0.5f, -1.0f, 1e-9f };
    const float* three[] = { left.data(), right.data(), third.data() };
    // The rows are linear peaks floored at 1e-6, after taking magnitudes: with one channel, sample
    // 2 is |0.1·-1| = 0.1; sample 3 is 2·1e-9, which lifts to the floor; adding the third channel
    // turns sample 1 into 4·0.5 = 2.
    const std::vector<float> expected[] = { { 2.0f, 1e-6f, 0.1f, 1e-6f }, { 2.0f, 1e-6f, 0.5f, 1e-6f },
                                            { 2.0f, 2.0f, 0.5f, 1e-6f } };
    for (std::size_t count = 1; count <= 3; ++count)
    {
        std::vector<float> peaks(4);
        PeakAnalyser::linkedPeaks(three, count, gain.data(), peaks.data(), 4);
        EXPECT_EQ(peaks, expected[count - 1]) << count;
    }
}

TEST(SimpleDelay, DelaysAcrossCalls)
{
    SimpleDelay delay;
    delay.prepare(1, 48000.0);
    std::vector<float> a { 1, 2, 3, 4, 5 }, b { 6, 7 };
    // A delay of 3 emits three zeros and then the first two inputs.
    delay.process(a.data(), a.size(), 0, { 3 });
    EXPECT_EQ(a, (std::vector<float> { 0, 0, 0, 1, 2 }));
    // The next call starts with 3 and 4, which were still in the line from the previous call.
    delay.process(b.data(), b.size(), 0, { 3 });
    EXPECT_EQ(b, (std::vector<float> { 3, 4 }));

    // After reset the line reads as zeros again, so 8 is the only input that comes out within four
    // samples.
    delay.reset();
    std::vector<float> c { 8, 9, 10, 11 };
    delay.process(c.data(), c.size(), 0, { 3 });
    EXPECT_EQ(c, (std::vector<float> { 0, 0, 0, 8 }));
}

TEST(SimpleDelay, CallsOfAnyLengthGiveTheSameDelayedSignal)
{
    const std::size_t total = 12000;
    const auto x = noise(total);
    for (std::int32_t d : { 0, 1, 239, 1919 })
    {
        SimpleDelay delay;
        // The line holds 1920 + 4096 + 1 samples; the largest delay tested is 1919 and the longest
        // call is 4096.
        delay.setLineLength(1920 + 4096 + 1);
        // Two channels are prepared but only channel 1 is driven, so channels must not share
        // memory.
        delay.prepare(2, 384000.0);
        auto y = x;
        const std::size_t sizes[] = { 4096, 1, 333, 4096, 2000, 17 };
        std::size_t start = 0;
        for (std::size_t k = 0; start < total; ++k)
        {
            const std::size_t n = std::min(sizes[k % 6], total - start);
            delay.process(y.data() + start, n, 1, { d });
            start += n;
        }
        for (std::size_t i = 0; i < total; ++i)
            ASSERT_EQ(y[i], i < static_cast<std::size_t>(d) ? 0.0f : x[i - static_cast<std::size_t>(d)]) << d << " " << i;
    }
}

TEST(SimpleDelay, GainInTheSamePassGivesTheProductsOfDelayThenGain)
{
    const std::size_t total = 9000;
    const std::vector<float> inputs[] = { noise(total, 5), noise(total, 7) };
    const auto g = noise(total, 6);
    // Mono, and stereo (whose channels may take one pass together).
    for (std::size_t channels : { 1u, 2u })
        for (std::int32_t d : { 0, 1, 96, 1919 })
        {
            SimpleDelay plain, fused;
            // Both instances get the same line length and channel count, so only the processing
            // route differs.
            for (SimpleDelay* delay : { &plain, &fused })
            {
                delay->setLineLength(1920 + 4096 + 1);
                delay->prepare(static_cast<std::int32_t>(channels), 48000.0);
            }
            std::vector<std::vector<float>> expected(inputs, inputs + channels), y = expected;
            const std::size_t sizes[] = { 32, 4096, 1, 333, 2000 };
            for (std::size_t k = 0, start = 0; start < total; ++k)
            {
                const std::size_t n = std::min(sizes[k % 5], total - start);
                // Zero-initialised; for mono, only the first entry is set.
                float* rows[2] {};
                for (std::size_t c = 0; c < channels; ++c)
                {
                    plain.process(expected[c].data() + start, n, c, { d });
                    // The reference delays each channel and then multiplies by the same gain row
                    // in place.
                    VectorOps::multiply(expected[c].data() + start, g.data() + start, expected[c].data() + start, n);
                    rows[c] = y[c].data() + start;
                }
                // One call delays and scales every channel, and must give the same floats as the
                // two-step reference.
                fused.processWithGain(rows, channels, g.data() + start, n, d);
                start += n;
            }
            ASSERT_EQ(y, expected) << channels << " " << d;
        }
}

TEST(DryWet, MixesByPercent)
{
    struct Case
    {
        bool equalGain;
        float mixPercent;
        float dryWeight;
        float wetWeight;
    };
    // In plain mode the weights are 1 - p/100 and p/100 with p clamped to 0..100, so 150 % is all
    // wet and -10 % is all dry. In equal-gain mode each weight is min(1, twice its share): at 25
    // %, wet is 2·0.25 = 0.5 and dry is capped at 1.
    const Case cases[] = {
        { false, 0.0f, 1.0f, 0.0f },   { false, 25.0f, 0.75f, 0.25f }, { false, 100.0f, 0.0f, 1.0f },
        { false, 150.0f, 0.0f, 1.0f }, { false, -10.0f, 1.0f, 0.0f },  { true, 50.0f, 1.0f, 1.0f },
        { true, 25.0f, 1.0f, 0.5f },   { true, 75.0f, 0.5f, 1.0f },
    };
    const auto dry = noise(64, 1);
    const auto wet = noise(64, 2);
    for (const auto& c : cases)
    {
        VantorDSP::DryWet mixer;
        mixer.equalGainMode = c.equalGain;
        std::vector<float> mix(64, c.mixPercent), out(64);
        mixer.mixInto(dry.data(), wet.data(), out.data(), 64, mix.data());
        for (std::size_t i = 0; i < 64; ++i)
            ASSERT_NEAR(out[i], c.dryWeight * dry[i] + c.wetWeight * wet[i], 1e-6f) << c.mixPercent;
    }
    // The ends are exact.
    VantorDSP::DryWet mixer;
    mixer.equalGainMode = false;
    std::vector<float> mix(64, 0.0f), out(64);
    mixer.mixInto(dry.data(), wet.data(), out.data(), 64, mix.data());
    // Exact comparison: at 0 % the output must be the dry row bit for bit, and at 100 % the wet
    // row.
    EXPECT_EQ(out, dry);
    std::fill(mix.begin(), mix.end(), 100.0f);
    mixer.mixInto(dry.data(), wet.data(), out.data(), 64, mix.data());
    EXPECT_EQ(out, wet);
}

TEST(DryWet, SteadyMixMatchesTheRowFormBitForBit)
{
    // Into a separate row and in place over either input, at lengths that leave vector remainders.
    enum class Out { separate, dry, wet };
    const auto dry = noise(67, 3);
    const auto wet = noise(67, 4);
    for (bool equalGain : { false, true })
        for (float percent : { 0.0f, 37.0f, 50.0f, 100.0f, 130.0f })
            for (Out where : { Out::separate, Out::dry, Out::wet })
                for (std::size_t n = 1; n <= 67; n += 11)
                {
                    VantorDSP::DryWet mixer;
                    mixer.equalGainMode = equalGain;
                    std::vector<float> mix(n, percent), expected(n);
                    // The row-form reference is computed from the untouched inputs before any copy
                    // is overwritten.
                    mixer.mixInto(dry.data(), wet.data(), expected.data(), n, mix.data());
                    auto d = dry, w = wet;
                    std::vector<float> separate(n);
                    // The output is a separate row or the same memory as one of the inputs, so the
                    // steady form must give identical floats when writing over what it reads.
                    float* out = where == Out::separate ? separate.data() : (where == Out::dry ? d.data() : w.data());
                    mixer.mixIntoSteady(d.data(), w.data(), out, n, percent);
                    ASSERT_EQ(std::vector<float>(out, out + n), expected) << equalGain << " " << percent << " " << n;
                }
}

/*
 * Checks the Waveshaper block sample by sample against closed-form curves, and the table
 * interpolator against hand-worked values. Most cases go through shape(), which builds, prepares
 * and runs a fresh shaper for one sample, so no filter or offset state carries from one case into
 * the next. The soft limiter's steady-threshold shortcut is compared bit for bit with the
 * per-sample row path, and leavesUntouched must agree with what processing then does. The DC
 * blocker case keeps one shaper across many blocks, because its filter state is what is measured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/dsp/blocks/TableLookup.h"
#include "engine/dsp/blocks/Waveshaper.h"
#include "tests/dsp/blocks/SignalTestHelpers.h"

using namespace signaltest;

namespace
{
// Only the first of the four parameter inputs is set, as a constant amount; the others stay empty.
// The one sample is processed in place and returned.
float shape(int type, float amount, float x, bool negativeAsymmetry = false)
{
    Waveshaper shaper;
    shaper.type = type;
    shaper.negativeAsymmetry = negativeAsymmetry;
    shaper.prepare(1, 48000.0);
    shaper.process(&x, 1, 0, { constant(amount), {}, {}, {} });
    return x;
}
} // namespace

TEST(Waveshaper, SoftLimiterCurve)
{
    struct Case
    {
        float in, out;
    };
    // T = 1 dB: above it 0 dBFS; inside the knee -(L + T)^2 / 4T dB; below -T untouched.
    const Case cases[] = {
        { 2.0f, 1.0f },          { 1.0f, 0.97163f },  { 0.95f, 0.94163f }, { 0.5f, 0.5f },
        { -2.0f, -1.0f },        { -1.0f, -0.97163f }, { 0.0f, 0.0f },      { 1e30f, 1.0f },
        { 0.891f, 0.891f },      // -1.003 dB: just below the knee
    };
    // Worked case: 1.0 is L = 0 dB, inside the knee, so the gain is -(0 + 1)^2 / 4 = -0.25 dB and
    // 10^(-0.25 / 20) gives 0.97163. Negative inputs keep their sign.
    for (const auto& c : cases)
        EXPECT_NEAR(shape(Waveshaper::softLimiter, 1.0f, c.in), c.out, 2e-5f) << c.in;
}

// A steady threshold takes a shortcut past rows whose samples all stay below the knee; the
// samples must come out exactly as through a per-sample threshold row, whichever way each
// row goes (quiet, just under and just over the knee's start, loud, NaN).
TEST(Waveshaper, SoftLimiterWithASteadyThresholdMatchesTheRowForm)
{
    const float thresholds[] = { 0.5f, 1.0f, 6.0f, 119.99f, 200.0f };
    const float peaks[] = { 0.1f, 0.8f, 0.88f, 0.8912f, 0.9f, 1.5f, std::numeric_limits<float>::quiet_NaN() };
    for (const float t : thresholds)
        for (const float peak : peaks)
            for (const std::size_t n : { std::size_t { 1 }, std::size_t { 7 }, std::size_t { 32 }, std::size_t { 512 } })
            {
                SCOPED_TRACE(testing::Message() << "T " << t << " peak " << peak << " n " << n);
                auto x = noise(n, 3, 0.05f);
                x[n / 2] = peak;  // the row's largest magnitude
                // Identical copies feed the two paths, and x itself stays as the reference for the
                // untouched check.
                auto steady = x, row = x;
                std::vector<float> thresholdRow(n, t);
                Waveshaper a, b;
                for (Waveshaper* w : { &a, &b })
                {
                    w->type = Waveshaper::softLimiter;
                    w->prepare(1, 48000.0);
                }
                // A row said to pass untouched does.
                float* rows[] = { x.data() };
                // Asked before processing, from the same samples and threshold the steady path
                // will see.
                const bool untouched = a.leavesUntouched(rows, 1, n, t);
                // Rows scanned together answer as the loud row alone, wherever it sits.
                auto quiet = noise(n, 4, 0.05f);
                float* pair[] = { quiet.data(), x.data() };
                float* swapped[] = { x.data(), quiet.data() };
                float* three[] = { quiet.data(), quiet.data(), x.data() };
                EXPECT_EQ(a.leavesUntouched(pair, 2, n, t), untouched);
                EXPECT_EQ(a.leavesUntouched(swapped, 2, n, t), untouched);
                EXPECT_EQ(a.leavesUntouched(three, 3, n, t), untouched);
                a.process(steady.data(), n, 0, { constant(t), {}, {}, {} });
                // The row form: a per-sample input carrying t in every sample instead of a
                // constant.
                b.process(row.data(), n, 0, { { 0.0f, thresholdRow.data(), true }, {}, {}, {} });
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_TRUE(std::memcmp(&steady[i], &row[i], sizeof(float)) == 0 || (steady[i] != steady[i] && row[i] != row[i]))
                        << i << ": " << steady[i] << " vs " << row[i];
                if (untouched)
                {
                    EXPECT_EQ(std::memcmp(row.data(), x.data(), n * sizeof(float)), 0);
                }
                // peak != peak is true only for NaN, so a row holding a NaN may never be reported
                // untouched.
                EXPECT_FALSE(untouched && peak != peak);
            }
}

TEST(Waveshaper, EveryCurveFollowsItsFormula)
{
    struct Case
    {
        int type;
        float amount, in;
        double out;
    };
    // The expected value for type 11 at amount 1 and input 0.2 is built from these three parts as
    // a1 * c1 + e1, in double.
    const double a1 = std::atan(1.4) / (std::atan(7.0) * 1.1);
    const double c1 = 1.0 - 0.15 * (1.0 + std::atan(1.4) / std::atan(2.0));
    const double e1 = 0.26 * (1.0 - std::cos(6.0 * pi * 0.2));
    // Worked case for type 1 at 0.5: 1.5 * (0.5 - 0.125 / 3) = 0.6875. Type 10 raises the
    // magnitude to an exponent set by amount and keeps the sign: amount 0 leaves 0.25 as it is,
    // amount 1 gives 0.25^0.25, about 0.7071.
    const Case cases[] = {
        { 0, 0, 0.5f, 0.5 },   { 0, 0, 1.7f, 1.0 },   { 0, 0, -3.0f, -1.0 },
        { 1, 0, 1.0f, 1.0 },   { 1, 0, 2.0f, 1.0 },   { 1, 0, 0.5f, 1.5 * (0.5 - 0.125 / 3.0) },
        { 2, 0, 1.0f, 1.0 },   { 2, 0.1f, 0.3f, std::tanh(0.45) / std::tanh(1.5) },
        { 3, 0.1f, 0.4f, 1.0 - std::exp(-0.6) }, { 3, 0.1f, -0.4f, std::exp(-0.6) - 1.0 },
        { 4, 0, 0.5f, std::sin(pi / 4.0) },
        { 5, 0, 0.5f, -0.5 },  { 5, 0, 2.0f, 1.0 },
        { 6, 0, 0.5f, -1.0 },  { 6, 0, 0.3f, 4 * 0.027 - 0.9 },
        { 7, 0, 0.5f, -0.5 },
        { 8, 0, 0.5f, 0.5 },   { 8, 0, 0.2f, 16 * 0.00032 - 20 * 0.008 + 1.0 },
        { 9, 0, 0.3f, 0.3 },   { 9, 0.5f, 0.5f, 0.5 * 1.49 / (1.0 - 0.49 + 0.49) },
        { 10, 0, 0.25f, 0.25 }, { 10, 1, 0.25f, std::pow(0.25, 0.25) }, { 10, 1, -0.25f, -std::pow(0.25, 0.25) },
        { 10, 2, 0.0f, 0.0 },  // exponent -0.5: zero stays zero
        { 11, 0, 0.5f, std::atan(0.5) / std::atan(1.0) }, { 11, 1, 0.2f, a1 * c1 + e1 },
        { 13, 1, 0.7f, 0.7 },  // no curve
    };
    // The tolerance is 2e-5 absolute, against expectations computed in double.
    for (const auto& c : cases)
        EXPECT_NEAR(shape(c.type, c.amount, c.in), c.out, 2e-5) << "type " << c.type << " a " << c.amount << " x " << c.in;

    // The asymmetry's sign: W = +0.98 a when set.
    EXPECT_NEAR(shape(9, 0.5f, 0.5f, true), 0.5 * 0.51 / (1.0 + 0.49 - 0.49), 2e-5);
}

TEST(Waveshaper, OffsetHarmonicsAndDcBlocker)
{
    Waveshaper shaper;
    shaper.type = Waveshaper::cubicSoftClip;
    shaper.harmonicsOn = true;
    shaper.prepare(1, 48000.0);
    std::vector<float> level(1, 1.0f), rate(1, 0.0f);
    float x = 0.3f;
    // The second and third inputs are one-sample rows, level 1 and rate 0; the fourth is a
    // constant 20.
    shaper.process(&x, 1, 0, { constant(0), { 0, level.data(), true }, { 0, rate.data(), true }, constant(20.0f) });
    const double shaped = 1.5 * (0.5 - 0.125 / 3.0); // 0.3 + 20 % offset, then the cubic
    EXPECT_NEAR(x, shaped + 0.3 * std::sin(15.707963 * shaped * 0.1), 2e-5);

    Waveshaper blocker;
    blocker.type = 13;
    blocker.dcBlockOn = true;
    blocker.prepare(2, 48000.0);
    std::vector<float> dc(48000, 0.5f);
    // Twelve 4000-sample blocks make 48000 samples, one second at 48 kHz; the same shaper keeps
    // its filter state across calls, so the last sample shows where the output settled.
    for (std::size_t start = 0; start < dc.size(); start += 4000)
        blocker.process(dc.data() + start, 4000, 1, { constant(0), {}, {}, {} });
    EXPECT_LT(std::fabs(dc.back()), 1e-3f);
}

TEST(TableLookup, InterpolatesAndHoldsTheEnds)
{
    const float table[] = { 0, 10, 20 };
    const float positions[] = { -1.0f, 0.0f, 0.5f, 1.25f, 2.0f, 7.0f, std::nanf("") };
    float out[7];
    // Worked case: position 1.25 lies a quarter of the way from 10 to 20, giving 12.5. Positions
    // below 0 hold the first entry, those at or past the last index hold the last, and NaN lands
    // on the last entry too.
    interpolateTable(positions, table, 3, out, 7);
    const float expected[] = { 0, 0, 5, 12.5f, 20, 20, 20 };
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

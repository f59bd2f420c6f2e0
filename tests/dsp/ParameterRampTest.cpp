/*
 * Tests how a kernel turns parameter targets into per-sample rows. RampFixture binds one parameter
 * of each kind to a RecordingKernel at 44.1 kHz and settles each one on its default. Its render
 * helper then calls renderParameterBuffers once per sub-block and joins the row of one slot. Each
 * test sets a target with setParameter, renders, and checks the rows: ramp length and
 * straightness, landing exactly on target, retargeting, pitch against hertz interpolation,
 * clamping, scaling, rounding, NaN refusal, switch-like jumps, bad indices, private row copies,
 * and renders skipped while rows rest.
 */
#include <gtest/gtest.h>

#include "KernelTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Expected minimum ramp length at 44.1 kHz, the value MinimumRampLengthPerSampleRate checks for
// that rate. A target set with ramp length 0 takes this many samples, so row[881] is the first
// sample on target.
constexpr std::uint64_t kRamp44k = 881;

// A kernel at 44.1 kHz with one parameter per kind, each in its own slot.
class RampFixture : public ::testing::Test
{
protected:
    // Slot values serve as parameter ids and as row indices into rows; kSlotCount sizes both the
    // parameter list and the buffer list.
    enum Slot : std::int32_t
    {
        kLinear,     // 0..1
        kPitch,      // 20..20000 Hz, ramps in pitch
        kHertz,      // 20..20000 Hz, ramps in hertz
        kWhole,      // 0..10, rounds its targets
        kPercent,    // -100..100 %, scale 0.01
        kSwitch,     // 0..2, switch-like
        kDiscrete,   // index into { 0.5, 1, 2 }
        kSlotCount
    };

    // Every slot is filled before binding. Setting each default and then settling leaves each test
    // starting from resting rows at the defaults.
    RampFixture() : rows(kSlotCount)
    {
        auto* list = new ConfigurableParameterList(kSlotCount);
        list->addParameter(kLinear, "Linear", rangeSettings(0, 1), 0, 1);
        list->addParameter(kPitch, "Pitch", rangeSettings(20, 20000, kUnitFrequency), 100, 0);
        // Same range as kPitch, but kFlagRampInHertz makes it interpolate linearly in hertz;
        // kPitch interpolates in pitch, as FrequencyRampsInPitchUnlessHertzIsAsked checks.
        list->addParameter(kHertz, "Hertz", rangeSettings(20, 20000, kUnitFrequency, kFlagRampInHertz), 100, 0);
        list->addParameter(kWhole, "Whole", rangeSettings(0, 10, kUnitWhole), 0, 0);
        // The trailing 0.01f is the scale: setting -50 reports -50 from getParameterValue but
        // renders -0.5 in the row.
        list->addParameter(kPercent, "Percent", rangeSettings(-100, 100, kUnitPercent, 0, 0.01f), 0, 0);
        list->addParameter(kSwitch, "Switch", rangeSettings(0, 2, kUnitWhole, kFlagSwitchLike), 0, 0);
        // A discrete parameter takes a table index and renders the table entry: index 1 renders
        // 1.0, and a set value of 1.6 goes to index 2 and renders 2.0.
        ParameterSettings discrete = rangeSettings(0, 2, kUnitPlain);
        discrete.discreteValues = { 0.5f, 1.0f, 2.0f };
        list->addParameter(kDiscrete, "Discrete", discrete, 0, 0);
        kernel.bindParameterList(list);
        for (Parameter* p : list->parameters)
            kernel.setParameter(p->id, p->defaultValue, 0);
        kernel.settleParameterRamps();
        // With this set, a zero-length request ramps over 881 samples at 44.1 kHz, the length the
        // tests below count on.
        kernel.minimumRampLength = DSPKernel::minimumRampLengthFor(44100.0);
    }

    // Renders the given sub-block lengths and returns the concatenated row of `index`.
    std::vector<float> render(std::int32_t index, const std::vector<std::size_t>& blocks)
    {
        std::vector<float> out;
        // Each renderParameterBuffers call overwrites rows, so the slot's first n samples are
        // copied out before the next sub-block.
        for (const std::size_t n : blocks)
        {
            // Ramp state carries across calls, so any split of the same total length must give the
            // same joined row.
            kernel.renderParameterBuffers(n, rows);
            const float* row = rows.row(0, static_cast<std::size_t>(index));
            out.insert(out.end(), row, row + n);
        }
        return out;
    }

    // Counts and records switch-like changes in switchChanges and recordedChanges, which the
    // switch tests read.
    RecordingKernel kernel;
    // One row per slot; copy 0 of a slot is what render reads.
    ParameterBufferList rows;
};
}  // namespace

// Zero and negative rates give a minimum of 0 samples rather than a failure.
TEST(ParameterRamp, MinimumRampLengthPerSampleRate)
{
    const struct
    {
        double rate;
        std::uint64_t samples;
    } cases[] = { { 44100.0, 881 }, { 48000.0, 959 }, { 96000.0, 1919 }, { 0.0, 0 }, { -5.0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(DSPKernel::minimumRampLengthFor(c.rate), c.samples) << c.rate;
}

// Parameterised over ways of splitting a render into sub-blocks; every split must yield the same
// ramp.
class RampSubBlocks : public RampFixture, public ::testing::WithParamInterface<std::vector<std::size_t>>
{
};

// A jump from 0 to 1 with ramp length 0 takes the 881-sample minimum. Sample i is i/881, so
// row[440] ≈ 0.4994; each sample rises and stays below 1 until sample 881, which is exactly 1.
TEST_P(RampSubBlocks, LandsExactlyOnTargetInEqualSteps)
{
    kernel.setParameter(kLinear, 1.0f, 0);
    const std::vector<float> row = render(kLinear, GetParam());
    // Each partition totals more than 881 samples (the smallest, {881, 1}, gives 882), so the
    // landing sample is in the row.
    ASSERT_GT(row.size(), kRamp44k);
    EXPECT_EQ(row[0], 0.0f);
    for (std::size_t i = 1; i < kRamp44k; ++i)
    {
        ASSERT_NEAR(row[i], static_cast<float>(i) / 881.0f, 1e-5f) << i;
        ASSERT_GT(row[i], row[i - 1]) << i;
        ASSERT_LT(row[i], 1.0f) << i;
    }
    // Exact equality: the last step must land on the target itself, not merely near it.
    for (std::size_t i = kRamp44k; i < row.size(); ++i)
        ASSERT_EQ(row[i], 1.0f) << "exactly on target from sample " << i;
}

// The splits include a block ending one sample before the landing ({881, 1}), a one-sample start,
// a zero-length block, and a hundred 13-sample blocks that straddle the landing.
INSTANTIATE_TEST_SUITE_P(Partitions, RampSubBlocks,
                         ::testing::Values(std::vector<std::size_t> { 4096 }, std::vector<std::size_t> { 512, 512 },
                                           std::vector<std::size_t> { 881, 1 }, std::vector<std::size_t> { 1, 880, 7 },
                                           std::vector<std::size_t> { 300, 300, 300, 300 },
                                           std::vector<std::size_t> { 0, 17, 4096 }, std::vector<std::size_t>(100, 13)));

// After 300 of 881 samples the value is 300/881 ≈ 0.3405. Retargeting to 0 starts a fresh
// 881-sample ramp from there, so row[440] ≈ 0.3405 × (1 − 440/881) ≈ 0.1704 and row[881] is
// exactly 0.
TEST_F(RampFixture, RetargetMidRampGlidesFromWhereItIs)
{
    kernel.setParameter(kLinear, 1.0f, 0);
    render(kLinear, { 300 });
    kernel.setParameter(kLinear, 0.0f, 0);
    const std::vector<float> row = render(kLinear, { 1024 });
    const float reached = 300.0f / 881.0f;
    EXPECT_NEAR(row[0], reached, 1e-5f);
    EXPECT_NEAR(row[440], reached * (1.0f - 440.0f / 881.0f), 1e-5f);
    for (std::size_t i = 1; i < kRamp44k; ++i)
        ASSERT_LT(row[i], row[i - 1]) << i;
    EXPECT_EQ(row[kRamp44k], 0.0f);
}

// A requested length of 2000 is above the 881 minimum and is used as given: 0.5 at sample 1000 and
// exactly 1 at sample 2000.
TEST_F(RampFixture, LongerRampRequestsAreHonoured)
{
    kernel.setParameter(kLinear, 1.0f, 2000);
    const std::vector<float> row = render(kLinear, { 4096 });
    EXPECT_NEAR(row[1000], 0.5f, 1e-5f);
    EXPECT_EQ(row[2000], 1.0f);
}

// Both glide from 100 Hz to 1000 Hz over 1000 samples. The pitch row is linear in pitch, so
// halfway it is at the geometric mean √(100 × 1000) ≈ 316.23 Hz; the hertz row is linear in hertz,
// so halfway it is 550 Hz.
TEST_F(RampFixture, FrequencyRampsInPitchUnlessHertzIsAsked)
{
    kernel.setParameter(kPitch, 1000.0f, 1000);
    kernel.setParameter(kHertz, 1000.0f, 1000);
    // The target is reported in hertz before any render; the pitch parameter is only held to float
    // tolerance, the hertz one exactly.
    EXPECT_FLOAT_EQ(kernel.getParameterValue(kPitch), 1000.0f);
    EXPECT_EQ(kernel.getParameterValue(kHertz), 1000.0f);

    const std::vector<float> pitchRow = render(kPitch, { 4096 });
    // The render of kPitch filled every slot's row in the same call, so this is kHertz's row for
    // the same 4096 samples.
    const float* hertzRow = rows.row(0, kHertz);
    EXPECT_NEAR(pitchToFrequency(pitchRow[500]), 316.23f, 0.05f);
    EXPECT_NEAR(pitchRow[1000], frequencyToPitch(1000.0f), 1e-4f);
    EXPECT_NEAR(hertzRow[500], 550.0f, 1e-2f);
    EXPECT_EQ(hertzRow[1000], 1000.0f);
}

// Each case sets a value, reads it back, and renders 1000 samples, past the 881-sample ramp, so
// row.back() is the settled row value. Clamping applies to both the report and the row. Rounding
// and discrete kinds report the unrounded request but render the rounded or looked-up value.
// Percent reports in percent but renders scaled.
TEST_F(RampFixture, ValuesAreClampedScaledAndRounded)
{
    const struct
    {
        const char* label;
        std::int32_t index;
        float set;
        float rowEnd;
        float reported;
    } cases[] = {
        { "above range", kLinear, 7.0f, 1.0f, 1.0f },
        { "below range", kLinear, -1.0f, 0.0f, 0.0f },
        { "positive infinity", kLinear, std::numeric_limits<float>::infinity(), 1.0f, 1.0f },
        { "pitch below range", kPitch, 0.0f, frequencyToPitch(20.0f), 20.0f },
        { "percent carries its scale", kPercent, -50.0f, -0.5f, -50.0f },
        { "rounding keeps the requested value", kWhole, 1.4f, 1.0f, 1.4f },
        { "rounding up", kWhole, 2.6f, 3.0f, 2.6f },
        { "discrete index", kDiscrete, 1.6f, 2.0f, 1.6f },
        { "discrete index above range", kDiscrete, 9.0f, 2.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        // Out-of-range and infinite values are accepted and clamped; only NaN is refused, as the
        // next test shows.
        EXPECT_TRUE(kernel.setParameter(c.index, c.set, 0)) << c.label;
        EXPECT_FLOAT_EQ(kernel.getParameterValue(c.index), c.reported) << c.label;
        const std::vector<float> row = render(c.index, { 1000 });
        EXPECT_FLOAT_EQ(row.back(), c.rowEnd) << c.label;
    }
}

TEST_F(RampFixture, NaNIsRefusedAndChangesNothing)
{
    kernel.setParameter(kLinear, 0.25f, 0);
    kernel.setParameter(kSwitch, 1.0f, 0);
    // Renders past the ramp so the row already rests at 0.25 before the NaNs are tried.
    render(kLinear, { 1000 });
    const int changesBefore = kernel.switchChanges;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN must leave the target, the switch value, the switch change count and the rendered row
    // unchanged.
    for (const std::int32_t index : { kLinear, kPitch, kWhole, kSwitch, kDiscrete })
        EXPECT_FALSE(kernel.setParameter(index, nan, 0)) << index;

    EXPECT_EQ(kernel.getParameterValue(kLinear), 0.25f);
    EXPECT_EQ(kernel.getParameterValue(kSwitch), 1.0f);
    EXPECT_EQ(kernel.switchChanges, changesBefore);
    EXPECT_EQ(render(kLinear, { 64 }).back(), 0.25f);
}

// A switch-like parameter ignores the 10000-sample ramp and changes at once. The change is
// recorded immediately with the raw 5.0, while getParameterValue reports it clamped to 2.
TEST_F(RampFixture, SwitchLikeChangesAtOnceWithTheUnclampedValue)
{
    const int before = kernel.switchChanges;
    kernel.setParameter(kSwitch, 5.0f, 10000);
    EXPECT_EQ(kernel.getParameterValue(kSwitch), 2.0f);
    ASSERT_EQ(kernel.switchChanges, before + 1);
    EXPECT_EQ(kernel.recordedChanges().back(), (std::pair<std::int32_t, float> { kSwitch, 5.0f }));
    // Below range clamps to 0 in the reported value as well.
    kernel.setParameter(kSwitch, -3.0f, 0);
    EXPECT_EQ(kernel.getParameterValue(kSwitch), 0.0f);
}

// The table has three entries, so the index is held to 0..2 even though the range allows 5. Set 1
// gives entry 1 (1/2 → 0.5). Set 2.4 gives entry 2 (0.75), and so do 5 and 100. Set −2 gives entry
// 0 (0.25).
TEST(SyncRateParameter, HandsTheRateOfTheClampedIndex)
{
    RecordingKernel kernel;
    auto* list = new ConfigurableParameterList(1);
    // A range wider than the table: the index must still stay inside the table.
    auto* rate = new SyncRateParameter(0, "Rate", rangeSettings(0, 5, kUnitWhole, kFlagSwitchLike), 0, 0,
                                       { { 1, 4 }, { 1, 2 }, { 3, 4 } });
    // The parameter goes both into the slot at its id and into the parameter list, the two
    // containers the fixture's list fills through addParameter.
    list->slots[0] = rate;
    list->parameters.push_back(rate);
    kernel.bindParameterList(list);

    const struct
    {
        float set, rate;
    } cases[] = { { 1.0f, 0.5f }, { 2.4f, 0.75f }, { 5.0f, 0.75f }, { 100.0f, 0.75f }, { -2.0f, 0.25f } };
    for (const auto& c : cases)
    {
        kernel.setParameter(0, c.set, 0);
        // The recorded change carries the table's rate, not the index.
        EXPECT_EQ(kernel.recordedChanges().back().second, c.rate) << c.set;
    }
}

TEST_F(RampFixture, BadIndicesFailWithTheFixedText)
{
    auto* uiList = kernel.parameterList;
    EXPECT_NE(uiList, nullptr);
    // kSlotCount is 7, one past the last slot, so each of these indices is out of range.
    // setParameter must throw std::out_of_range with exactly this message, and getParameterValue
    // throws the same type.
    for (const std::int32_t index : { -1, static_cast<std::int32_t>(kSlotCount), 1000 })
    {
        try
        {
            kernel.setParameter(index, 0.0f, 0);
            ADD_FAILURE() << index;
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "invalid vector subscript");
        }
        EXPECT_THROW((void) kernel.getParameterValue(index), std::out_of_range);
    }
}

// Range 0..5 but only two discrete values: index 1 is accepted, and index 4 throws out_of_range
// and leaves the reported value at 1.
TEST(ParameterRampDiscrete, IndexPastTheValuesFails)
{
    RecordingKernel kernel;
    auto* list = new ConfigurableParameterList(1);
    ParameterSettings settings = rangeSettings(0, 5);
    settings.discreteValues = { 1.0f, 2.0f };
    list->addParameter(0, "Short", settings, 0, 0);
    kernel.bindParameterList(list);
    EXPECT_TRUE(kernel.setParameter(0, 1.0f, 0));
    EXPECT_THROW(kernel.setParameter(0, 4.0f, 0), std::out_of_range);
    EXPECT_EQ(kernel.getParameterValue(0), 1.0f);
}

// createPrivateCopies gives kLinear a row apart from the ramp's own data, refilled from the ramp
// on every render. A write to the copy is seen through row() for the rest of that sub-block, the
// ramp buffer keeps 0.5, and a copy index past the copies made falls back to copy 0.
TEST_F(RampFixture, PrivateCopiesChangeOneSubBlockOnly)
{
    rows.createPrivateCopies(kLinear);
    // A zero-length request ramps over 881 samples, so sample 1000 of this 1024-sample block is
    // already on 0.5.
    kernel.setParameter(kLinear, 0.5f, 0);
    kernel.renderParameterBuffers(1024, rows);
    float* copy = rows.row(0, kLinear);
    ASSERT_NE(copy, rows.rows[kLinear]->data);
    EXPECT_EQ(copy[1000], 0.5f);
    copy[1000] += 10.0f;
    EXPECT_EQ(rows.row(0, kLinear), copy);
    EXPECT_EQ(copy[1000], 10.5f) << "the copy stays valid within one sub-block";
    EXPECT_EQ(rows.rows[kLinear]->data[1000], 0.5f) << "the ramp itself is untouched";
    EXPECT_EQ(rows.row(3, kLinear), copy) << "a copy index beyond the copies reads copy 0";

    kernel.renderParameterBuffers(1024, rows);
    EXPECT_EQ(rows.row(0, kLinear)[1000], 0.5f) << "refreshed from the ramp every render";
}

// Steps: a jump to 0.25 over 64 samples, then a jump to 0.75 over 32. Then two renders with
// nothing set, where the row grows from 32 back to 64 and the new tail must still hold 0.75.
// Finally a 3524-sample ramp down to 0.25, still running over the next two blocks.
TEST_F(RampFixture, RestingRowsFollowNewTargetsLengthsAndRamps)
{
    // Renders while every ramp rests are skipped; a new target, a ramp or a new length must
    // still reach the row. NaN: nothing set before that render.
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    struct Step
    {
        std::uint64_t length;
        float set;
        std::uint64_t rampSamples;
        bool constant;
        float first, last;  // NaN: a falling ramp, checked by order only
    } steps[] = {
        { 64, 0.25f, 0, true, 0.25f, 0.25f },   { 32, 0.75f, 0, true, 0.75f, 0.75f },
        { 32, none, 0, true, 0.75f, 0.75f },     { 64, none, 0, true, 0.75f, 0.75f },
        { 64, 0.25f, 4 * kRamp44k, false, none, none }, { 64, none, 0, false, none, none },
    };
    for (const Step& s : steps)
    {
        if (! std::isnan(s.set))
        {
            kernel.setParameter(kLinear, s.set, s.rampSamples);
            // settleParameterRamps turns a zero-length request into an immediate jump instead of
            // an 881-sample ramp, so the next row is constant.
            if (s.rampSamples == 0)
                kernel.settleParameterRamps();  // a jump
        }
        kernel.renderParameterBuffers(s.length, rows);
        const float* row = rows.row(0, kLinear);
        ASSERT_NE(row, nullptr);
        // constant is true while the row holds one value throughout and false during a ramp.
        EXPECT_EQ(rows.rows[kLinear]->constant, s.constant) << "length " << s.length;
        if (std::isnan(s.first))
            EXPECT_GT(row[0], row[s.length - 1]);
        else
        {
            EXPECT_EQ(row[0], s.first);
            EXPECT_EQ(row[s.length - 1], s.last) << "length " << s.length;
        }
    }
    // 100 × 64 = 6400 more samples outlast what is left of the 4 × 881 = 3524-sample ramp, 128
    // samples of which were already rendered.
    for (int i = 0; i < 100; ++i)
        kernel.renderParameterBuffers(64, rows);
    EXPECT_TRUE(rows.rows[kLinear]->constant);
    EXPECT_EQ(rows.row(0, kLinear)[63], 0.25f) << "the ramp lands and rests on its target";
}

/*
 * Exercises DSPKernel through a RecordingKernel bound to a seven-slot list. The tests cover the
 * display values and ui flags reserved at binding, and how display values are written as
 * normalised or plain numbers. They also check that randomising queues a single reset run by the
 * next process call, that random values keep to each parameter's range and kind and repeat under
 * one seed, and how links resolve through linkTargetName. The fixture binds the list, sets every
 * default and settles the ramps, so each test starts from settled defaults.
 */
#include <gtest/gtest.h>

#include "KernelTestSupport.h"

#include <algorithm>
#include <set>

namespace
{
// A kernel with a mix of parameter kinds for display and randomisation tests.
class KernelFixture : public ::testing::Test
{
protected:
    // Slot numbers double as parameter ids and as indices into uiValues, uiFlags and the seen sets
    // below; kSlotCount sizes them all.
    enum Slot : std::int32_t
    {
        kAttack,      // 0.1..50 ms, cubic, one display value, sets its ui flag
        kGain,        // -24..24 dB, displays the plain value
        kView,        // editor-only slot with two display values
        kOnOff,       // switch
        kSteps,       // whole number 0..10
        kFrequency,   // 20..20000 Hz, pitch curve
        kSkipped,     // never randomised
        kSlotCount
    };

    // rows holds one parameter buffer per slot for renderParameterBuffers.
    KernelFixture() : rows(kSlotCount)
    {
        list = new ConfigurableParameterList(kSlotCount);
        ParameterSettings attack = rangeSettings(0.1f, 50.0f, kUnitMilliseconds, kFlagDisplaySetsUiFlag);
        attack.fromNormalised = cubicCurveFromNormalised;
        attack.toNormalised = cubicCurveToNormalised;
        // The last argument is how many display values the slot reserves: Attack and Gain one,
        // OnOff, Steps, Frequency and Skipped none, which BindingReservesDisplayValues checks for
        // Attack and OnOff.
        list->addParameter(kAttack, "Attack", attack, 1.0f, 1);
        list->addParameter(kGain, "Gain", rangeSettings(-24, 24, kUnitDecibels, kFlagDisplayPlainValue), 0, 1);
        list->addParameterUI(kView, "View", 2);
        list->addParameter(kOnOff, "OnOff", rangeSettings(0, 1, kUnitSwitch, kFlagSwitchLike), 0, 0);
        list->addParameter(kSteps, "Steps", rangeSettings(0, 10, kUnitWhole), 0, 0);
        ParameterSettings frequency = rangeSettings(20, 20000, kUnitFrequency, kFlagRampInHertz);
        frequency.fromNormalised = pitchCurveFromNormalised;
        frequency.toNormalised = pitchCurveToNormalised;
        list->addParameter(kFrequency, "Frequency", frequency, 1000, 0);
        list->addParameter(kSkipped, "Skipped", rangeSettings(0, 1), 0.5f, 0);
        // Skipped is kept out of every randomisation through the list's skip list, as
        // RandomValuesStayInRangeAndRespectTheirKind asserts.
        list->skip = { kSkipped };
        kernel.bindParameterList(list);
        // Setting each default and then settling the ramps keeps ramp state from leaking into the
        // tests.
        for (Parameter* p : list->parameters)
            kernel.setParameter(p->id, p->defaultValue, 0);
        kernel.settleParameterRamps();
    }

    RecordingKernel kernel;
    ConfigurableParameterList* list = nullptr;
    ParameterBufferList rows;
};
}  // namespace

TEST_F(KernelFixture, BindingReservesDisplayValues)
{
    ASSERT_EQ(kernel.uiValues.size(), static_cast<std::size_t>(kSlotCount));
    ASSERT_EQ(kernel.uiFlags.size(), static_cast<std::size_t>(kSlotCount));
    EXPECT_NE(kernel.uiValues[kAttack], nullptr);
    EXPECT_NE(kernel.uiValues[kView], nullptr);
    EXPECT_EQ(kernel.uiValues[kOnOff], nullptr);
    EXPECT_EQ(kernel.uiValues[kView][1], 0.0f);
    for (const auto* flag : kernel.uiFlags)
        EXPECT_EQ(*flag, 0);
    // Index 2 lies past View's two display values, so the read falls back to 0.
    EXPECT_EQ(kernel.readUiValue(kView, 2), 0.0f) << "past the slot's values";

    auto* other = new ConfigurableParameterList(1);
    // The second bind is refused, so other is freed here by the test.
    kernel.bindParameterList(other);  // bound once only
    EXPECT_EQ(kernel.parameterList, list);
    delete other;
}

TEST_F(KernelFixture, DisplayValuesAreNormalisedOrPlain)
{
    kernel.displayEnabled = true;
    // 6.3375 ms is the cubic curve's middle, 0.1 + 49.9 * 0.5^3 = 6.3375, so Attack displays the
    // normalised 0.5 and, through kFlagDisplaySetsUiFlag, raises its ui flag.
    kernel.setParameter(kAttack, 6.3375f, 0);
    kernel.setParameter(kGain, -6.0f, 0);
    kernel.renderParameterBuffers(256, rows);
    kernel.writeDisplayValues(rows, { kAttack, kGain, kView, kOnOff });
    EXPECT_NEAR(kernel.readUiValue(kAttack, 0), 0.5f, 1e-5f);
    EXPECT_EQ(kernel.readUiFlag(kAttack), 1);
    // Gain carries kFlagDisplayPlainValue, so -6 dB is shown as it is and no flag is raised.
    EXPECT_EQ(kernel.readUiValue(kGain, 0), -6.0f);
    EXPECT_EQ(kernel.readUiFlag(kGain), 0);

    kernel.displayEnabled = false;
    kernel.setParameter(kGain, 12.0f, 0);
    kernel.renderParameterBuffers(256, rows);
    kernel.writeDisplayValues(rows, { kAttack, kGain });
    EXPECT_EQ(kernel.readUiValue(kGain, 0), -6.0f) << "keeps its last value while display is off";
}

TEST_F(KernelFixture, PendingResetRunsOnceBeforeProcessing)
{
    kernel.process(64, 0, 0);
    EXPECT_EQ(kernel.resets, 0);
    // Two randomisations before any processing still cost one reset, run by the next process call
    // and not again by the one after.
    kernel.randomiseParameters();
    kernel.randomiseParameters();
    EXPECT_TRUE(kernel.resetPending);
    kernel.process(64, 0, 0);
    kernel.process(64, 0, 0);
    EXPECT_EQ(kernel.resets, 1);
}

TEST_F(KernelFixture, RandomValuesStayInRangeAndRespectTheirKind)
{
    kernel.seedRandom(7);
    std::set<float> seen[kSlotCount];
    for (int draw = 0; draw < 200; ++draw)
    {
        for (const auto& [parameter, value] : kernel.randomiseParameters())
        {
            ASSERT_NE(parameter->id, kSkipped);
            ASSERT_GE(value, parameter->minValue) << parameter->name;
            ASSERT_LE(value, parameter->maxValue) << parameter->name;
            if (parameter->unitType == kUnitWhole || parameter->unitType == kUnitSwitch)
            {
                ASSERT_EQ(value, std::round(value)) << parameter->name;
            }
            seen[parameter->id].insert(value);
        }
    }
    EXPECT_EQ(seen[kOnOff], (std::set<float> { 0.0f, 1.0f }));
    // Two hundred draws over eleven whole numbers are expected to reach each of them.
    EXPECT_EQ(seen[kSteps].size(), 11u) << "every whole number drawn";
    for (const std::int32_t index : { kAttack, kGain, kFrequency })
    {
        // Spread over the range, not pinned at one end.
        const Parameter& p = *list->parameterAt(static_cast<std::size_t>(index));
        const float middle = 0.5f * (p.minValue + p.maxValue);
        // Over 150 distinct values in 200 draws, with values on both sides of the linear midpoint
        // (10010 Hz for Frequency), show a spread rather than a pinned end.
        EXPECT_GT(seen[index].size(), 150u) << p.name;
        EXPECT_LT(*seen[index].begin(), middle) << p.name;
        EXPECT_GT(*seen[index].rbegin(), middle) << p.name;
    }
}

TEST_F(KernelFixture, SeedingMakesRandomisationRepeatable)
{
    // Reseeding before each call makes the lambda's draws depend only on the seed.
    const auto values = [this](std::uint32_t seed) {
        kernel.seedRandom(seed);
        std::vector<float> out;
        for (const auto& entry : kernel.randomiseParameters())
            out.push_back(entry.second);
        return out;
    };
    EXPECT_EQ(values(42), values(42));
    EXPECT_NE(values(42), values(43));
}

TEST(DSPKernelLinks, ResolveThroughLinkTargetNameAndMarkTheChosenTarget)
{
    class PrefixingKernel : public RecordingKernel
    {
    public:
        // Prefixing with Band makes Low and High resolve to BandLow and BandHigh, and Missing to
        // BandMissing, which the list lacks, leaving its target null.
        std::string linkTargetName(std::string name) override { return "Band" + name; }
    };
    PrefixingKernel kernel;
    kernel.displayEnabled = true;
    auto* list = new ConfigurableParameterList(3);
    std::vector<ParameterLink> links { { "Low", nullptr }, { "High", nullptr }, { "Missing", nullptr } };
    ParameterSettings selector = rangeSettings(0, 2, kUnitWhole, kFlagSwitchLike);
    selector.links = &links;
    list->addParameter(0, "Selector", selector, 0, 0);
    list->addParameter(1, "BandLow", rangeSettings(0, 1), 0, 0);
    list->addParameter(2, "BandHigh", rangeSettings(0, 1), 0, 0);
    kernel.bindParameterList(list);
    EXPECT_EQ(links[0].target, list->parameterAt(1));
    EXPECT_EQ(links[1].target, list->parameterAt(2));
    EXPECT_EQ(links[2].target, nullptr);

    ParameterBufferList rows(3);
    // Selector value 1 chooses links[1], whose target is slot 2, so only slot 2's ui flag is
    // raised.
    kernel.setParameter(0, 1.0f, 0);
    kernel.writeDisplayValues(rows, {});
    EXPECT_EQ(kernel.readUiFlag(2), 1);
    EXPECT_EQ(kernel.readUiFlag(1), 0);
    kernel.setParameter(0, 2.0f, 0);  // a link without a target marks nothing
    kernel.writeDisplayValues(rows, {});
    EXPECT_EQ(kernel.readUiFlag(1), 0);
}

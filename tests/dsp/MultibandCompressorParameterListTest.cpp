/*
 * Pins down the catalogue that MultibandCompressorParameterList builds: 63 slots indexed by id, of
 * which 58 hold Parameters and 5 are editor-only entries. For each parameter it checks the range,
 * default, unit, ramp kind, display text and normalised curve. The ParameterCatalogueTest fixture
 * builds one list per test and finds parameters by name with byId, so the checks read as lookups
 * by identifier rather than by slot number. Creation order, the randomisation skip list, the
 * output-gain indices and the display-value list are all compared against literal index sets, so
 * renumbering any slot means updating them together.
 */
#include "engine/parameters/MultibandCompressorParameterList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace
{
using Index = MultibandCompressorParameterIndex;

class ParameterCatalogueTest : public ::testing::Test
{
protected:
    // Searches the created parameters by name, one by one. It throws instead of returning null, so
    // a misspelt id fails the test at once; editor-only slots are not in list.parameters and
    // cannot be found here.
    Parameter& byId(const std::string& id)
    {
        for (Parameter* p : list.parameters)
            if (p->name == id)
                return *p;
        throw std::runtime_error("no parameter " + id);
    }

    MultibandCompressorParameterList list;
};

TEST_F(ParameterCatalogueTest, HasSixtyThreeSlotsOfWhichFiveAreEditorOnly)
{
    ASSERT_EQ(list.slots.size(), 63u);
    EXPECT_EQ(list.parameters.size(), 58u);
    std::set<std::string> names;
    std::vector<int> editorOnly;
    // Walks every slot to check that the slot index equals its id, that no name contains a colon
    // and that names are unique, and collects the slots that are not Parameters.
    for (std::size_t i = 0; i < list.slots.size(); ++i)
    {
        ParameterBase* slot = list.slots[i];
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot->id, static_cast<int>(i));
        EXPECT_EQ(slot->name.find(':'), std::string::npos);
        names.insert(slot->name);
        if (dynamic_cast<Parameter*>(slot) == nullptr)
            editorOnly.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(names.size(), 63u);
    // Editor-only slots sit at 12, 24, 36, 48 and 55. Each comes just before the low, mid and high
    // band blocks, the side-chain block and the side-chain filters, and 63 − 5 = 58 matches the
    // parameter count above.
    EXPECT_EQ(editorOnly, (std::vector<int> { 12, 24, 36, 48, 55 }));
    EXPECT_EQ(list.slots[12]->uiValueCount, 6);
    EXPECT_EQ(list.slots[55]->uiValueCount, 2);
    EXPECT_EQ(list.slots[24]->uiValueCount, 1);
}

TEST_F(ParameterCatalogueTest, ParametersAreCreatedInTheProductOrder)
{
    // list.parameters follows creation order, which differs from slot order in places: OutputGain
    // (2) comes before InputGain (1), and Knee (6) comes after LimiterOnOff (9). Slots 12, 24, 36,
    // 48 and 55 are absent because they hold no Parameter.
    const std::vector<int> order { 0,  2,  1,  3,  4,  5,  8,  7,  9,  6,  10, 11, 13, 14, 16, 15, 17, 20, 21, 18,
                                   19, 22, 23, 25, 26, 28, 27, 29, 32, 33, 30, 31, 34, 35, 37, 38, 40, 39, 41, 44,
                                   45, 42, 43, 46, 47, 49, 50, 51, 52, 53, 54, 56, 57, 58, 59, 60, 61, 62 };
    std::vector<int> actual;
    for (Parameter* p : list.parameters)
        actual.push_back(p->id);
    EXPECT_EQ(actual, order);
}

// One row of the slot table: index into slots, name, range, default, whether the parameter is
// switch-like, and its unit type code.
struct SlotCase
{
    int index;
    const char* id;
    float minValue;
    float maxValue;
    float defaultValue;
    bool switchLike;
    int unitType;
};

TEST_F(ParameterCatalogueTest, IdsRangesDefaultsAndKinds)
{
    const SlotCase cases[] = {
        { 0, "DryWet", 0, 100, 100, false, 3 },
        { 1, "InputGain", -36, 36, 0, false, 10 },
        { 2, "OutputGain", -36, 36, 0, false, 10 },
        { 3, "DryGain", -36, 36, 0, false, 10 },
        { 4, "AttackFactor", -100, 100, 0, false, 3 },
        { 5, "ReleaseFactor", -100, 100, 0, false, 3 },
        { 6, "Knee", 0.01f, 12, 4, false, 10 },
        { 7, "BelowCompressorAttackExpander", 0, 1, 0, true, 2 },
        { 8, "LookAhead", 0, 2, 0, true, 1 },
        { 9, "LimiterOnOff", 0, 1, 0, true, 2 },
        { 10, "LowBandFrequency", 20, 20000, 250, false, 8 },
        { 11, "HighBandFrequency", 20, 20000, 2500, false, 8 },
        { 13, "LowBandCompressorState", 0, 1, 1, true, 2 },
        { 14, "LowBandAboveThreshold", -54, 0, -12, false, 10 },
        { 15, "LowBandAboveRatio", 0.5f, 32, 1, false, 12 },
        { 16, "LowBandBelowThreshold", -60, -6, -24, false, 10 },
        { 17, "LowBandBelowRatio", 0.5f, 16, 1, false, 12 },
        { 18, "LowBandAttack", 0.1f, 50, 1, false, 5 },
        { 19, "LowBandRelease", 1, 1000, 50, false, 5 },
        { 20, "LowBandInput", -24, 24, 0, false, 10 },
        { 21, "LowBandOutput", -24, 24, 0, false, 10 },
        { 22, "LowBandMute", 0, 1, 0, true, 2 },
        { 23, "LowBandSolo", 0, 1, 0, true, 2 },
        { 25, "MidBandCompressorState", 0, 1, 1, true, 2 },
        { 26, "MidBandAboveThreshold", -54, 0, -12, false, 10 },
        { 27, "MidBandAboveRatio", 0.5f, 32, 1, false, 12 },
        { 28, "MidBandBelowThreshold", -60, -6, -24, false, 10 },
        { 29, "MidBandBelowRatio", 0.5f, 16, 1, false, 12 },
        { 30, "MidBandAttack", 0.1f, 50, 1, false, 5 },
        { 31, "MidBandRelease", 1, 1000, 50, false, 5 },
        { 32, "MidBandInput", -24, 24, 0, false, 10 },
        { 33, "MidBandOutput", -24, 24, 0, false, 10 },
        { 34, "MidBandMute", 0, 1, 0, true, 2 },
        { 35, "MidBandSolo", 0, 1, 0, true, 2 },
        { 37, "HighBandCompressorState", 0, 1, 1, true, 2 },
        { 38, "HighBandAboveThreshold", -54, 0, -12, false, 10 },
        { 39, "HighBandAboveRatio", 0.5f, 32, 1, false, 12 },
        { 40, "HighBandBelowThreshold", -60, -6, -24, false, 10 },
        { 41, "HighBandBelowRatio", 0.5f, 16, 1, false, 12 },
        { 42, "HighBandAttack", 0.1f, 50, 1, false, 5 },
        { 43, "HighBandRelease", 1, 1000, 50, false, 5 },
        { 44, "HighBandInput", -24, 24, 0, false, 10 },
        { 45, "HighBandOutput", -24, 24, 0, false, 10 },
        { 46, "HighBandMute", 0, 1, 0, true, 2 },
        { 47, "HighBandSolo", 0, 1, 0, true, 2 },
        { 49, "SidechainMode", 0, 2, 0, true, 1 },
        { 50, "LowBandSidechainState", 0, 1, 1, true, 2 },
        { 51, "MidBandSidechainState", 0, 1, 1, true, 2 },
        { 52, "HighBandSidechainState", 0, 1, 1, true, 2 },
        { 53, "SidechainGain", -24, 36, 0, false, 10 },
        { 54, "SidechainListen", 0, 1, 0, true, 2 },
        { 56, "SidechainHighPassState", 0, 1, 0, true, 2 },
        { 57, "SidechainLowPassState", 0, 1, 0, true, 2 },
        { 58, "SidechainHighPassFrequency", 20, 20000, 25, false, 8 },
        { 59, "SidechainHighPassResonance", -24, 24, -3, false, 10 },
        { 60, "SidechainLowPassFrequency", 20, 20000, 12000, false, 8 },
        { 61, "SidechainLowPassResonance", -24, 24, -3, false, 10 },
        { 62, "BandSelector", 0, 2, 0, true, 1 },
    };
    // There are 58 rows, one per Parameter, so every real parameter in the list is covered.
    ASSERT_EQ(std::size(cases), 58u);
    for (const SlotCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        Parameter* p = list.parameterAt(static_cast<std::size_t>(c.index));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name, c.id);
        EXPECT_FLOAT_EQ(p->minValue, c.minValue);
        EXPECT_FLOAT_EQ(p->maxValue, c.maxValue);
        EXPECT_FLOAT_EQ(p->defaultValue, c.defaultValue);
        EXPECT_EQ(p->isSwitchLike(), c.switchLike);
        // Switch-like parameters are exactly those built without a ramp, so the two expectations
        // must agree on every row.
        EXPECT_EQ(p->rampState.ramp == nullptr, c.switchLike);
        EXPECT_EQ(p->unitType, c.unitType);
    }
}

TEST_F(ParameterCatalogueTest, FlagsScalesAndCurvesThatTheKernelReliesOn)
{
    // Crossovers ramp in hertz, side-chain filter frequencies in pitch.
    EXPECT_FALSE(byId("LowBandFrequency").rampsInPitch());
    EXPECT_FALSE(byId("HighBandFrequency").rampsInPitch());
    EXPECT_TRUE(byId("SidechainHighPassFrequency").rampsInPitch());
    EXPECT_TRUE(byId("SidechainLowPassFrequency").rampsInPitch());
    // The attack and release factors carry a scale of 0.01 while DryWet keeps 1.0, though both
    // display as percent in the text cases below.
    EXPECT_FLOAT_EQ(byId("AttackFactor").scale, 0.01f);
    EXPECT_FLOAT_EQ(byId("ReleaseFactor").scale, 0.01f);
    EXPECT_FLOAT_EQ(byId("DryWet").scale, 1.0f);
    for (const char* id : { "LowBandAttack", "MidBandRelease", "HighBandAttack" })
        EXPECT_EQ(byId(id).flags & kFlagDisplaySetsUiFlag, kFlagDisplaySetsUiFlag) << id;
    EXPECT_EQ(byId("SidechainHighPassResonance").flags & kFlagDisplayPlainValue, kFlagDisplayPlainValue);
    // Knee has no normalised curve function, unlike the frequencies, ratios and times checked in
    // NormalisedMappings.
    EXPECT_EQ(byId("Knee").fromNormalised, nullptr);
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

TEST_F(ParameterCatalogueTest, Texts)
{
    // Texts follow the unit. Release 1000 switches to seconds as 1.0s while 50 stays 50ms, attack
    // 0.1 rounds to 0ms, the ratio 4.4375 shows one decimal, and choice parameters show labels
    // such as Mid or External.
    const TextCase cases[] = {
        { "Knee", 4.0f, "4dB" },
        { "LowBandRelease", 1000.0f, "1.0s" },
        { "LowBandRelease", 50.0f, "50ms" },
        { "LowBandAttack", 0.1f, "0ms" },
        { "DryWet", 100.0f, "100%" },
        { "AttackFactor", -50.0f, "-50%" },
        { "LowBandFrequency", 250.0f, "250Hz" },
        { "LookAhead", 2.0f, "2" },
        { "BandSelector", 1.0f, "Mid" },
        { "BandSelector", 2.0f, "High" },
        { "SidechainMode", 0.0f, "Off" },
        { "SidechainMode", 2.0f, "External" },
        { "LimiterOnOff", 1.0f, "On" },
        { "LowBandMute", 0.0f, "Off" },
        { "MidBandAboveRatio", 4.4375f, "4.4" },
        { "SidechainGain", -12.4f, "-12dB" },
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(byId(c.id).getText(c.value), c.text) << c.id << " " << c.value;
}

// One round trip: the normalised input, the expected plain value, and the tolerance for the
// forward mapping; the way back is always checked to 1e-4.
struct MappingCase
{
    const char* id;
    float normalised;
    float plain;
    float tolerance;
};

TEST_F(ParameterCatalogueTest, NormalisedMappings)
{
    // Frequencies use the pitch curve, so 0.5 lands at the geometric middle √(20·20000) ≈ 632.46
    // Hz. Ratios and times match min + (max − min)·x³ at these points. So 0.5 gives 0.5 +
    // 31.5·0.125 = 4.4375 for the above ratio, 0.1 + 49.9·0.125 = 6.3375 for attack and 1 +
    // 999·0.125 = 125.875 for release.
    const MappingCase cases[] = {
        { "LowBandFrequency", 0.0f, 20.0f, 0.01f },
        { "LowBandFrequency", 0.5f, 632.46f, 0.5f },   // geometric middle of 20..20000 Hz
        { "HighBandFrequency", 1.0f, 20000.0f, 2.0f },
        { "SidechainLowPassFrequency", 0.5f, 632.46f, 0.5f },
        { "LowBandAboveRatio", 0.0f, 0.5f, 1e-5f },
        { "LowBandAboveRatio", 0.5f, 4.4375f, 1e-4f },
        { "LowBandAboveRatio", 1.0f, 32.0f, 1e-4f },
        { "LowBandBelowRatio", 0.5f, 0.5f + 15.5f * 0.125f, 1e-4f },
        { "LowBandAttack", 0.5f, 6.3375f, 1e-4f },
        { "LowBandRelease", 0.5f, 125.875f, 1e-3f },
    };
    for (const MappingCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        Parameter& p = byId(c.id);
        ASSERT_TRUE(p.hasCurves());
        float value = c.normalised;
        // The curve functions rewrite the buffer in place, so the same variable is mapped forward
        // and then back.
        p.fromNormalised(p.minValue, p.maxValue, &value, 1);
        EXPECT_NEAR(value, c.plain, c.tolerance);
        p.toNormalised(p.minValue, p.maxValue, &value, 1);
        EXPECT_NEAR(value, c.normalised, 1e-4f);
    }
}

TEST_F(ParameterCatalogueTest, RandomisationSkipsEverythingButTheBandShapeAndLimiter)
{
    const std::vector<std::size_t> skip = list.randomiseSkipList();
    // The 31 skipped ids leave 27 that are randomised. These are LimiterOnOff and both crossovers
    // (9, 10, 11), plus offsets 1 to 8 after each band's state slot 13, 25 and 37: thresholds,
    // ratios, attack, release, input and output. 58 − 27 = 31.
    EXPECT_EQ(skip.size(), 31u);
    std::set<std::size_t> randomised;
    for (Parameter* p : list.parameters)
        if (std::find(skip.begin(), skip.end(), static_cast<std::size_t>(p->id)) == skip.end())
            randomised.insert(static_cast<std::size_t>(p->id));
    std::set<std::size_t> expected { 9, 10, 11 };
    for (std::size_t base : { 13u, 25u, 37u })
        for (std::size_t offset = 1; offset <= 8; ++offset)
            expected.insert(base + offset);
    EXPECT_EQ(randomised, expected);
    // The output-gain indices are the global OutputGain (2) and each band's output (21, 33, 45).
    EXPECT_EQ(list.outputGainIndices(), (std::vector<std::size_t> { 2, 21, 33, 45 }));
    // displayValueParameters is a free function returning each band's attack and release slots.
    EXPECT_EQ(displayValueParameters(), (std::vector<std::size_t> { 18, 19, 30, 31, 42, 43 }));
}
} // namespace

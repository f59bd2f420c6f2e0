/*
 * Tests the parameter model shared by the processors: pitch and frequency conversion, and the
 * in-place pitch and cubic curves between normalised and plain values. It also covers text
 * formatting per unit type, discrete-value lookup, ramp setup at construction and slot filling in
 * ParameterList. Parameters are built directly from ParameterSettings made by makeSettings, so
 * each case sets only range, unit and flags. Error paths are checked by exception type and exact
 * what() text through expectThrowWithText, so the out-of-range cases all expect the fixed
 * index-error strings that the last test pins down.
 */
#include <gtest/gtest.h>

#include "engine/parameters/IndexErrors.h"
#include "engine/parameters/ParameterCurves.h"
#include "engine/parameters/ParameterList.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A quiet NaN input for the conversion and curve cases whose results must not be NaN.
constexpr float kQuietNaN = std::numeric_limits<float>::quiet_NaN();

ParameterSettings makeSettings(float minValue, float maxValue, std::int32_t unitType, std::uint32_t flags = 0)
{
    ParameterSettings settings;
    settings.minValue = minValue;
    settings.maxValue = maxValue;
    settings.unitType = unitType;
    settings.flags = flags;
    return settings;
}

class SimpleParameterList : public ParameterList
{
public:
    // Starts with every slot empty, so addParameter and addParameterUI are tested against a known
    // size; output gains are not needed here.
    explicit SimpleParameterList(std::size_t slotCount) { slots.resize(slotCount, nullptr); }
    std::vector<std::size_t> outputGainIndices() const override { return {}; }
};

// Passes only if call throws Exception with exactly this what() text. Returning normally is a
// failure, and a different exception type escapes to gtest as an error.
template <typename Exception, typename Call>
void expectThrowWithText(Call call, const std::string& text)
{
    try
    {
        call();
        ADD_FAILURE() << "expected an exception with \"" << text << "\"";
    }
    catch (const Exception& error)
    {
        EXPECT_EQ(std::string(error.what()), text);
    }
}
}  // namespace

struct ConversionCase
{
    const char* label;
    float (*convert)(float);
    float input;
    float expected;
    float tolerance;
};

TEST(PitchConversion, MatchesReferencePoints)
{
    // 69 maps to 440 Hz and 0 to 8.175799 Hz, consistent with the standard MIDI pitch scale. −1500
    // is the floor that gives exactly 0 Hz, and frequencyToPitch maps 0 Hz, negative and NaN
    // inputs to that floor; pitches above 1499 are capped there.
    const ConversionCase cases[] = {
        { "A4", pitchToFrequency, 69.0f, 440.0f, 0.01f },
        { "pitch 0", pitchToFrequency, 0.0f, 8.175799f, 1e-5f },
        { "zero frequency pitch", pitchToFrequency, -1500.0f, 0.0f, 0.0f },
        { "below zero frequency pitch", pitchToFrequency, -4000.0f, 0.0f, 0.0f },
        { "top is capped at 1499", pitchToFrequency, 2000.0f, pitchToFrequency(1499.0f), 0.0f },
        { "440 Hz", frequencyToPitch, 440.0f, 69.0f, 1e-3f },
        { "pitch zero frequency", frequencyToPitch, 8.175799f, 0.0f, 1e-4f },
        { "0 Hz", frequencyToPitch, 0.0f, -1500.0f, 0.0f },
        { "negative", frequencyToPitch, -20.0f, -1500.0f, 0.0f },
        { "NaN", frequencyToPitch, kQuietNaN, -1500.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.convert(c.input), c.expected, c.tolerance) << c.label;
    // The floor round-trips exactly: 0 Hz goes to −1500 and back to 0 Hz.
    EXPECT_EQ(pitchToFrequency(frequencyToPitch(0.0f)), 0.0f);
}

struct CurveCase
{
    const char* label;
    CurveFunction curve;
    float minValue, maxValue, input, expected, tolerance;
};

TEST(ParameterCurves, MapSingleValues)
{
    // The pitch curve clamps inputs outside 0 to 1 and gives the minimum for NaN.
    // pitchCurveToNormalised maps 5 Hz, below the 20 Hz minimum, to 0. An empty cubic range such
    // as 3 to 3 gives 0.
    const CurveCase cases[] = {
        { "pitch from 0", pitchCurveFromNormalised, 20.0f, 20000.0f, 0.0f, 20.0f, 1e-3f },
        { "pitch from 1", pitchCurveFromNormalised, 20.0f, 20000.0f, 1.0f, 20000.0f, 0.05f },
        { "pitch from 0.5: geometric middle", pitchCurveFromNormalised, 20.0f, 20000.0f, 0.5f, 632.456f, 0.01f },
        { "pitch from clamps below", pitchCurveFromNormalised, 20.0f, 20000.0f, -1.0f, 20.0f, 1e-3f },
        { "pitch from clamps above", pitchCurveFromNormalised, 20.0f, 20000.0f, 3.0f, 20000.0f, 0.05f },
        { "pitch from NaN gives the minimum", pitchCurveFromNormalised, 20.0f, 20000.0f, kQuietNaN, 20.0f, 1e-3f },
        { "pitch to, middle", pitchCurveToNormalised, 20.0f, 20000.0f, 632.456f, 0.5f, 1e-5f },
        { "pitch to clamps", pitchCurveToNormalised, 20.0f, 20000.0f, 5.0f, 0.0f, 1e-6f },
        { "cubic from 0", cubicCurveFromNormalised, 0.5f, 32.0f, 0.0f, 0.5f, 0.0f },
        { "cubic from 0.5", cubicCurveFromNormalised, 0.5f, 32.0f, 0.5f, 4.4375f, 1e-5f },
        { "cubic from 1", cubicCurveFromNormalised, 0.5f, 32.0f, 1.0f, 32.0f, 1e-5f },
        { "cubic attack middle", cubicCurveFromNormalised, 0.1f, 50.0f, 0.5f, 6.3375f, 1e-5f },
        { "cubic release middle", cubicCurveFromNormalised, 1.0f, 1000.0f, 0.5f, 125.875f, 1e-3f },
        { "cubic to 4.4375", cubicCurveToNormalised, 0.5f, 32.0f, 4.4375f, 0.5f, 1e-6f },
        { "cubic to clamps above", cubicCurveToNormalised, 0.5f, 32.0f, 100.0f, 1.0f, 1e-6f },
        { "cubic to on an empty range", cubicCurveToNormalised, 3.0f, 3.0f, 3.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        float value = c.input;
        // Each curve function takes min, max, a buffer and a count, and rewrites the buffer in
        // place.
        c.curve(c.minValue, c.maxValue, &value, 1);
        EXPECT_NEAR(value, c.expected, c.tolerance) << c.label;
    }
}

TEST(ParameterCurves, FullRowsRoundTrip)
{
    // A full row of kMaxRowLength evenly spaced values from 0 to 1 tests the block path, not just
    // single values.
    std::vector<float> row(kMaxRowLength);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<float>(i) / static_cast<float>(row.size() - 1);
    const std::vector<float> original = row;

    // The cube root resolves values next to the minimum only to about 1e-3.
    const struct
    {
        CurveFunction from, to;
        float tolerance;
    } pairs[] = { { pitchCurveFromNormalised, pitchCurveToNormalised, 2e-4f },
                  { cubicCurveFromNormalised, cubicCurveToNormalised, 2e-3f } };
    for (const auto& [from, to, tolerance] : pairs)
    {
        row = original;
        from(20.0f, 20000.0f, row.data(), static_cast<std::int32_t>(row.size()));
        // Forward-mapped rows must never decrease, so the inverse is well defined before the round
        // trip is checked.
        for (std::size_t i = 1; i < row.size(); ++i)
            ASSERT_GE(row[i], row[i - 1]) << "curves rise monotonically, at " << i;
        to(20.0f, 20000.0f, row.data(), static_cast<std::int32_t>(row.size()));
        for (std::size_t i = 0; i < row.size(); ++i)
            ASSERT_NEAR(row[i], original[i], tolerance) << i;
    }
}

struct ValueTextCase
{
    const char* label;
    ParameterSettings settings;
    float value;
    const char* expected;
};

TEST(ParameterText, FollowsUnitTypes)
{
    // Milliseconds below 1 round to 0ms and switch to seconds at 1000. Frequency keeps one decimal
    // under 10 Hz and never shows kilohertz. A switch reads On at 0.6 but Off at 0.4 and at 2.0.
    // Plain values in a range within one unit drop the leading zero. A rate shows its period (4
    // gives 250ms, 0.5 gives 2.0s) unless kFlagRateInHertz asks for hertz with two decimals.
    const ValueTextCase cases[] = {
        { "percent", makeSettings(-100, 100, kUnitPercent), -50.0f, "-50%" },
        { "percent rounds", makeSettings(0, 100, kUnitPercent), 99.6f, "100%" },
        { "milliseconds below 1", makeSettings(0.1f, 50, kUnitMilliseconds), 0.4f, "0ms" },
        { "milliseconds", makeSettings(1, 1000, kUnitMilliseconds), 50.0f, "50ms" },
        { "milliseconds 999", makeSettings(1, 1000, kUnitMilliseconds), 999.0f, "999ms" },
        { "milliseconds as seconds", makeSettings(1, 1000, kUnitMilliseconds), 1000.0f, "1.0s" },
        { "frequency below 10", makeSettings(0, 20000, kUnitFrequency), 9.5f, "9.5Hz" },
        { "frequency", makeSettings(20, 20000, kUnitFrequency), 250.0f, "250Hz" },
        { "frequency, no kilohertz", makeSettings(20, 20000, kUnitFrequency), 20000.0f, "20000Hz" },
        { "switch below half", makeSettings(0, 1, kUnitSwitch), 0.4f, "Off" },
        { "switch above half", makeSettings(0, 1, kUnitSwitch), 0.6f, "On" },
        { "switch 2", makeSettings(0, 1, kUnitSwitch), 2.0f, "Off" },
        { "decibels", makeSettings(-54, 0, kUnitDecibels), -12.4f, "-12dB" },
        { "within unit, positive", makeSettings(-0.5f, 0.5f, kUnitPlain), 0.25f, ".25" },
        { "within unit, negative", makeSettings(-0.5f, 0.5f, kUnitPlain), -0.25f, "-.25" },
        { "within unit, zero", makeSettings(-0.5f, 0.5f, kUnitPlain), 0.0f, ".00" },
        { "plain", makeSettings(0, 10, kUnitPlain), 2.0f, "2.0" },
        { "whole", makeSettings(-12, 12, kUnitWhole), -3.4f, "-3" },
        { "seconds", makeSettings(0, 10, kUnitSeconds), 1.5f, "1.5s" },
        { "degrees", makeSettings(-180, 180, kUnitDegrees), 90.0f, "90\xC2\xB0" },
        { "rate as period", makeSettings(0.0625f, 40, kUnitRate), 4.0f, "250ms" },
        { "rate as long period", makeSettings(0.0625f, 40, kUnitRate), 0.5f, "2.0s" },
        { "rate in hertz", makeSettings(0.0625f, 40, kUnitRate, kFlagRateInHertz), 2.5f, "2.50Hz" },
        { "ratio shows one decimal", makeSettings(0.5f, 32, kUnitRatio), 4.4375f, "4.4" },
    };
    for (const auto& c : cases)
    {
        // Each case builds a parameter whose initial value is its range minimum, and getText
        // formats the case's value.
        const Parameter parameter(0, "P", c.settings, c.settings.minValue, 0);
        EXPECT_EQ(parameter.getText(c.value), c.expected) << c.label;
    }
}

TEST(ParameterText, LabelsFunctionsAndDiscreteValues)
{
    ParameterSettings labels = makeSettings(0, 2, kUnitWhole, kFlagSwitchLike);
    labels.choiceLabels = { "Off", "Internal", "External" };
    const Parameter labelled(0, "SidechainMode", labels, 0, 0);
    EXPECT_EQ(labelled.getText(2.0f), "External");
    // Choice labels are picked by the nearest index, so 0.6 reads as index 1.
    EXPECT_EQ(labelled.getText(0.6f), "Internal");

    ParameterSettings function = makeSettings(0, 2, kUnitWhole, kFlagSwitchLike);
    // A text function receives the integer index and replaces the unit formatting.
    function.textFunction = [](std::int32_t i) { return std::string(i == 1 ? "Mid" : "other"); };
    EXPECT_EQ(Parameter(0, "BandSelector", function, 0, 0).getText(1.0f), "Mid");

    ParameterSettings discrete = makeSettings(0, 2, kUnitPlain);
    discrete.discreteValues = { 0.25f, 3.0f, 0.125f };
    const Parameter stepped(0, "Steps", discrete, 0, 0);
    // Discrete values are shown by index in their own shortest form: index 0 prints 0.25 and index
    // 2 prints 0.125.
    EXPECT_EQ(stepped.getText(0.0f), "0.25");
    EXPECT_EQ(stepped.getText(1.0f), "3");
    EXPECT_EQ(stepped.getText(2.0f), "0.125");
}

TEST(ParameterText, IndexOutsideTheListsFails)
{
    ParameterSettings labels = makeSettings(0, 2, kUnitWhole);
    labels.choiceLabels = { "A", "B", "C" };
    const Parameter labelled(0, "L", labels, 0, 0);
    ParameterSettings discrete = makeSettings(0, 2, kUnitPlain);
    discrete.discreteValues = { 1.0f, 2.0f };
    const Parameter stepped(0, "D", discrete, 0, 0);

    // 3, −1, NaN and 1e20 all fall outside the three labels and the two discrete values, and each
    // throws the same out_of_range text.
    for (const float value : { 3.0f, -1.0f, kQuietNaN, 1e20f })
    {
        expectThrowWithText<std::out_of_range>([&] { (void) labelled.getText(value); }, "invalid vector subscript");
        expectThrowWithText<std::out_of_range>([&] { (void) stepped.getText(value); }, "invalid vector subscript");
    }
}

TEST(ParameterModel, NearestDiscreteIndex)
{
    ParameterSettings settings = makeSettings(0, 2, kUnitPlain);
    settings.discreteValues = { 1.0f, 2.0f, 3.0f };
    const Parameter parameter(0, "D", settings, 0, 0);
    const struct
    {
        float value, hint, expected;
    } cases[] = {
        { 2.5f, 0.0f, 1.0f },   // first of two equally near values
        { 3.0f, 0.0f, 2.0f },
        { 1.4f, 0.0f, 0.0f },
        { -7.0f, 0.0f, 0.0f },
        { 100.0f, 0.0f, 2.0f },
        { 2.0f, 1.0f, 1.0f },   // the hint matches
        { 2.0f, 9.0f, 1.0f },   // a hint outside the list is ignored
    };
    // The expected results are indices into {1, 2, 3}, not values; −7 and 100 land on the first
    // and last index.
    for (const auto& c : cases)
        EXPECT_EQ(parameter.nearestDiscreteIndex(c.value, c.hint), c.expected) << c.value << " hint " << c.hint;
}

TEST(ParameterModel, ConstructionDecidesRampKind)
{
    const Parameter ramped(0, "A", makeSettings(0, 1, kUnitPlain), 0, 0);
    const Parameter whole(0, "B", makeSettings(0, 10, kUnitWhole), 0, 0);
    const Parameter switchLike(0, "C", makeSettings(0, 1, kUnitSwitch, kFlagSwitchLike), 0, 0);
    ParameterSettings discreteSettings = makeSettings(0, 1, kUnitWhole);
    discreteSettings.discreteValues = { 1.0f, 2.0f };
    const Parameter discrete(0, "D", discreteSettings, 0, 0);

    // Plain units get a ramp without integer rounding, whole units round while ramping, and
    // switch-like parameters get no ramp. A discrete list turns rounding off even for a whole
    // unit.
    EXPECT_TRUE(ramped.rampState.ramp && !ramped.rampState.roundToInteger);
    EXPECT_TRUE(whole.rampState.ramp && whole.rampState.roundToInteger);
    EXPECT_FALSE(switchLike.rampState.ramp);
    EXPECT_FALSE(discrete.rampState.roundToInteger);
    // A new ramp's buffer starts at 0, matching the initial value given here.
    for (const float value : ramped.rampState.ramp->buffer)
        ASSERT_EQ(value, 0.0f);

    ParameterSettings zeroScale = makeSettings(0, 1, kUnitPlain);
    zeroScale.scale = 0.0f;
    // A scale of 0 is refused at construction.
    EXPECT_THROW(Parameter(0, "Z", zeroScale, 0, 0), std::invalid_argument);
}

TEST(ParameterList, AddingFillsSlotsAndRefusesBadInput)
{
    SimpleParameterList list(4);
    // Slots are filled out of order, with an editor-only entry at 1. This shows that parameters
    // keeps creation order while slots keep index order, and that parameterAt returns null for a
    // non-Parameter slot.
    list.addParameter(2, "Second", makeSettings(0, 1, kUnitPlain), 0.5f, 0);
    list.addParameterUI(1, "View", 3);
    list.addParameter(0, "First", makeSettings(0, 1, kUnitPlain), 0.0f, 0);

    ASSERT_EQ(list.parameters.size(), 2u);
    EXPECT_EQ(list.parameters[0]->name, "Second");  // creation order, not index order
    EXPECT_EQ(list.parameters[1]->id, 0);
    EXPECT_EQ(list.parameterAt(1), nullptr);
    EXPECT_EQ(list.slotAt(1)->uiValueCount, 3);
    EXPECT_EQ(list.slotAt(3), nullptr);

    // add returns a deferred call, so each bad input can be handed to expectThrowWithText or
    // called directly.
    const auto add = [&](std::int32_t index, const char* name) {
        return [&list, index, name] { list.addParameter(index, name, makeSettings(0, 1, kUnitPlain), 0, 0); };
    };
    expectThrowWithText<std::out_of_range>(add(4, "Beyond"), "invalid vector subscript");
    expectThrowWithText<std::out_of_range>(add(-1, "Negative"), "invalid vector subscript");
    expectThrowWithText<std::out_of_range>([&] { list.addParameterUI(9, "Beyond", 0); }, "invalid vector subscript");
    expectThrowWithText<std::out_of_range>([&] { (void) list.slotAt(4); }, "invalid vector subscript");
    // A colon in the name and reuse of the already filled slot 2 are refused with
    // invalid_argument. The checks after them show that no failed call left a parameter or slot
    // behind.
    EXPECT_THROW(add(3, "Bad:Name")(), std::invalid_argument);
    EXPECT_THROW(add(2, "Again")(), std::invalid_argument);
    EXPECT_EQ(list.parameters.size(), 2u);
    EXPECT_EQ(list.slotAt(3), nullptr);
}

TEST(IndexErrors, UseTheFixedTexts)
{
    // The two helpers throw out_of_range with fixed texts, which the index checks above compare
    // against.
    expectThrowWithText<std::out_of_range>([] { throwInvalidSubscript(); }, "invalid vector subscript");
    expectThrowWithText<std::out_of_range>([] { throwInvalidKey(); }, "invalid map<K, T> key");
}

/*
 * Tests ContainerBuilder, which turns a parameter, label, kind code, extra parameters, option
 * strings and values into a concrete UIContainer, or null for an unknown code. Fixture helpers map
 * slot indices of the product's parameter list to ParameterBase pointers and take ownership of the
 * builder's raw result. The tests check several things: that each of the 57 product descriptions
 * yields its exact container class bound to its own parameter; how the filter code sorts
 * parameters into two filter groups by unit; that unknown codes give null while missing extras
 * throw; and that kinds the product does not use are built too.
 */
#include "tests/ui/ProductControlTable.h"
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/framework/containers/DoubleFilterContainer.h"
#include "ui/framework/containers/DoubleSliderContainer.h"
#include "ui/framework/containers/MeterContainers.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"
#include "ui/framework/containers/SliderContainer.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <stdexcept>

using namespace uitest;

namespace
{
// typeid compares dynamic types, so a subclass does not match its base: a WaveformKnobContainer is
// not counted as a KnobContainer. The null check comes first so that a null result is never
// dereferenced.
template <typename T>
bool isExactly(UIContainer* c)
{
    return c != nullptr && typeid(*c) == typeid(T);
}
} // namespace

class Builder : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    ContainerBuilder builder;

    // slots.at throws std::out_of_range for an index past the end of the list.
    ParameterBase* slot(int index) { return processor->kernel->parameterList->slots.at(static_cast<std::size_t>(index)); }
    // Extra slot indices become pointers in the given order. The builder's raw pointer is owned by
    // the returned unique_ptr, so a null build gives an empty pointer.
    std::unique_ptr<UIContainer> build(int key, const std::string& label, int code, const std::vector<int>& extras,
                                       std::vector<std::string> options = {}, std::vector<float> values = {})
    {
        std::vector<ParameterBase*> e;
        for (const int i : extras)
            e.push_back(slot(i));
        return std::unique_ptr<UIContainer>(builder.build(slot(key), label, code, e, std::move(options), std::move(values)));
    }
};

// Every product description builds its kind of container, bound to its parameter.
TEST_F(Builder, ProductDescriptionsBuildTheirContainers)
{
    // The description table is expected to hold 57 rows; the kind counts below add up to this.
    ASSERT_EQ(productDescriptions().size(), 57u);
    std::map<int, std::unique_ptr<UIContainer>> built;
    for (const auto& row : productDescriptions())
    {
        // Only key 10, the crossover, gets values; every other row passes an empty vector.
        built[row.key] = build(row.key, row.label, row.code, row.extras, row.options,
                               row.key == 10 ? crossoverValues() : std::vector<float> {});
        // ASSERT ends the loop on a null build, so the dereference on the next line is only
        // reached for a built container.
        ASSERT_NE(built[row.key], nullptr) << row.key;
        EXPECT_EQ(built[row.key]->parameter, slot(row.key)) << row.key;
    }
    std::map<std::string, std::vector<int>> kinds;
    for (auto& [key, c] : built)
    {
        const auto* p = c.get();
        // The exact classes are tested in turn; a container of any other class falls into "other",
        // which must stay empty.
        const char* kind = isExactly<SliderContainer>(c.get())                 ? "slider"
                         : isExactly<KnobContainer>(c.get())                   ? "knob"
                         : isExactly<OnOffContainer>(c.get())                  ? "onoff"
                         : isExactly<RadioContainer>(c.get())                  ? "radio"
                         : isExactly<DoubleSliderContainer>(c.get())           ? "double slider"
                         : isExactly<MultibandCompressorContainer>(c.get())    ? "multiband"
                         : isExactly<DoubleCompressorViewContainer>(c.get())   ? "transfer curve"
                         : isExactly<PeakMeterContainer>(c.get())              ? "meter"
                         : isExactly<DoubleFilterContainer>(c.get())           ? "filter"
                                                                               : "other";
        (void) p;
        // std::map iterates keys in ascending order, so each kind's key list comes out sorted,
        // which the vector comparisons below depend on.
        kinds[kind].push_back(key);
        c->attach(processor->valueTreeState);
    }
    // 3 + 29 + 15 + 3 + 1 + 1 + 3 + 1 + 1 = 57, so every description lands in exactly one named
    // kind.
    EXPECT_EQ(kinds["slider"].size(), 3u);
    EXPECT_EQ(kinds["knob"].size(), 29u);
    EXPECT_EQ(kinds["onoff"].size(), 15u);
    EXPECT_EQ(kinds["radio"], (std::vector<int> { 8, 49, 62 }));
    EXPECT_EQ(kinds["double slider"], (std::vector<int> { 10 }));
    EXPECT_EQ(kinds["multiband"], (std::vector<int> { 12 }));
    EXPECT_EQ(kinds["transfer curve"], (std::vector<int> { 24, 36, 48 }));
    EXPECT_EQ(kinds["meter"], (std::vector<int> { 55 }));
    EXPECT_EQ(kinds["filter"], (std::vector<int> { 60 }));
    EXPECT_TRUE(kinds["other"].empty());

    // The static_cast holds because key 36 was just shown to be a DoubleCompressorViewContainer.
    // The curve starts with the compressor on, not muted and showing level, and its view points at
    // the container's own showLevel flag.
    auto& curve = static_cast<DoubleCompressorViewContainer&>(*built[36]);
    EXPECT_EQ(curve.thresholdA, slot(26));
    EXPECT_EQ(curve.thresholdB, slot(28));
    EXPECT_TRUE(curve.compressorOn && !curve.muted && curve.showLevel);
    EXPECT_EQ(curve.view->showLevel, &curve.showLevel);
    EXPECT_TRUE(curve.hasDisplayValue);
    // Key 10 was shown above to be a DoubleSliderContainer; its view takes slot 11 as the high
    // parameter and a fixed colour for its first segment.
    auto& crossover = static_cast<DoubleSliderContainer&>(*built[10]);
    EXPECT_EQ(crossover.view->highParameterBase, slot(11));
    EXPECT_EQ(crossover.view->segmentColours[0].getARGB(), 0xffc44f44u);
}

// The side-chain filter: the parameter and its extras sorted by unit into two filters.
TEST_F(Builder, FilterCodeSortsTheProductsParameters)
{
    // The extras are given out of order (61, 57, 58, 59, 56). The key's frequency and the first
    // resonance and switch seen go to group 0, and the next of each goes to group 1. No gain is
    // set because none of these parameters is sorted as one.
    auto c = build(60, "Filter", 12, { 61, 57, 58, 59, 56 });
    auto& filter = dynamic_cast<DoubleFilterContainer&>(*c);
    const auto& g = filter.view->groups;
    auto P = [&](int i) { return dynamic_cast<Parameter*>(slot(i)); };
    EXPECT_EQ(g[0].frequency, P(60));
    EXPECT_EQ(g[0].resonance, P(61));
    EXPECT_EQ(g[0].gain, nullptr);
    EXPECT_EQ(g[0].state, P(57));
    EXPECT_EQ(g[1].frequency, P(58));
    EXPECT_EQ(g[1].resonance, P(59));
    EXPECT_EQ(g[1].gain, nullptr);
    EXPECT_EQ(g[1].state, P(56));
    EXPECT_EQ(filter.name, "FILTER");

    // A right click on the filter view sends one batch with two entries, titled for the high-pass
    // and the low-pass frequencies, in that order.
    RecordingDelegate delegate;
    filter.delegate = &delegate;
    filter.attach(processor->valueTreeState);
    press(*filter.view, rightButton());
    ASSERT_EQ(delegate.requests.size(), 1u);
    ASSERT_EQ(delegate.requests[0].size(), 2u);
    EXPECT_EQ(delegate.requests[0][0].title, "SIDECHAIN HIGH PASS FREQUENCY");
    EXPECT_EQ(delegate.requests[0][1].title, "SIDECHAIN LOW PASS FREQUENCY");
}

// Sorting by unit, first come first; a dB id without "Res" is a gain; a third parameter of
// one kind is dropped; other units and non-Parameter slots are skipped.
TEST(BuilderFilterSort, UnitsDecideTheSlots)
{
    // Each row gives id, minimum, maximum, default and unit; only the units and the "Res" in an id
    // matter for this test.
    RangesProcessor p { { { "F1", 20.0f, 20000.0f, 100.0f, kUnitFrequency },
                          { "F2", 20.0f, 20000.0f, 200.0f, kUnitFrequency },
                          { "F3", 20.0f, 20000.0f, 300.0f, kUnitFrequency },
                          { "ARes", -24.0f, 24.0f, 0.0f, kUnitDecibels },
                          { "Boost", -24.0f, 24.0f, 0.0f, kUnitDecibels },
                          { "On", 0.0f, 1.0f, 0.0f, kUnitSwitch },
                          { "Mix", 0.0f, 100.0f, 0.0f, kUnitPercent } } };
    // display is a ParameterUI, not a Parameter, so the sort skips it.
    ParameterUI display { 99, "Display", 2 };
    ContainerBuilder builder;
    auto r = [&](const char* id) { return p.record(id); };
    // Traced: F1 (the key) is group 0's frequency and F2 group 1's, while F3 finds no free group
    // and is dropped. ARes is dB with "Res" in its id, so it is group 0's resonance. Boost is dB
    // without "Res", so it is group 0's gain. On fills group 0's state. Mix (percent) fits no slot
    // and is skipped.
    std::unique_ptr<UIContainer> c { builder.build(r("F1"), "x", 12,
                                                   { r("F2"), &display, r("ARes"), r("Mix"), r("On"), r("F3"), r("Boost") },
                                                   {}, {}) };
    const auto& g = dynamic_cast<DoubleFilterContainer&>(*c).view->groups;
    EXPECT_EQ(g[0].frequency, r("F1"));
    EXPECT_EQ(g[1].frequency, r("F2"));  // F3 is dropped
    EXPECT_EQ(g[0].resonance, r("ARes"));
    EXPECT_EQ(g[1].resonance, nullptr);
    EXPECT_EQ(g[0].gain, r("Boost"));
    EXPECT_EQ(g[0].state, r("On"));
    EXPECT_EQ(g[1].state, nullptr);
}

// Unknown codes return null instead of throwing.
TEST_F(Builder, UnknownCodesGiveNullAndMissingExtrasThrow)
{
    for (const int code : { -1, 33, 40 })
        EXPECT_EQ(build(1, "x", code, {}), nullptr) << code;

    struct Case
    {
        int key, code;
        std::vector<int> extras;
    };
    // Code 29 built with two extras below gives a single-threshold curve, so none or one extra is
    // too few. Code 1 on key 10 with no extras and code 31 with one extra are likewise short.
    for (const auto& c : { Case { 10, 1, {} }, Case { 24, 31, { 14 } }, Case { 24, 29, {} }, Case { 24, 29, { 14 } } })
    {
        // A build that returns is a failure. Only std::out_of_range with exactly this what() text
        // is accepted; any other exception escapes and fails the test.
        try
        {
            build(c.key, "x", c.code, c.extras);
            ADD_FAILURE() << "code " << c.code << " built without its extras";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "invalid vector subscript") << c.code;
        }
    }
}

// The kinds this product does not use are wired too: the waveform knob, the LED, the
// oscilloscope and the single-threshold curve; a knob with an extra parameter watches it
// for activity.
TEST_F(Builder, OtherFrameworkKinds)
{
    // Code 3 builds a waveform knob; its first option string becomes the icon kind, and the icon
    // is shown.
    auto waveform = build(6, "KNEE", 3, {}, { "shape" });
    ASSERT_TRUE(isExactly<WaveformKnobContainer>(waveform.get()));
    EXPECT_TRUE(static_cast<WaveformKnobContainer&>(*waveform).look.showIcon);
    EXPECT_EQ(static_cast<WaveformKnobContainer&>(*waveform).look.iconKind, "shape");

    // On the meter slot, code 15 builds an LED that reports a display value, and code 17 builds an
    // oscilloscope with no repaint pending at first.
    auto led = build(55, "", 15, {});
    ASSERT_TRUE(isExactly<LEDContainer>(led.get()));
    EXPECT_TRUE(led->hasDisplayValue);
    auto scope = build(55, "", 17, {});
    ASSERT_TRUE(isExactly<MultiOscilloscopeContainer>(scope.get()));
    EXPECT_FALSE(static_cast<MultiOscilloscopeContainer&>(*scope).repaintPending);
    // With two extras, code 29 builds the single-threshold curve, and the second extra becomes
    // parameterB.
    auto single = build(24, "", 29, { 14, 16 });
    ASSERT_TRUE(isExactly<CompressorViewContainer>(single.get()));
    EXPECT_EQ(static_cast<CompressorViewContainer&>(*single).parameterB, slot(16));

    // Code 2 is a knob; giving it an extra makes that parameter the one it watches for activity.
    auto knob = build(6, "KNEE", 2, { 55 });
    EXPECT_EQ(static_cast<KnobContainer&>(*knob).activityParameter, slot(55));
}

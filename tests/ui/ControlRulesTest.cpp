/*
 * Checks the rule helpers that grey out and hide controls as parameter values change. A raw float
 * becomes an integer rule value, and conditions and enable rules are judged in all-of and any-of
 * modes. Recording a value stores it into the rules that watch that parameter and marks them
 * pending, and evaluating a rule then updates the probe containers it targets. The file also
 * checks how a PluginDesign publishes its rules, and a run where recording and evaluation happen
 * on two threads at once.
 */
#include "tests/ui/ProbeContainer.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/ControlRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

TEST(ControlRules, RecordedValuesTruncateChangesAndRoundTheStart)
{
    const struct
    {
        float value;
        int truncated, rounded;
    } cases[] = {
        { 0.0f, 0, 0 },  { 0.4f, 0, 0 },   { 0.6f, 0, 1 },  { 1.5f, 1, 2 }, { 2.5f, 2, 3 },
        { 1.9f, 1, 2 },  { -0.5f, 0, -1 }, { -1.7f, -1, -2 },
        { std::numeric_limits<float>::quiet_NaN(), 0, 0 },
        { 1e20f, std::numeric_limits<int>::max(), std::numeric_limits<int>::max() },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(truncatedRuleValue(c.value), c.truncated) << c.value;
        EXPECT_EQ(roundedRuleValue(c.value), c.rounded) << c.value;
    }
}

TEST(ControlRules, ConditionsInBothModes)
{
    const struct
    {
        std::vector<int> accepted;
        int value;
        bool holdsAll, holdsAny;
    } cases[] = {
        { { 1, 2 }, 0, false, false }, { { 1, 2 }, 1, true, true }, { { 1, 2 }, 2, true, true },
        { { 1, 2 }, 3, false, false }, { {}, 0, false, false },     { {}, 1, true, true },
        { {}, -1, true, false },
    };
    for (const auto& c : cases)
    {
        // When accepted values are given, a condition holds in either mode only if its value is
        // one of them. With no accepted values, 0 never holds, 1 always holds, and -1 holds in
        // all-of mode only.
        EnableCondition condition { 5, c.accepted, c.value };
        EXPECT_EQ(conditionHolds(condition, false), c.holdsAll) << c.value;
        EXPECT_EQ(conditionHolds(condition, true), c.holdsAny) << c.value;
    }

    // A rule greys its targets when its combined conditions fail. With no conditions, all-of holds
    // vacuously, so nothing is greyed; any-of finds nothing that holds, so it greys.
    EnableRule none { {}, { 1 } };
    EXPECT_FALSE(ruleMakesInactive(none));
    none.anyCondition = true;
    EXPECT_TRUE(ruleMakesInactive(none));

    // Condition 1 (value 1) holds and condition 2 (value 0) does not, so all-of fails and greys,
    // while any-of succeeds and does not.
    EnableRule two { { EnableCondition { 1, {}, 1 }, EnableCondition { 2, {}, 0 } }, { 1 } };
    EXPECT_TRUE(ruleMakesInactive(two));
    two.anyCondition = true;
    EXPECT_FALSE(ruleMakesInactive(two));
}

TEST(ControlRules, RecordingMarksOnlyRulesThatWatchTheParameter)
{
    EnableRule watchesTwice { { EnableCondition { 13, {}, 5 }, EnableCondition { 13, {}, 5 } }, { 14 } };
    EnableRule other { { EnableCondition { 25, {}, 5 } }, { 26 } };
    EnableRule empty { {}, { 27 } };
    VisibilityRule first { 62, { { 1 }, { 2 } } };
    VisibilityRule second { 62, { { 3 } } };
    const std::vector<EnableRule*> enable { &watchesTwice, &other, &empty };
    const std::vector<VisibilityRule*> visibility { &first, &second };

    // 0.6 truncates to 0 and goes only into the first condition watching parameter 13, so the
    // second condition keeps its 5.
    recordRuleValue(enable, visibility, 13, 0.6f);
    EXPECT_EQ(watchesTwice.conditions[0].currentValue.load(), 0);
    EXPECT_EQ(watchesTwice.conditions[1].currentValue.load(), 5);  // only the first condition
    EXPECT_TRUE(watchesTwice.pending.load());
    EXPECT_FALSE(other.pending.load());

    // 1.9 truncates to 1, and only the first visibility rule on parameter 62 takes it.
    recordRuleValue(enable, visibility, 62, 1.9f);
    EXPECT_EQ(first.currentValue.load(), 1);
    EXPECT_TRUE(first.pending.load());
    EXPECT_FALSE(second.pending.load());  // only the first visibility rule

    // At the start every value is rounded; a rule without conditions is not marked.
    recordInitialRuleValues(enable, visibility, [](int index) { return index == 62 ? 2.5f : 0.5f; });
    // Unlike a change, the initial pass fills every watching condition and rule. Here 0.5 rounds
    // to 1 in the second condition, 2.5 rounds to 3 in the first visibility rule, and the second
    // visibility rule becomes pending too.
    EXPECT_EQ(watchesTwice.conditions[1].currentValue.load(), 1);
    EXPECT_EQ(first.currentValue.load(), 3);
    EXPECT_TRUE(second.pending.load());
    EXPECT_FALSE(empty.pending.load());
}

// The product's rules against containers: the low band state greys out its four controls,
// the side-chain mode its seven, the band selector shows one band's group.
TEST(ControlRules, EnableAndVisibilityRulesAgainstContainers)
{
    // Each listed id gets a probe whose inactive flag, styleDirty flag and visibility the
    // evaluations set; probes[id] reads one of them.
    ProbeSet probes { 14, 15, 18, 19, 60, 53, 54, 55, 50, 51, 52, 16, 24, 17,
                      26, 28, 36, 27, 29, 30, 31, 38, 40, 48, 39, 41, 42, 43 };
    EnableRule lowBand { { EnableCondition { 13, {}, 0 } }, { 14, 15, 18, 19 } };
    EnableRule sidechain { { EnableCondition { 49, {}, 0 } }, { 60, 53, 54, 55, 50, 51, 52 } };
    VisibilityRule bands { 62, { { 14, 16, 24, 15, 17, 18, 19 }, { 26, 28, 36, 27, 29, 30, 31 },
                                 { 38, 40, 48, 39, 41, 42, 43 } } };
    const std::vector<EnableRule*> enable { &lowBand, &sidechain };
    const std::vector<VisibilityRule*> visibility { &bands };

    const struct
    {
        int parameter;
        float value;
        std::vector<int> targets;
        bool inactive;
    } enableCases[] = {
        { 13, 0.0f, { 14, 15, 18, 19 }, true },
        { 13, 1.0f, { 14, 15, 18, 19 }, false },
        { 13, 0.6f, { 14, 15, 18, 19 }, true },
        { 49, 0.0f, { 60, 53, 54, 55, 50, 51, 52 }, true },
        { 49, 2.0f, { 60, 53, 54, 55, 50, 51, 52 }, false },
    };
    // Since 0.6 truncates to 0, parameter 13 at 0.6 greys the low band just as 0.0 does, while
    // parameter 49 at 2.0 leaves the side-chain controls active.
    for (const auto& c : enableCases)
    {
        SCOPED_TRACE(c.value);
        // Clearing styleDirty first means the check below can only pass if this evaluation marked
        // each target itself.
        for (const int id : c.targets)
            probes[id].styleDirty = false;
        recordRuleValue(enable, visibility, c.parameter, c.value);
        for (auto* rule : enable)
            evaluateEnableRule(*rule, probes.map);
        for (const int id : c.targets)
        {
            EXPECT_EQ(probes[id].inactive, c.inactive) << id;
            EXPECT_TRUE(probes[id].styleDirty) << id;
        }
        // Evaluating a rule clears its pending flag.
        EXPECT_FALSE(lowBand.pending.load());
    }

    const struct
    {
        float value;
        std::vector<int> shown;
    } visibilityCases[] = {
        { 1.0f, { 26, 28, 36, 27, 29, 30, 31 } },
        { 0.0f, { 14, 16, 24, 15, 17, 18, 19 } },
        { 3.0f, {} },
    };
    // The value picks a group by its index: 1 shows the second group, 0 the first, and 3, past the
    // last group, hides all three.
    for (const auto& c : visibilityCases)
    {
        recordRuleValue(enable, visibility, 62, c.value);
        evaluateVisibilityRule(bands, probes.map);
        for (const auto& group : bands.groups)
            for (const int id : group)
                EXPECT_EQ(probes[id].isVisible(), std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end())
                    << "value " << c.value << " id " << id;
    }

    // Target 99 has no probe, so the evaluation throws std::out_of_range instead of adding an
    // entry.
    EnableRule missing { { EnableCondition { 1, {}, 0 } }, { 99 } };
    missing.pending = true;
    try
    {
        evaluateEnableRule(missing, probes.map);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
}

TEST(ControlRules, PublishedRulesAreTheSameStoredRecordsAtEveryCall)
{
    struct Design : PluginDesign
    {
        Design()
        {
            // Only the rule added with true is published: getEnableRules lists one rule, the one
            // targeting 14.
            addEnableRule(EnableRule { { EnableCondition { 13, {}, 0 } }, { 14 } }, true);
            addEnableRule(EnableRule { { EnableCondition { 13, {}, 0 } }, { 16 } }, false);
            addVisibilityRule(VisibilityRule { 62, { { 14 } } });
        }
        std::vector<Page*> getPages() override { return {}; }
        std::map<int, ControlDescription> createControlDescriptions() override { return {}; }
    } design;

    const auto& first = design.getEnableRules();
    const auto& second = design.getEnableRules();
    // Both calls return the same stored vector, so a caller may keep the reference.
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->targetIds, std::vector<int>({ 14 }));
    EXPECT_EQ(design.getVisibilityRules().size(), 1u);
    // Colour names are case-sensitive, so "None" and "none" give different colours.
    EXPECT_EQ(design.colourForName("None"), juce::Colour(0xff1d1d1d));
    EXPECT_EQ(design.colourForName("none"), juce::Colour(0xffeee2df));
    EXPECT_EQ(design.getRefreshRate(), 60);

    ControlDescription a { "A", 2, {}, {}, { false, false }, {} };
    ControlDescription b { "B", 4, {}, {}, { false, false }, {} };
    const auto map = PluginDesign::controlMap({ { 7, a }, { 7, b } });
    // With a duplicate id, the first description is kept, so id 7 keeps label A.
    EXPECT_EQ(map.at(7).label, "A");
}

// Listeners record from other threads while the message thread evaluates.
TEST(ControlRulesThreaded, RecordingWhileEvaluating)
{
    ProbeSet probes { 14, 26 };
    EnableRule rule { { EnableCondition { 13, {}, 0 } }, { 14 } };
    VisibilityRule bands { 62, { { 14 }, { 26 } } };
    const std::vector<EnableRule*> enable { &rule };
    const std::vector<VisibilityRule*> visibility { &bands };

    // The recorder alternates 0 and 1 for both parameters and ends on 1, while the main thread
    // keeps evaluating; pending flags and current values are atomics read with load.
    std::thread recorder(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                recordRuleValue(enable, visibility, 13, static_cast<float>(i & 1));
                recordRuleValue(enable, visibility, 62, static_cast<float>(i & 1));
            }
            recordRuleValue(enable, visibility, 13, 1.0f);
            recordRuleValue(enable, visibility, 62, 1.0f);
        });
    for (int i = 0; i < 2000; ++i)
    {
        evaluateEnableRule(rule, probes.map);
        evaluateVisibilityRule(bands, probes.map);
    }
    recorder.join();
    // After the join, one more evaluation applies the last recorded 1. Condition 13 at 1 holds, so
    // 14 stays active, and 62 at 1 shows group 1 (id 26) and hides 14.
    evaluateEnableRule(rule, probes.map);
    evaluateVisibilityRule(bands, probes.map);
    EXPECT_FALSE(probes[14].inactive);
    EXPECT_TRUE(probes[26].isVisible());
    EXPECT_FALSE(probes[14].isVisible());
}

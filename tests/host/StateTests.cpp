// Component state through IComponent::getState/setState: round trips between instances,
// and damaged states, which must neither crash the module nor leave it in a bad state.

#include "DamagedStates.h"
#include "HostFixture.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

using namespace vantor;
using namespace vantor::hosttest;

namespace
{
void waitUntilValuesSettle(juce::AudioPluginInstance& instance);

void setDistinctValues(juce::AudioPluginInstance& instance, unsigned seed, bool bypassed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.05f, 0.95f);
    // Through the value's text, so that stepped parameters hold values they can represent.
    for (auto* p : regularParameters(instance))
        p->setValue(p->getValueForText(p->getText(unit(random), 64)));
    if (auto* bypass = instance.getBypassParameter())
        bypass->setValue(bypassed ? 1.0f : 0.0f);

    waitUntilValuesSettle(instance);
}

// Whatever the module sends back through the host's message loop (its corrections, where
// its timer runs on the host's thread) may take more than one short pump on a loaded
// machine: wait until the values stay put.
void waitUntilValuesSettle(juce::AudioPluginInstance& instance)
{
    auto previous = parameterValues(instance);
    for (int quiet = 0, round = 0; quiet < 3 && round < 100; ++round)
    {
        pumpMessages(20);
        auto now = parameterValues(instance);
        quiet = now == previous ? quiet + 1 : 0;
        previous = std::move(now);
    }
}

juce::AudioBuffer<float> renderOneSecond(juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay(48000.0, 512);
    auto out = processThrough(instance, host::pinkNoise(48000, 11), 512);
    instance.releaseResources();
    return out;
}
} // namespace

TEST(StateRoundTrip, BypassSurvives)
{
    auto source = load();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->getBypassParameter(), nullptr);
    source->getBypassParameter()->setValue(1.0f);
    pumpMessages(10);

    auto target = load();
    ASSERT_NE(target, nullptr);
    setComponentState(*target, componentState(*source));
    EXPECT_EQ(target->getBypassParameter()->getValue(), 1.0f);
}

TEST(StateRoundTrip, ParametersAndOutputMatchInFreshInstance)
{
    auto source = load();
    ASSERT_NE(source, nullptr);
    setDistinctValues(*source, 1, false);
    const auto state = componentState(*source);
    const auto tail = WrapperTail::of(state);
    if (tail.present && tail.processorBytes == 0)
        GTEST_SKIP() << "the processor stores no state of its own yet";

    auto target = load();
    ASSERT_NE(target, nullptr);
    setComponentState(*target, state);

    const auto expected = parameterValues(*source);
    const auto actual = parameterValues(*target);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1.0e-6f) << source->getParameters()[static_cast<int>(i)]->getName(64);

    const auto a = renderOneSecond(*source);
    const auto b = renderOneSecond(*target);
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ(a.getSample(ch, i), b.getSample(ch, i)) << "channel " << ch << " sample " << i;
}

// A validator's move: any normalised value on every parameter, then a saved state back.
// Each parameter must read back the state's value, in-between positions of switches too.
TEST(StateRoundTrip, RestoreReplacesInBetweenHostValues)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto saved = componentState(*instance);
    const auto expected = parameterValues(*instance);

    for (auto* p : instance->getParameters())
        p->setValue(0.3f);
    pumpMessages(20);
    setComponentState(*instance, saved);

    const auto actual = parameterValues(*instance);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << instance->getParameters()[static_cast<int>(i)]->getName(64);
}

//==============================================================================
namespace
{
// Runs in a fresh process: restores the damaged state into an instance with its own
// values and reports what went wrong, or nothing.
juce::String restoreDamaged(const DamageRow& row)
{
    auto source = load();
    auto target = load();
    if (source == nullptr || target == nullptr)
        return "cannot load the module";
    setDistinctValues(*source, 1, true);
    setDistinctValues(*target, 2, false);

    const auto valid = componentState(*source);
    if (!WrapperTail::of(valid).present)
        return "the saved state carries no wrapper tail; the damage cases do not apply";

    // The host also hands its changes to the processor with the next block, and what the
    // rules correct then goes back with the blocks, which JUCE's hosting passes to the
    // controller but not to its own parameters: take the values as the host reads them
    // after a round trip of the module's own state.
    renderOneSecond(*target);
    setComponentState(*target, componentState(*target));
    const auto before = parameterValues(*target);
    setComponentState(*target, row.damage(valid));
    const auto after = parameterValues(*target);

    juce::String problems;
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        const auto name = target->getParameters()[static_cast<int>(i)]->getName(64);
        if (!std::isfinite(after[i]) || after[i] < 0.0f || after[i] > 1.0f)
            problems << name << " became " << after[i] << "\n";
        else if (row.outcome == Outcome::Unchanged && after[i] != before[i])
            problems << name << " changed from " << before[i] << " to " << after[i] << "\n";
    }

    const auto out = renderOneSecond(*target);
    if (host::inspect(out).nonFinite > 0)
        problems << "non-finite output after the restore\n";
    return problems;
}
} // namespace

class DamagedState : public ::testing::TestWithParam<DamageRow>
{
};

// Each case runs in its own process so that a crash fails this case only.
TEST_P(DamagedState, CorruptedStateDoesNotCrash)
{
    const auto& row = GetParam();
    if (row.needsProcessorBytes)
    {
        auto probe = load();
        ASSERT_NE(probe, nullptr);
        if (processorBytes(componentState(*probe)) == 0)
            GTEST_SKIP() << "the processor stores no state of its own yet";
    }
    EXPECT_EXIT(
        {
            const auto problems = restoreDamaged(row);
            std::fputs(problems.toRawUTF8(), stderr);
            std::fflush(stderr);
            std::_Exit(problems.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedState, ::testing::ValuesIn(damagedStateRows()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

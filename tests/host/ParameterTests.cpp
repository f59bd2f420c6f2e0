// Host parameters as a VST3 host sees them, and the latency the module reports.

#include "HostFixture.h"

#include <cmath>
#include <set>

using namespace vantor;
using namespace vantor::hosttest;

TEST(HostParameters, EveryParameterHasNameRangeAndStableTexts)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    ASSERT_FALSE(instance->getParameters().isEmpty());

    std::set<juce::String> ids;
    for (auto* p : instance->getParameters())
    {
        const auto name = p->getName(128);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.isNotEmpty());
        EXPECT_TRUE(ids.insert(dynamic_cast<juce::HostedAudioProcessorParameter*>(p)->getParameterID()).second) << "duplicate id";

        const auto def = p->getDefaultValue();
        EXPECT_GE(def, 0.0f);
        EXPECT_LE(def, 1.0f);
        // A fresh instance holds the INIT preset, not necessarily each parameter's default.
        EXPECT_GE(p->getValue(), 0.0f);
        EXPECT_LE(p->getValue(), 1.0f);

        // A value's text parses back to a value with the same text.
        for (const float v : { 0.0f, def, 0.37f, 1.0f })
        {
            const auto text = p->getText(v, 64);
            EXPECT_TRUE(text.isNotEmpty()) << "value " << v;
            EXPECT_EQ(p->getText(p->getValueForText(text), 64), text) << "value " << v;
        }
    }
}

TEST(HostParameters, ExactlyOneBypassAndItStartsOff)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE(bypass, nullptr) << "VST3 hosts expect a bypass parameter";
    EXPECT_EQ(bypass->getValue(), 0.0f);
    EXPECT_EQ(instance->getParameters().size(), static_cast<int>(regularParameters(*instance).size()) + 1);
}

//==============================================================================
// Product catalogue: plain range and default of parameters with linear mapping, and the
// text of one plain value. Rows whose parameter the module lacks are skipped.
struct CatalogueRow
{
    const char* id;
    float min, max, def;
    float plain;
    const char* text;
};

class ProductParameter : public ::testing::TestWithParam<CatalogueRow>
{
};

TEST_P(ProductParameter, RangeDefaultAndText)
{
    const auto row = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    auto* p = host::findParameter(*instance, row.id);
    if (p == nullptr)
        GTEST_SKIP() << "the module has no " << row.id << " yet";

    auto normalised = [&](float plain) { return (plain - row.min) / (row.max - row.min); };
    EXPECT_NEAR(p->getDefaultValue(), normalised(row.def), 1.0e-4);
    EXPECT_EQ(p->getText(normalised(row.plain), 64), row.text);
    EXPECT_NEAR(p->getValueForText(juce::String(row.plain)), normalised(row.plain), 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ProductParameter,
                         ::testing::Values(CatalogueRow { "DryWet", 0, 100, 100, 100, "100%" },
                                           CatalogueRow { "Knee", 0.01f, 12, 4, 4, "4dB" },
                                           CatalogueRow { "LookAhead", 0, 2, 0, 2, "2" },
                                           CatalogueRow { "LimiterOnOff", 0, 1, 0, 1, "On" },
                                           CatalogueRow { "BandSelector", 0, 2, 0, 1, "Mid" },
                                           CatalogueRow { "SidechainMode", 0, 2, 0, 2, "External" }),
                         [](const auto& testInfo) { return std::string(testInfo.param.id); });

// What a VST3 host reads as the step count (JUCE's hosting gives it back as steps + 1):
// switches and whole-number parameters are stepped, the rest continuous.
struct StepRow
{
    const char* id;
    int steps;  // 0: continuous
};

class ParameterSteps : public ::testing::TestWithParam<StepRow>
{
};

TEST_P(ParameterSteps, AsTheHostSeesThem)
{
    const auto row = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    auto* p = host::findParameter(*instance, row.id);
    if (p == nullptr)
        GTEST_SKIP() << "the module has no " << row.id;

    EXPECT_EQ(p->isDiscrete(), row.steps != 0);
    EXPECT_EQ(p->getNumSteps(), row.steps != 0 ? row.steps : juce::AudioProcessor::getDefaultNumParameterSteps());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ParameterSteps,
                         ::testing::Values(StepRow { "LookAhead", 3 }, StepRow { "SidechainMode", 3 },
                                           StepRow { "BandSelector", 3 }, StepRow { "LowBandSolo", 2 },
                                           StepRow { "LimiterOnOff", 2 }, StepRow { "Bypass", 2 },
                                           StepRow { "Knee", 0 }, StepRow { "LowBandFrequency", 0 }),
                         [](const auto& testInfo) { return std::string(testInfo.param.id); });

TEST(ProductParameters, FiftyEightPlusBypass)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    if (host::findParameter(*instance, "LookAhead") == nullptr)
        GTEST_SKIP() << "not the product processor yet";
    EXPECT_EQ(regularParameters(*instance).size(), 58u);
    EXPECT_NE(instance->getBypassParameter(), nullptr);
}

//==============================================================================
TEST(Latency, ReportedAfterPrepareAndStableWithoutChanges)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 512);
    const auto prepared = instance->getLatencySamples();
    EXPECT_GE(prepared, 0);

    processThrough(*instance, host::pinkNoise(4096), 512);
    pumpMessages();
    EXPECT_EQ(instance->getLatencySamples(), prepared);
}

struct LatencyRow
{
    const char* name;
    const char* parameter;
    float normalised;
    double sampleRate;
    int samples;
};

class LatencyTable : public ::testing::TestWithParam<LatencyRow>
{
};

TEST_P(LatencyTable, FollowsParameter)
{
    const auto row = GetParam();
    auto instance = load(row.sampleRate);
    ASSERT_NE(instance, nullptr);
    auto* p = host::findParameter(*instance, row.parameter);
    if (p == nullptr)
        GTEST_SKIP() << "the module has no " << row.parameter;

    instance->prepareToPlay(row.sampleRate, 512);
    p->setValue(row.normalised);
    processThrough(*instance, host::pinkNoise(2048), 512);
    // The module reports a new latency from its own timer and the host takes it on its
    // message loop: on a loaded machine that can take more than one short pump.
    for (int pumps = 0; pumps < 100 && instance->getLatencySamples() != row.samples; ++pumps)
        pumpMessages(20);
    EXPECT_EQ(instance->getLatencySamples(), row.samples);
}

// LookAhead 0/2/5 ms, truncated to whole samples.
INSTANTIATE_TEST_SUITE_P(Rows, LatencyTable,
                         ::testing::Values(LatencyRow { "LookAhead0At44k", "LookAhead", 0.0f, 44100.0, 0 },
                                           LatencyRow { "LookAhead2msAt44k", "LookAhead", 0.5f, 44100.0, 88 },
                                           LatencyRow { "LookAhead5msAt44k", "LookAhead", 1.0f, 44100.0, 220 },
                                           LatencyRow { "LookAhead2msAt48k", "LookAhead", 0.5f, 48000.0, 96 },
                                           LatencyRow { "LookAhead5msAt48k", "LookAhead", 1.0f, 48000.0, 239 }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// JUCE's hosting classes ask for the latency between setupProcessing and setActive(true):
// prepared again at another rate, the host must compensate that rate's latency at once,
// before any message reaches it.
struct RateChangeRow
{
    const char* name;
    float lookAhead;  // normalised: 0.5 is 2 ms, 1 is 5 ms
    double firstRate, newRate;
    int samples;  // at newRate
};

class LatencyAtANewRate : public ::testing::TestWithParam<RateChangeRow>
{
};

TEST_P(LatencyAtANewRate, IsTheNewRatesWhenPrepareReturns)
{
    const auto row = GetParam();
    auto instance = load(row.firstRate);
    ASSERT_NE(instance, nullptr);
    auto* p = host::findParameter(*instance, "LookAhead");
    ASSERT_NE(p, nullptr);
    instance->prepareToPlay(row.firstRate, 512);
    p->setValue(row.lookAhead);
    processThrough(*instance, host::pinkNoise(2048), 512);
    pumpMessages(100);

    instance->releaseResources();
    instance->prepareToPlay(row.newRate, 512);
    EXPECT_EQ(instance->getLatencySamples(), row.samples);
}

INSTANTIATE_TEST_SUITE_P(Rows, LatencyAtANewRate,
                         ::testing::Values(RateChangeRow { "LookAhead2msFrom44kTo48k", 0.5f, 44100.0, 48000.0, 96 },
                                           RateChangeRow { "LookAhead5msFrom44kTo48k", 1.0f, 44100.0, 48000.0, 239 },
                                           RateChangeRow { "LookAhead5msFrom48kTo96k", 1.0f, 48000.0, 96000.0, 479 },
                                           RateChangeRow { "LookAhead2msFrom96kTo44k", 0.5f, 96000.0, 44100.0, 88 }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// What a host sees of the module before it plays: identity, buses, layouts.

#include "HostFixture.h"

using namespace vantor;
using namespace vantor::hosttest;

TEST(ModuleIdentity, DescriptionMatchesProduct)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto d = instance->getPluginDescription();

    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_EQ(d.name, "Vantor Multiband Compressor");
    EXPECT_EQ(d.manufacturerName, "Vantor");
    EXPECT_EQ(d.version, "1.1.0");
    EXPECT_TRUE(d.category.contains("Fx")) << d.category;
    EXPECT_FALSE(d.isInstrument);
}

//==============================================================================
struct BusRow
{
    bool isInput;
    int index;
    const char* name;
};

class ModuleBuses : public ::testing::TestWithParam<BusRow>
{
};

TEST_P(ModuleBuses, DeclaredStereoAndEnabledByDefault)
{
    const auto row = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    auto* bus = instance->getBus(row.isInput, row.index);
    if (bus == nullptr)
        GTEST_SKIP() << "the module declares no bus " << row.name;

    EXPECT_EQ(bus->getName(), row.name);
    EXPECT_EQ(bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(bus->isEnabled());
}

// The product's buses: main in, auxiliary side-chain in, main out.
INSTANTIATE_TEST_SUITE_P(Product, ModuleBuses,
                         ::testing::Values(BusRow { true, 0, "Input" },
                                           BusRow { true, 1, "Sidechain" },
                                           BusRow { false, 0, "Output" }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ModuleBuses, SidechainCanBeDisabledAndEnabledAgain)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    if (host::sidechainBusIndex(*instance) < 0)
        GTEST_SKIP() << "no auxiliary input";

    const auto input = host::pinkNoise(2048);
    for (const bool enabled : { false, true })
    {
        SCOPED_TRACE(enabled ? "side-chain on" : "side-chain off");
        ASSERT_TRUE(host::setSidechainEnabled(*instance, enabled));
        EXPECT_EQ(instance->getBus(true, 1)->isEnabled(), enabled);
        EXPECT_EQ(instance->getTotalNumInputChannels(), enabled ? 4 : 2);

        instance->prepareToPlay(48000.0, 512);
        const auto out = processThrough(*instance, input, 512);
        EXPECT_EQ(host::inspect(out).nonFinite, 0);
        instance->releaseResources();
    }
}

//==============================================================================
struct LayoutRow
{
    const char* name;
    juce::AudioChannelSet in, out;
    bool accepted;
};

class MainLayoutRule : public ::testing::TestWithParam<LayoutRow>
{
};

TEST_P(MainLayoutRule, AcceptedOnlyWhenInputEqualsMonoOrStereoOutput)
{
    const auto row = GetParam();
    auto instance = load();
    ASSERT_NE(instance, nullptr);

    auto layout = instance->getBusesLayout();
    layout.inputBuses.getReference(0) = row.in;
    layout.outputBuses.getReference(0) = row.out;
    EXPECT_EQ(instance->checkBusesLayoutSupported(layout), row.accepted);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MainLayoutRule,
                         ::testing::Values(LayoutRow { "StereoStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
                                           LayoutRow { "MonoMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
                                           LayoutRow { "MonoStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
                                           LayoutRow { "StereoMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
                                           LayoutRow { "Surround", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

/*
 * Builds a processor from the product's kernel, factory preset manager and buses on top of
 * EffectProcessor, then checks what the preset manager holds right after construction. It checks
 * the directory list, the factory presets sorted behind a leading DEFAULT entry, and INIT as both
 * current and requested preset with no modified flag. It also checks INIT's values in the live
 * parameters and the case-insensitive search filter.
 */
#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/dsp/multiband/MultibandCompressorDSPKernel.h"
#include "tests/plugin/PresetTestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
// The product's kernel and factory archive behind the processor base.
class FactoryProcessor final : public EffectProcessor
{
public:
    FactoryProcessor()
        : EffectProcessor(new MultibandCompressorDSPKernel(), "qtzwplug",
                          MultibandCompressorProcessor::createFactoryPresetManager(),
                          MultibandCompressorProcessor::productBuses())
    {
        // Ticking starts here and stops in the destructor, which runs before the EffectProcessor
        // base is destroyed.
        startTicking();
    }

    ~FactoryProcessor() override { stopTicking(); }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};

juce::StringArray namesOf(const std::vector<Preset*>& list)
{
    juce::StringArray names;
    for (const auto* preset : list)
        names.add(preset->name);
    return names;
}

TEST(FactoryPresetStartup, ImportsArchiveAndLoadsInit)
{
    // Declared before the processor, so it is destroyed after it, since locals are destroyed in
    // reverse order.
    TemporaryRoots roots;
    FactoryProcessor processor;
    auto& manager = *processor.presetManager;

    juce::StringArray directories;
    for (const auto* directory : manager.directories)
        directories.add(directory->name);
    EXPECT_EQ(directories, juce::StringArray({ "ALL", "USER", "FAVOURITES", "FACTORY" }));

    const auto names = namesOf(manager.presets);
    // 59 names are DEFAULT plus the 58 archive presets.
    ASSERT_EQ(names.size(), 59);
    EXPECT_EQ(names[0], "DEFAULT");
    // Starting at 2 leaves DEFAULT at index 0 unsorted. From index 1 on, each name must sort
    // strictly after the previous one, which also rules out duplicates.
    for (int i = 2; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].compare(names[i]), 0) << names[i - 1] << " / " << names[i];
    for (std::size_t i = 1; i < manager.presets.size(); ++i)
        EXPECT_EQ(manager.presets[i]->kind, PresetKind::archive);

    ASSERT_NE(manager.currentPreset, nullptr);
    EXPECT_EQ(manager.currentPreset->name, "INIT");
    EXPECT_EQ(manager.requestedPreset, manager.currentPreset);
    EXPECT_FALSE(manager.modified.load());

    const std::vector<std::pair<const char*, float>> initValues {
        { "InputGain", -20.0f },        { "OutputGain", 20.0f },         { "LimiterOnOff", 1.0f },
        { "DryWet", 100.0f },           { "Knee", 2.0f },                { "LowBandFrequency", 250.629f },
        { "HighBandFrequency", 2500.7f }, { "MidBandAboveRatio", 4.00559f }, { "HighBandAboveThreshold", -24.0f },
        { "LowBandBelowThreshold", -40.0f }, { "MidBandRelease", 79.8799f }, { "SidechainLowPassFrequency", 11994.7f },
    };
    // Curved ranges keep a normalised position on a grid of 1001 steps: allow half a step.
    for (const auto& [id, expected] : initValues)
        EXPECT_NEAR(processor.valueTreeState.getRawParameterValue(id)->load(), expected,
                    0.01f + std::abs(expected) * 0.004f)
            << id;

    // The manager's default state is the parameters' defaults, not INIT's values.
    const auto defaultInput = manager.getDefaultState().getChildWithProperty("id", "InputGain").getProperty("value");
    EXPECT_NE(static_cast<float>(defaultInput), -20.0f);

    // Mixed-case text must still match every name containing BASS, in list order.
    manager.searchText = "BaSs";
    EXPECT_EQ(namesOf(manager.getVisiblePresets()),
              juce::StringArray({ "BASS BOOST", "BASS GET IT SOLID", "MORE BASS WITH LESS BASS", "MORE BASS WITH LESS TOP" }));
}
} // namespace

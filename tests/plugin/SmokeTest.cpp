/*
 * Builds the plugin's processor through its exported factory function and checks the name it
 * reports.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

TEST(PluginSmoke, CreatesProcessor)
{
    std::unique_ptr<juce::AudioProcessor> p(createPluginFilter());
    EXPECT_EQ(p->getName(), "Vantor Multiband Compressor");
}

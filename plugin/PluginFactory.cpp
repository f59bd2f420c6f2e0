/*
 * JUCE's plugin wrappers call this; each call returns a new processor.
 */
#include "engine/processor/MultibandCompressorProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MultibandCompressorProcessor();
}

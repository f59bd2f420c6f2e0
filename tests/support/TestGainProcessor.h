#pragma once

#include "engine/processor/EffectProcessor.h"
#include "tests/support/TestGainKernel.h"

// The processor base driving the small test kernel, with the product's buses.
class TestGainProcessor : public EffectProcessor
{
public:
    TestGainProcessor()
        : EffectProcessor(new TestGainKernel(), "qtzwplug", nullptr,
                          BusesProperties()
                              .withInput("Input", juce::AudioChannelSet::stereo(), true)
                              .withInput("Sidechain", juce::AudioChannelSet::stereo(), true)
                              .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor(*this); }
};

#pragma once

#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/processor/EffectProcessor.h"
#include "tests/support/TestGainKernel.h"

// The processor base driving the small test kernel, with the product's buses.
class TestGainProcessor final : public EffectProcessor
{
public:
    TestGainProcessor()
        : EffectProcessor(new TestGainKernel(), "qtzwplug", nullptr,
                          MultibandCompressorProcessor::productBuses())
    {
        startTicking();
    }

    ~TestGainProcessor() override { stopTicking(); }

    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor(*this); }
};

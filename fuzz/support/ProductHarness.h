#pragma once

// The product processor for fuzz targets, built inside an isolated home with JUCE's
// message manager up. Made once per process and never destroyed: a fuzz run ends with
// exit(), and tearing the processor down there would only race its background threads.
#include "engine/processor/MultibandCompressorProcessor.h"
#include "presets/PresetFolders.h"
#include "support/FuzzEnvironment.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace vantor::fuzz
{
struct ProductHarness
{
    explicit ProductHarness(int instances = 1)
    {
        const juce::File home(isolatedHome().string());
        PresetFolderRoots::overrideDocuments(home.getChildFile("Documents"));
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        for (int i = 0; i < instances; ++i)
        {
            processors.push_back(std::make_unique<MultibandCompressorProcessor>());
            if (auto* manager = processors.back()->presetManager.get())
                manager->waitForCategoryScan();
        }
    }

    MultibandCompressorProcessor& processor(std::size_t index = 0) { return *processors.at(index); }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::vector<std::unique_ptr<MultibandCompressorProcessor>> processors;
};
} // namespace vantor::fuzz

// Feeds outside bytes to the host-state restore of a processor with a preset manager, and
// checks that whatever it accepted left every parameter finite and inside its range.
#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/processor/EffectProcessor.h"
#include "engine/processor/HostStateBlob.h"
#include "tests/support/TestGainKernel.h"
#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "presets/PresetParser.h"

#include <BinaryData.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
class FuzzedProcessor : public EffectProcessor
{
public:
    FuzzedProcessor()
        : EffectProcessor(new TestGainKernel(), "qtzwplug",
                          MultibandCompressorProcessor::createFactoryPresetManager(),
                          MultibandCompressorProcessor::productBuses())
    {
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};

// Folders of its own, so that a run touches neither the user's presets nor settings.
struct Harness
{
    Harness()
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("vantor-state-fuzz", "", false))
    {
        root.createDirectory();
        PresetFolderRoots::overrideDocuments(root.getChildFile("Documents"));
        setenv("XDG_CONFIG_HOME", root.getChildFile("config").getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<FuzzedProcessor>();
    }

    ~Harness()
    {
        processor.reset();
        root.deleteRecursively();
    }

    const juce::File root;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<FuzzedProcessor> processor;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    auto& processor = *harness.processor;

    (void) HostStateBlob::read(data, static_cast<int>(size));
    processor.setStateInformation(data, static_cast<int>(size));

    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        const auto value = ranged->convertFrom0to1(ranged->getValue());
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite(value) || value < range.start || value > range.end)
            __builtin_trap();
    }

    // Whatever was restored must save again into a blob that reads back.
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    if (HostStateBlob::read(saved.getData(), static_cast<int>(saved.getSize())) == nullptr)
        __builtin_trap();
    return 0;
}

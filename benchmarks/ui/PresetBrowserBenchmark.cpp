// Opening the preset browser over a user presets folder of 1,000 presets: the click on the
// preset name, which reads the folder again (another instance may have changed it), hands
// the list to the browser and paints the editor with the browser open. Headless.

#include "tests/ui/UiTestHarness.h"

#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "ui/editor/Editor.h"
#include "ui/editor/PresetBrowser.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace uitest;

namespace
{
constexpr int userPresetCount = 1000;

// A documents folder of its own with the user presets in it, removed afterwards.
struct FolderOfUserPresets
{
    FolderOfUserPresets()
    {
        root.createDirectory();
        PresetFolderRoots::overrideDocuments(root);
        auto processor = productProcessor();
        auto& manager = *processor->presetManager;
        if (! manager.savePresetAs("Preset 0000", { "mix" }))
            return;
        const auto folder = juce::File(manager.getCurrentPreset()->filePath).getParentDirectory();
        const auto text = folder.getChildFile("Preset 0000.qpzset").loadFileAsString();
        for (int i = 1; i < userPresetCount; ++i)
            folder.getChildFile("Preset " + juce::String(i).paddedLeft('0', 4) + ".qpzset").replaceWithText(text);
    }

    ~FolderOfUserPresets()
    {
        PresetFolderRoots::overrideDocuments({});
        root.deleteRecursively();
    }

    const juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getNonexistentChildFile("vantor-browser-benchmark", "", false);
};

void BM_PresetBrowserOpenOver1000UserPresets(benchmark::State& state)
{
    const FolderOfUserPresets folder;
    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    auto processor = productProcessor();
    processor->presetManager->waitForCategoryScan();
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*>(processor->createEditorIfNeeded()) };
    if (editor == nullptr)
    {
        state.SkipWithError("no product editor");
        for (auto _ : state)
        {
        }
        return;
    }
    editor->stopTimer();
    editor->setSize(1120, 500);
    auto& header = *editor->header;
    juce::Image image { juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true };
    for (auto _ : state)
    {
        header.presetNameButton.triggerClick();
        pumpMessages();
        {
            juce::Graphics g { image };
            editor->paintEntireComponent(g, true);
        }
        benchmark::DoNotOptimize(image.getPixelData());

        state.PauseTiming();
        state.counters["rows"] = header.presetBrowser->presetModel->getNumRows();
        header.presetNameButton.triggerClick();
        pumpMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PresetBrowserOpenOver1000UserPresets)->Unit(benchmark::kMillisecond);
} // namespace

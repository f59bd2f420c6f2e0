// Opening the preset browser over a user presets folder of 500, 1,000 and 5,000 presets: the
// click on the preset name, which reads the folder again (another instance may have changed
// it), hands the list to the browser and paints the editor with the browser open. Headless.
// "per_preset" is the time per user preset, which should stay flat as the folder grows; the
// "Touched" runs change every file's status before each opening (as a backup tool's chmod
// does), so that every file is parsed again. The "ReadAgain" runs time the folder's reading
// alone, without the browser's list and the paint, over names in plain ASCII ("Preset 0001"),
// with a composed accent ("Préset 0001") and with the accent spelled as a letter and a
// combining mark, as some systems write file names: the last two should cost about what the
// first does. "CategoryScan" times the scan of every preset's categories that each instance
// runs once after it starts.

#include "tests/ui/UiTestHarness.h"

#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"
#include "ui/editor/Editor.h"
#include "ui/editor/PresetBrowser.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <sys/stat.h>

using namespace uitest;

namespace
{
// How the presets' file names are spelled: "Preset", "Préset", or "Pre" and U+0301 "set".
enum class Spelling
{
    ascii,
    accented,
    decomposed
};

juce::String presetNameWord(Spelling spelling)
{
    switch (spelling)
    {
        case Spelling::accented: return juce::String::fromUTF8("Pr\xc3\xa9set");
        case Spelling::decomposed: return juce::String::fromUTF8("Pre\xcc\x81set");
        case Spelling::ascii: break;
    }
    return "Preset";
}

// A documents folder of its own with the user presets in it, removed afterwards.
struct FolderOfUserPresets
{
    explicit FolderOfUserPresets(int userPresetCount, Spelling spelling = Spelling::ascii)
    {
        root.createDirectory();
        PresetFolderRoots::overrideDocuments(root);
        auto processor = productProcessor();
        auto& manager = *processor->presetManager;
        if (! manager.savePresetAs("Preset 0000", { "mix" }))
            return;
        const juce::File saved { manager.getCurrentPreset()->filePath };
        folder = saved.getParentDirectory();
        const auto text = saved.loadFileAsString();
        saved.deleteFile();
        const auto word = presetNameWord(spelling);
        for (int i = 0; i < userPresetCount; ++i)
            folder.getChildFile(word + " " + juce::String(i).paddedLeft('0', 4) + ".qpzset").replaceWithText(text);
    }

    ~FolderOfUserPresets()
    {
        PresetFolderRoots::overrideDocuments({});
        root.deleteRecursively();
    }

    // A new status time for every file, its contents unchanged.
    void touchEveryFile()
    {
        mode = mode == 0644 ? 0664 : 0644;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.qpzset"))
            ::chmod(file.getFullPathName().toRawUTF8(), mode);
    }

    const juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getNonexistentChildFile("vantor-browser-benchmark", "", false);
    juce::File folder;
    mode_t mode = 0644;
};

void openBrowser(benchmark::State& state, bool touchFilesFirst)
{
    const auto userPresets = static_cast<int>(state.range(0));
    FolderOfUserPresets folder { userPresets };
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
        if (touchFilesFirst)
        {
            state.PauseTiming();
            folder.touchEveryFile();
            state.ResumeTiming();
        }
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
    state.counters["per_preset"] =
        benchmark::Counter(userPresets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The folder's reading alone, without the browser and the paint around it.
void readAgain(benchmark::State& state, bool touchFilesFirst, Spelling spelling = Spelling::ascii)
{
    const auto userPresets = static_cast<int>(state.range(0));
    FolderOfUserPresets folder { userPresets, spelling };
    auto processor = productProcessor();
    auto& manager = *processor->presetManager;
    manager.waitForCategoryScan();
    for (auto _ : state)
    {
        if (touchFilesFirst)
        {
            state.PauseTiming();
            folder.touchEveryFile();
            state.ResumeTiming();
        }
        manager.rereadUserPresets();
    }
    state.counters["per_preset"] =
        benchmark::Counter(userPresets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The category scan of a new instance, in processor time of the whole process from the end
// of the instance's start until the scan ends: the scan's pause after each preset (4 ms) is
// idle time, not counted, but a run lasts as long (40 s at 10,000 presets). Its first user
// preset comes after the factory presets' pauses, long after the start has ended.
void BM_CategoryScan(benchmark::State& state)
{
    const auto userPresets = static_cast<int>(state.range(0));
    FolderOfUserPresets folder { userPresets };
    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = productProcessor();
        state.ResumeTiming();
        processor->presetManager->waitForCategoryScan();
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    state.counters["per_preset"] =
        benchmark::Counter(userPresets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UserPresetsReadAgain(benchmark::State& state) { readAgain(state, false); }
void BM_UserPresetsReadAgainTouched(benchmark::State& state) { readAgain(state, true); }
void BM_UserPresetsReadAgainAccented(benchmark::State& state) { readAgain(state, false, Spelling::accented); }
void BM_UserPresetsReadAgainDecomposed(benchmark::State& state) { readAgain(state, false, Spelling::decomposed); }
void BM_PresetBrowserOpen(benchmark::State& state) { openBrowser(state, false); }
void BM_PresetBrowserOpenTouched(benchmark::State& state) { openBrowser(state, true); }

BENCHMARK(BM_UserPresetsReadAgain)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserPresetsReadAgainTouched)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserPresetsReadAgainAccented)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserPresetsReadAgainDecomposed)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoryScan)->Arg(1000)->Arg(10000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetBrowserOpen)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetBrowserOpenTouched)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
} // namespace

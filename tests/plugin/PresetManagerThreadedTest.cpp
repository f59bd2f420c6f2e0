#include "tests/plugin/PresetTestSupport.h"

#include "presets/PresetFileReplacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The category scan walks its snapshot of files while the message thread saves, deletes
// and toggles favourites and a host thread moves a parameter and reads the state.
TEST(PresetManagerThreaded, ScanRunsAlongsideSavesDeletesFavouritesAndHostChanges)
{
    TemporaryRoots roots;
    roots.presetsFolder().createDirectory();
    for (int i = 0; i < 40; ++i)
        roots.presetsFolder()
            .getChildFile("User " + juce::String(i) + ".qpzset")
            .replaceWithText(presetFileText({ i % 2 == 0 ? "mix" : "hard" }, { { "Gain", juce::String(-i) } }));

    const auto archive = buildArchive(smallFactorySet());
    PresetTestProcessor processor(archive);
    auto& manager = processor.presets();

    std::atomic<bool> running { true };
    std::atomic<int> hostChanges { 0 };
    std::thread host([&] {
        juce::MemoryBlock state;
        for (int i = 0; running.load(); ++i)
        {
            processor.set("Gain", static_cast<float>(i % 60) - 50.0f);
            ++hostChanges;
            if (i % 16 == 0)
                processor.getStateInformation(state);
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        const auto name = "Round " + juce::String(round);
        ASSERT_TRUE(manager.savePresetAs(name, { "utils" }));
        const int changesBeforeTheSaveReturned = hostChanges.load();
        ASSERT_TRUE(manager.selectPresetByName(name, false));

        if (auto* victim = processor.find("USER " + juce::String(round)))
        {
            EXPECT_TRUE(manager.deletePreset(victim));
        }

        if (auto* preset = processor.find("USER " + juce::String(39 - round)))
        {
            preset->setFavourite(! preset->favourite);
            manager.saveFavourites();
        }

        manager.selectedCategories = { "hard" };
        for (auto* preset : manager.getVisiblePresets())
        {
            EXPECT_FALSE(manager.getCategories(preset).empty());
        }
        manager.selectedCategories.clear();

        manager.directoryUpdated(nullptr);
        processor.timerCallback();
        // A loaded machine may not have run the host thread since the save: wait for a change
        // that surely came after it (the one under way may have finished before the save).
        for (int waited = 0; hostChanges.load() < changesBeforeTheSaveReturned + 2 && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(manager.modified.load());
    }

    running = false;
    host.join();
    EXPECT_EQ(processor.find("USER 0"), nullptr);
    EXPECT_NE(processor.find("ROUND 11"), nullptr);
}

// The scan finds the presets of each file it reads also after the folder was read again
// under it (every user preset object replaced), and gives them what it read.
TEST(PresetManagerThreaded, ScanWritesToThePresetsListedWhenItReadsTheirFile)
{
    TemporaryRoots roots;
    roots.presetsFolder().createDirectory();
    // Enough files that the scan, 4 ms a preset, has not reached the last one yet when the
    // test rewrites it.
    for (int i = 0; i < 300; ++i)
        roots.presetsFolder()
            .getChildFile("User " + juce::String(i).paddedLeft('0', 3) + ".qpzset")
            .replaceWithText(presetFileText({ "mix" }, { { "Gain", "-1" } }));

    const auto archive = buildArchive(smallFactorySet());
    PresetTestProcessor processor(archive);
    auto& manager = processor.presets();
    manager.rereadUserPresets();
    const auto lastFile = juce::File(manager.presets.back()->filePath);
    ASSERT_EQ(lastFile.getFileName(), "User 299.qpzset");
    ASSERT_TRUE(lastFile.replaceWithText(presetFileText({ "utils" }, { { "Gain", "-1" } })));

    manager.waitForCategoryScan();
    EXPECT_EQ(manager.getCategories(processor.find("USER 299")), (std::vector<juce::String> { "utils" }));
    EXPECT_EQ(manager.getCategories(processor.find("USER 000")), (std::vector<juce::String> { "mix" }));
}

// Two saves at once on two threads (two instances of the plug-in saving, say) each draw the
// temporary name of their new file: no name is drawn twice, which would make one of them fail.
TEST(PresetManagerThreaded, SavesOnTwoThreadsNeverDrawOneTemporaryName)
{
    constexpr std::size_t namesEach = 200000;
    const auto target = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("Mine.qpzset");
    std::vector<std::string> drawn[2];
    std::atomic<int> starting { 2 };
    const auto draw = [&](std::vector<std::string>& names) {
        names.reserve(namesEach);
        // Both draw at the same time.
        --starting;
        while (starting.load() > 0)
            std::this_thread::yield();
        for (std::size_t i = 0; i < namesEach; ++i)
            names.push_back(PresetFileReplacement::temporaryFileFor(target).getFileName().toStdString());
    };
    std::thread first(draw, std::ref(drawn[0]));
    std::thread second(draw, std::ref(drawn[1]));
    first.join();
    second.join();

    auto all = drawn[0];
    all.insert(all.end(), drawn[1].begin(), drawn[1].end());
    std::sort(all.begin(), all.end());
    std::size_t drawnTwice = 0;
    for (std::size_t i = 1; i < all.size(); ++i)
        drawnTwice += all[i] == all[i - 1] ? 1 : 0;
    EXPECT_EQ(drawnTwice, 0u) << "of " << all.size() << " names";
}
} // namespace

#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/plugin/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's message loop, one message at a time (juce_events, Linux).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A user folder large enough that building a processor takes many timer periods, with
// favourites stored for some of its presets.
void fillUserFolder(const TemporaryRoots& roots, int presetCount)
{
    ASSERT_TRUE(roots.presetsFolder().createDirectory());
    for (int i = 0; i < presetCount; ++i)
        ASSERT_TRUE(roots.presetsFolder()
                        .getChildFile("LOADED " + juce::String(i).paddedLeft('0', 4) + ".qpzset")
                        .replaceWithText(presetFileText({ "mix" }, { { "Knee", juce::String(i % 12) } })));

    MultibandCompressorProcessor first;
    int marked = 0;
    for (auto* preset : first.presetManager->presets)
        if (preset->kind == PresetKind::user && marked++ % 7 == 0)
            preset->setFavourite(true);
    first.presetManager->saveFavourites();
}
} // namespace

// A host loading and closing instances on threads of its own (a project with a compressor
// on many tracks) while JUCE's message thread runs its loop and ticks every live instance:
// no tick meets a processor that is still being built or already going, and each one
// ticks once it is built (its first tick hands the preset list over).
TEST(ProcessorLifetimeThreaded, InstancesBuiltAndDestroyedOffTheMessageThreadWhileItTicks)
{
    TemporaryRoots roots;
    fillUserFolder(roots, 400);

    constexpr int hostThreads = 3;
    constexpr int creationsPerThread = 4;
    std::atomic<int> hostsRunning { hostThreads };
    std::atomic<int> created { 0 };
    std::atomic<int> tickedOnceBuilt { 0 };

    std::vector<std::thread> hosts;
    for (int t = 0; t < hostThreads; ++t)
        hosts.emplace_back(
            [&]
            {
                for (int c = 0; c < creationsPerThread; ++c)
                {
                    auto processor = std::make_unique<MultibandCompressorProcessor>();
                    ++created;
                    // Set at construction, cleared by the tick that hands the list over.
                    const auto& listWaiting = processor->presetManager->packsChanged;
                    for (int waited = 0; waited < 10000 && listWaiting.load(); ++waited)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    tickedOnceBuilt += listWaiting.load() ? 0 : 1;
                    processor.reset();
                }
                --hostsRunning;
            });

    // The message thread's loop: timer ticks and whatever else is posted.
    while (hostsRunning.load() > 0)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& host : hosts)
        host.join();

    EXPECT_EQ(created.load(), hostThreads * creationsPerThread);
    EXPECT_EQ(tickedOnceBuilt.load(), created.load());
}

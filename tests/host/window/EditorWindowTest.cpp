// The module's editor in a real window of a JUCE host on an X display (run-on-xvfb.sh gives
// it a private Xvfb with a window manager): resized through the host window, opened and
// closed many times while an audio thread processes and another thread automates.

#include "HostFixture.h"
#include "HostWindow.h"
#include "ThreadAllocations.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace vantor;
using namespace vantor::hosttest;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Processes blocks on its own thread at about real-time pace. After a short warm-up it
// counts the allocations each block makes.
class AudioThread
{
public:
    explicit AudioThread(juce::AudioPluginInstance& p) : instance(p), thread([this] { run(); }) {}
    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<long> countedBlocks { 0 };
    std::atomic<long> fewestAllocations { std::numeric_limits<long>::max() };
    std::atomic<long> mostAllocations { 0 };
    std::atomic<long> nonFinite { 0 };

private:
    void run()
    {
        const auto channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> block(channels, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        for (long done = 0; running; ++done)
        {
            block.clear();
            for (int i = 0; i < blockSize; ++i, phase += 0.0571)
                for (int ch = 0; ch < std::min(channels, 4); ++ch)
                    block.setSample(ch, i, 0.5f * static_cast<float>(std::sin(phase + ch)));

            const bool counting = done >= warmUpBlocks;
            allocations::arm(counting);
            const auto before = allocations::count();
            instance.processBlock(block, midi);
            const auto made = allocations::count() - before;
            allocations::arm(false);

            if (counting)
            {
                ++countedBlocks;
                fewestAllocations = std::min(fewestAllocations.load(), made);
                mostAllocations = std::max(mostAllocations.load(), made);
            }
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite(block.getSample(ch, i)))
                        ++nonFinite;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static constexpr long warmUpBlocks = 8;
    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    std::thread thread;
};

// Sweeps every parameter as a host's automation lanes would, until paused; LookAhead's
// latency changes included.
class AutomationThread
{
public:
    explicit AutomationThread(juce::AudioPluginInstance& p) : thread([this] { run(); })
    {
        for (auto* parameter : regularParameters(p))
            parameters.push_back(parameter);
        ready = true;
    }
    ~AutomationThread() { stop(); }

    void pause() { paused = true; }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        for (int step = 0; running; ++step)
        {
            if (ready && !paused)
                for (std::size_t i = 0; i < parameters.size(); ++i)
                    parameters[i]->setValue(0.5f + 0.5f * std::sin(0.05f * static_cast<float>(step) + static_cast<float>(i)));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::atomic<bool> ready { false }, paused { false }, running { true };
    std::thread thread;
};

// The editor's limits and aspect as the module answers the host: the nearest sizes to a
// tiny and a huge request (within the 1920 x 1080 screen).
struct Limits
{
    juce::Rectangle<int> smallest, largest;

    bool bounded() const { return largest.getWidth() < hugeRequest.getWidth() || largest.getHeight() < hugeRequest.getHeight(); }
    bool fixedAspect() const
    {
        return bounded() && std::abs(aspect(smallest) - aspect(largest)) < 0.01;
    }
    static double aspect(juce::Rectangle<int> r) { return r.getWidth() / static_cast<double>(r.getHeight()); }

    static inline const juce::Rectangle<int> tinyRequest { 100, 50 };
    static inline const juce::Rectangle<int> hugeRequest { 1860, 990 };
};

void checkResizing(HostWindow& window, const juce::String& when)
{
    SCOPED_TRACE(when.toStdString());
    Limits limits;
    limits.smallest = window.resizeContentTo(Limits::tinyRequest.getWidth(), Limits::tinyRequest.getHeight());
    limits.largest = window.resizeContentTo(Limits::hugeRequest.getWidth(), Limits::hugeRequest.getHeight());
    ASSERT_FALSE(limits.smallest.isEmpty());
    std::printf("%s: sizes from %s to %s\n", when.toRawUTF8(), limits.smallest.toString().toRawUTF8(),
                limits.largest.toString().toRawUTF8());
    EXPECT_LE(limits.smallest.getWidth(), limits.largest.getWidth());
    EXPECT_LE(limits.smallest.getHeight(), limits.largest.getHeight());

    // The product editor's own limits, once it is what the module shows.
    if (limits.fixedAspect())
    {
        EXPECT_EQ(limits.smallest, juce::Rectangle<int>(784, 350));
        EXPECT_EQ(limits.largest, juce::Rectangle<int>(1680, 750));
    }

    const juce::Rectangle<int> requests[] = { { 1400, 625 }, { 1000, 800 }, { 1600, 300 }, { 900, 400 },
                                              { 1120, 500 }, { 700, 900 },  { 1300, 340 } };
    for (const auto& request : requests)
    {
        const auto got = window.resizeContentTo(request.getWidth(), request.getHeight());
        SCOPED_TRACE(("asked " + request.toString() + ", got " + got.toString()).toStdString());
        EXPECT_GE(got.getWidth(), limits.smallest.getWidth());
        EXPECT_LE(got.getWidth(), limits.largest.getWidth());
        EXPECT_GE(got.getHeight(), limits.smallest.getHeight());
        EXPECT_LE(got.getHeight(), limits.largest.getHeight());
        if (limits.fixedAspect())
        {
            EXPECT_NEAR(got.getWidth(), got.getHeight() * Limits::aspect(limits.largest), 1.5);
        }
        // An allowed size is kept as it is.
        EXPECT_EQ(window.resizeContentTo(got.getWidth(), got.getHeight()), got);
    }
}

// Opens the editor in a host window, lets it attach, tick and paint, then closes it.
void openAndClose(juce::AudioPluginInstance& instance, bool checkResize, const juce::String& when)
{
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor { instance.createEditorIfNeeded() };
        ASSERT_NE(editor, nullptr);
        HostWindow window { *editor };
        ASSERT_NE(window.getPeer(), nullptr);
        pumpMessages(40);
        EXPECT_FALSE(editor->getLocalBounds().isEmpty());
        if (checkResize)
            checkResizing(window, when);
    }
    EXPECT_EQ(instance.getActiveEditor(), nullptr);
    pumpMessages(10);
}
} // namespace

TEST(HostEditorWindow, OpensResizesAndClosesWhileAudioRunsAndParametersMove)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display with a window manager could be started (needs Xvfb, openbox and xprop); "
                        "the test runs through tests/host/window/run-on-xvfb.sh";

    auto instance = load(sampleRate, blockSize);
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(sampleRate, blockSize);
    ASSERT_TRUE(instance->hasEditor());

    AudioThread audio(*instance);
    AutomationThread automation(*instance);

    constexpr int openings = 30;
    for (int round = 0; round < openings; ++round)
    {
        openAndClose(*instance, round == 0 || round == openings - 1, "opening " + juce::String(round));
        if (HasFatalFailure())
            return;
    }

    // Leaks, measured with the automation paused: automation alone grows the heap, with or
    // without a window open.
    automation.pause();
    pumpMessages(50);
    constexpr int leakOpenings = 10;
    const auto bytesBefore = allocations::liveBytes();
    for (int round = 0; round < leakOpenings; ++round)
        openAndClose(*instance, false, {});
    pumpMessages(50);
    const auto bytesAfter = allocations::liveBytes();

    automation.stop();
    audio.stop();

    std::printf("%ld blocks, %ld to %ld audio-thread allocations per block\n", audio.countedBlocks.load(),
                audio.fewestAllocations.load(), audio.mostAllocations.load());
    EXPECT_GT(audio.countedBlocks.load(), 200);
    EXPECT_EQ(audio.nonFinite.load(), 0);
    // JUCE 7.0.5's VST3 wrapper copies each input bus's channel map every block (one small
    // allocation per bus, main and side-chain); anything beyond that steady cost is ours.
    EXPECT_EQ(audio.mostAllocations.load(), audio.fewestAllocations.load())
        << "an audio-thread allocation in some blocks only; first size " << allocations::firstSize();
    EXPECT_LE(audio.mostAllocations.load(), instance->getBusCount(true))
        << "audio-thread allocations per block beyond the wrapper's own";

    // A leaked editor keeps its components, images and window state: tens of kilobytes or more.
    const auto perOpening = (static_cast<double>(bytesAfter) - static_cast<double>(bytesBefore)) / leakOpenings;
    std::printf("heap %zu bytes before, %zu after %d openings: %.0f bytes per opening\n", bytesBefore, bytesAfter,
                leakOpenings, perOpening);
    EXPECT_LT(perOpening, 4096.0);
}

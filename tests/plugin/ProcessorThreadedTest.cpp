#include "engine/dsp/multiband/MultibandCompressor.h"
#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/plugin/PresetTestSupport.h"
#include "tests/plugin/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
// The audio thread: 256-sample blocks of a steady tone on main and side-chain until done.
void playBlocksUntil(juce::AudioProcessor& processor, const std::atomic<bool>& done)
{
    juce::AudioBuffer<float> buffer(4, 256);
    juce::MidiBuffer midi;
    while (! done.load())
    {
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(c, i, 0.25f * std::sin(0.05f * static_cast<float>(i + c)));
        processor.processBlock(buffer, midi);
    }
}

// Host parameter threads, the audio thread and the message-thread timer all at once.
TEST(ProcessorThreaded, ParameterChangesAudioAndTimerRunTogether)
{
    TestGainProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    auto& state = processor.valueTreeState;

    std::atomic<int> hostsRunning { 3 };
    std::atomic<bool> audioDone { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> outputFinite { true };

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(4, 256);
            juce::MidiBuffer midi;
            // Keeps processing for as long as any host thread still changes parameters.
            for (int b = 0; b < 200 || hostsRunning.load() > 0; ++b)
            {
                for (int c = 0; c < 4; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample(c, i, std::sin(0.05f * static_cast<float>(i + c)));

                processor.processBlock(buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite(buffer.getSample(c, i)))
                            outputFinite = false;
                ++blocks;
            }
            audioDone = true;
        });

    std::vector<std::thread> hosts;
    for (int t = 0; t < 3; ++t)
    {
        hosts.emplace_back(
            [&, t]
            {
                std::mt19937 random(static_cast<unsigned>(t + 1));
                std::uniform_real_distribution<float> unit(0.0f, 1.0f);
                const char* ids[] = { "Gain", "Invert", "Delay" };
                for (int i = 0; i < 3000; ++i)
                {
                    auto* parameter = state.getParameter(ids[(i + t) % 3]);
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost(unit(random));
                    parameter->endChangeGesture();
                    processor.queueHostChange((i + t) % 3, static_cast<float>(i % 3), (i % 2 == 0) ? -1 : 2);
                }
                --hostsRunning;
            });
    }

    int ticks = 0;
    while (! audioDone)
    {
        processor.timerCallback();
        (void) processor.getParameterValue(TestGainKernel::kGain);
        ++ticks;
        std::this_thread::yield();
    }

    audio.join();
    for (auto& host : hosts)
        host.join();
    processor.timerCallback();

    EXPECT_GE(blocks.load(), 200);
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(outputFinite.load());

    // Once everyone is quiet the kernel ends where the host parameters are.
    processor.timerCallback();
    const float gain = state.getParameter("Gain")->convertFrom0to1(state.getParameter("Gain")->getValue());
    EXPECT_FLOAT_EQ(processor.kernel->getParameterValue(TestGainKernel::kGain), gain);
}

// The product at a small host block while a host thread flips the bypass and the
// look-ahead: the audio stays finite and the latency ends at the last look-ahead's.
TEST(ProcessorThreaded, ProductBypassAndLookAheadFlipWhileSmallBlocksRun)
{
    MultibandCompressorProcessor processor;
    processor.prepareToPlay(48000.0, 32);
    auto* bypass = processor.getBypassParameter();
    auto* lookAhead = processor.valueTreeState.getParameter("LookAhead");
    ASSERT_NE(bypass, nullptr);
    ASSERT_NE(lookAhead, nullptr);

    std::atomic<bool> hostDone { false };
    std::atomic<bool> audioDone { false };
    std::atomic<bool> outputFinite { true };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(4, 32);
            juce::MidiBuffer midi;
            for (int b = 0; b < 2000 || ! hostDone.load(); ++b)
            {
                for (int c = 0; c < 4; ++c)
                    for (int i = 0; i < 32; ++i)
                        buffer.setSample(c, i, std::sin(0.05f * static_cast<float>(32 * b + i + c)));
                processor.processBlock(buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 32; ++i)
                        if (! std::isfinite(buffer.getSample(c, i)))
                            outputFinite = false;
            }
            audioDone = true;
        });
    std::thread host(
        [&]
        {
            for (int i = 0; i < 600; ++i)
            {
                bypass->setValueNotifyingHost(i % 3 == 0 ? 1.0f : 0.0f);
                lookAhead->setValueNotifyingHost(lookAhead->convertTo0to1(static_cast<float>(i % 3)));
            }
            lookAhead->setValueNotifyingHost(lookAhead->convertTo0to1(1.0f));
            hostDone = true;
        });
    while (! audioDone)
    {
        processor.timerCallback();
        std::this_thread::yield();
    }
    audio.join();
    host.join();

    juce::AudioBuffer<float> buffer(4, 32);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    processor.timerCallback();
    EXPECT_TRUE(outputFinite.load());
    EXPECT_EQ(processor.getLatencySamples(), MultibandCompressor::lookAheadSamplesFor(0.002f, 48000.0));
}

// The host's thread prepares at changing rates while the message thread (an editor) changes
// the look-ahead and the timer ticks: JUCE's latency value is never touched by both at
// once, a host reading it after prepareToPlay on its own thread reads that preparation's
// latency, and a look-ahead changed afterwards reaches it with the next block.
TEST(ProcessorThreaded, PrepareOnTheHostThreadWhileTheLookAheadChangesOnTheMessageThread)
{
    MultibandCompressorProcessor processor;
    auto* lookAhead = processor.valueTreeState.getParameter("LookAhead");
    ASSERT_NE(lookAhead, nullptr);
    const auto setLookAhead = [&](int index)
    { lookAhead->setValueNotifyingHost(lookAhead->convertTo0to1(static_cast<float>(index))); };

    std::atomic<bool> hostDone { false };
    std::thread host(
        [&]
        {
            const double rates[] = { 44100.0, 48000.0, 96000.0 };
            for (int i = 0; i < 300; ++i)
                processor.prepareToPlay(rates[i % 3], 256);
            hostDone = true;
        });
    for (int changes = 0; ! hostDone.load(); ++changes)
    {
        setLookAhead(changes % 3);
        processor.timerCallback();
        std::this_thread::yield();
    }
    host.join();
    processor.timerCallback();

    setLookAhead(2);  // 5 ms
    int prepared = -1;
    std::thread { [&]
                  {
                      processor.prepareToPlay(96000.0, 256);
                      prepared = processor.getLatencySamples();
                  } }
        .join();
    EXPECT_EQ(prepared, MultibandCompressor::lookAheadSamplesFor(0.005f, 96000.0));

    setLookAhead(1);  // 2 ms
    juce::AudioBuffer<float> buffer(4, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock(buffer, midi);
    processor.timerCallback();
    EXPECT_EQ(processor.getLatencySamples(), MultibandCompressor::lookAheadSamplesFor(0.002f, 96000.0));
}

// A host restoring states on a thread of its own while the message thread's timer sends
// corrections and the audio thread runs: once a restore returns, the parameters are the
// state's, and nothing the timer sends afterwards changes them.
TEST(ProcessorThreaded, RestoreWinsOverTheTimer)
{
    using Index = MultibandCompressorParameterIndex;
    TemporaryRoots roots;
    MultibandCompressorProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    const auto stateOf = [&]
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    };
    const auto restore = [&](const juce::MemoryBlock& block)
    { processor.setStateInformation(block.getData(), static_cast<int>(block.getSize())); };
    const auto hostParameters = [&]
    {
        std::vector<juce::RangedAudioParameter*> list;
        for (int i = 0; i < Index::slotCount; ++i)
            if (const auto* slot = processor.kernel->parameterList->slots[static_cast<std::size_t>(i)])
                list.push_back(processor.valueTreeState.getParameter(slot->name));
        return list;
    }();

    processor.timerCallback();
    const auto good = stateOf();
    std::vector<float> goodValues;
    for (int i = 0; i < Index::slotCount; ++i)
        goodValues.push_back(processor.getParameterValue(i));

    // Every value different, thresholds crossed, more than one solo.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto* p : hostParameters)
        if (p != nullptr)
            p->setValueNotifyingHost(unit(random));
    for (const char* id : { "LowBandSolo", "MidBandSolo", "HighBandSolo" })
        processor.valueTreeState.getParameter(id)->setValueNotifyingHost(1.0f);
    const auto damaged = stateOf();
    restore(good);
    processor.timerCallback();

    std::atomic<bool> done { false };
    std::atomic<int> mismatches { 0 };
    std::thread audio([&] { playBlocksUntil(processor, done); });
    std::thread host(
        [&]
        {
            for (int round = 0; round < 200; ++round)
            {
                // Corrections still queued when the states arrive, as the rules leave them.
                for (int i = 0; i < Index::slotCount; ++i)
                    processor.queueHostChange(i, goodValues[static_cast<std::size_t>(i)], -1);
                restore(damaged);
                restore(good);
                for (int i = 0; i < Index::slotCount; ++i)
                    if (processor.getParameterValue(i) != goodValues[static_cast<std::size_t>(i)])
                        ++mismatches;
            }
            done = true;
        });

    while (! done.load())
    {
        processor.timerCallback();
        std::this_thread::yield();
    }
    host.join();
    audio.join();
    processor.timerCallback();
    processor.timerCallback();

    EXPECT_EQ(mismatches.load(), 0) << "values that differed from the state right after a restore";
    for (int i = 0; i < Index::slotCount; ++i)
        EXPECT_EQ(processor.getParameterValue(i), goodValues[static_cast<std::size_t>(i)]) << "slot " << i;
}
// The product built on a host thread whose timer runs on another thread (JUCE's own
// message thread, as on Linux until an editor is attached). The host thread writes values
// the rules correct and restores states; the audio thread applies the corrections; the
// timer never sets a parameter. Right after each restore the parameters are the state's.
TEST(ProcessorThreaded, CorrectionsTravelWithBlocksWhileTheHostRestores)
{
    using Index = MultibandCompressorParameterIndex;
    TemporaryRoots roots;
    std::unique_ptr<MultibandCompressorProcessor> processor;
    std::atomic<bool> built { false };
    std::atomic<bool> done { false };
    std::atomic<int> mismatches { 0 };
    std::atomic<int> corrected { 0 };

    struct TimerThreadWrites : juce::AudioProcessorParameter::Listener
    {
        std::thread::id timerThread = std::this_thread::get_id();
        std::atomic<int> count { 0 };
        void parameterValueChanged(int, float) override
        {
            if (std::this_thread::get_id() == timerThread)
                ++count;
        }
        void parameterGestureChanged(int, bool) override { ++count; }
    } timerThreadWrites;

    std::thread host(
        [&]
        {
            processor = std::make_unique<MultibandCompressorProcessor>();
            processor->prepareToPlay(48000.0, 256);
            for (auto* p : processor->getParameters())
                p->addListener(&timerThreadWrites);
            juce::MemoryBlock good;
            processor->getStateInformation(good);
            std::vector<float> goodValues;
            for (int i = 0; i < Index::slotCount; ++i)
                goodValues.push_back(processor->getParameterValue(i));
            built = true;

            auto* low = processor->valueTreeState.getParameter("LowBandFrequency");
            auto* high = processor->valueTreeState.getParameter("HighBandFrequency");
            for (int round = 0; round < 300; ++round)
            {
                // Crossed crossovers; the audio thread may correct them at any moment.
                low->setValueNotifyingHost(low->convertTo0to1(4000.0f + static_cast<float>(round)));
                for (int wait = 0; wait < 200 && high->convertFrom0to1(high->getValue()) < 4000.0f; ++wait)
                    std::this_thread::yield();
                if (high->convertFrom0to1(high->getValue()) >= 4000.0f)
                    ++corrected;

                low->setValueNotifyingHost(low->convertTo0to1(8000.0f));
                processor->setStateInformation(good.getData(), static_cast<int>(good.getSize()));
                for (int i = 0; i < Index::slotCount; ++i)
                    if (processor->getParameterValue(i) != goodValues[static_cast<std::size_t>(i)])
                        ++mismatches;
            }
            done = true;
        });

    while (! built.load())
        std::this_thread::yield();

    std::thread audio([&] { playBlocksUntil(*processor, done); });

    while (! done.load())
    {
        processor->timerCallback();
        std::this_thread::yield();
    }
    host.join();
    audio.join();
    processor->timerCallback();
    for (auto* p : processor->getParameters())
        p->removeListener(&timerThreadWrites);

    EXPECT_EQ(timerThreadWrites.count.load(), 0) << "parameter writes or gestures on the timer's thread";
    EXPECT_EQ(mismatches.load(), 0) << "values that differed from the state right after a restore";
    EXPECT_GT(corrected.load(), 0) << "no correction reached the parameters through the blocks";
    processor.reset();
}

// A host thread writing a band's thresholds across each other, and the below threshold
// itself, while the audio thread sends the corrections those writes queue: once the writes
// stop and the last corrections have gone, the pair is in order.
TEST(ProcessorThreaded, ThresholdWritesWhileBlocksSendCorrectionsEndInOrder)
{
    using Index = MultibandCompressorParameterIndex;
    TemporaryRoots roots;
    std::unique_ptr<MultibandCompressorProcessor> processor;
    std::thread build([&] { processor = std::make_unique<MultibandCompressorProcessor>(); });
    build.join();
    processor->prepareToPlay(48000.0, 256);
    auto* below = processor->valueTreeState.getParameter("LowBandBelowThreshold");
    auto* above = processor->valueTreeState.getParameter("LowBandAboveThreshold");
    const auto write = [](juce::RangedAudioParameter* p, float plain) { p->setValueNotifyingHost(p->convertTo0to1(plain)); };

    std::atomic<bool> done { false };
    std::thread audio([&] { playBlocksUntil(*processor, done); });
    std::thread host(
        [&]
        {
            std::mt19937 random(7);
            std::uniform_real_distribution<float> level(-50.0f, -10.0f);
            for (int round = 0; round < 3000; ++round)
            {
                write(above, level(random));
                write(below, level(random));
                write(above, level(random));
            }
            done = true;
        });
    host.join();
    audio.join();

    juce::AudioBuffer<float> buffer(4, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        processor->processBlock(buffer, midi);
    }
    EXPECT_LE(processor->getParameterValue(Index::bandBase(0) + Index::belowThresholdOffset),
              processor->getParameterValue(Index::bandBase(0) + Index::aboveThresholdOffset));
    processor.reset();
}
} // namespace

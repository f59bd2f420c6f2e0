#include "tests/plugin/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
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
} // namespace

// Processing through the VST3 interface across rates and block sizes while a second
// thread automates every parameter, as a host's automation thread would.

#include "HostFixture.h"

#include <atomic>
#include <random>
#include <thread>

using namespace vantor;
using namespace vantor::hosttest;

struct ProcessingRow
{
    const char* name;
    double sampleRate;
    // Sizes repeat in order. For { 17, 512, 1 } the blocks are 17, 512, 1, 17, 512 and so on,
    // until the input runs out.
    std::vector<int> blockSizes; // cycled
};

class ProcessingUnderAutomation : public ::testing::TestWithParam<ProcessingRow>
{
};

TEST_P(ProcessingUnderAutomation, OutputStaysFiniteAndFreeOfDenormals)
{
    const auto& row = GetParam();
    // 4096 is the largest block size in any row, so both the maximum block passed to load and the
    // one passed to prepare cover every row.
    auto instance = load(row.sampleRate, 4096);
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(row.sampleRate, 4096);

    // Noise, then silence, where decaying filters and envelopes would turn denormal.
    const auto half = static_cast<int>(row.sampleRate * 0.25);
    // half is a quarter second, so at 48 kHz it is 12000 samples. The input is 24000 samples, with
    // the second 12000 zeroed.
    auto input = host::pinkNoise(2 * half, 7);
    input.clear(half, half);

    std::atomic<bool> running { true };
    // Every regular parameter gets a random normalised value about every 200 µs. The fixed seed
    // repeats the value sequence, but not its timing against the audio blocks.
    std::thread automation([&]
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto parameters = regularParameters(*instance);
        while (running.load())
        {
            for (auto* p : parameters)
                p->setValue(unit(random));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    // The wider of the two channel counts is used, so side-chain channels exist but stay zero;
    // only channels 0 and 1 receive input.
    const auto channels = std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> block(channels, 4096);
    juce::MidiBuffer midi;
    host::SampleHealth total;
    std::size_t nextSize = 0;
    for (int pos = 0; pos < input.getNumSamples();)
    {
        // The next cycled size is clipped to what remains. For example, with 5 samples left and a
        // size of 4096, n is 5.
        const auto n = std::min(row.blockSizes[nextSize++ % row.blockSizes.size()], input.getNumSamples() - pos);
        // Shrinking with avoidReallocating keeps the 4096-sample allocation. The clear zeros every
        // channel beyond the two copied ones.
        block.setSize(channels, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, input, ch, pos, n);
        instance->processBlock(block, midi);

        const auto health = host::inspect(block);
        total.nonFinite += health.nonFinite;
        total.denormal += health.denormal;
        pos += n;
    }
    // The automation thread is stopped and joined before the totals are checked and before the
    // instance it writes to can be destroyed.
    running = false;
    automation.join();

    EXPECT_EQ(total.nonFinite, 0);
    EXPECT_EQ(total.denormal, 0);
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, ProcessingUnderAutomation,
                         ::testing::Values(ProcessingRow { "Rate22050Block1", 22050.0, { 1 } },
                                           ProcessingRow { "Rate44100Block4096", 44100.0, { 4096 } },
                                           ProcessingRow { "Rate48000Varying", 48000.0, { 17, 512, 1, 4096, 333, 64 } },
                                           ProcessingRow { "Rate88200Block256", 88200.0, { 256 } },
                                           ProcessingRow { "Rate96000Small", 96000.0, { 1, 2, 3, 1000 } },
                                           ProcessingRow { "Rate176400Varying", 176400.0, { 4096, 7 } },
                                           ProcessingRow { "Rate192000Varying", 192000.0, { 31, 4096, 1 } }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

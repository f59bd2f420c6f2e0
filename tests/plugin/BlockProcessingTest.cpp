/*
 * Checks how the processor turns host blocks into kernel calls and reports what the kernel
 * decides. Each test prepares a processor, runs processBlock, then reads either what
 * RecordingProcessor's kernel recorded (call log, channel tables, rate fields, outgoing queue) or
 * what TestGainProcessor reports and outputs. The latency tests fix an order: a latency change
 * made in a block reaches listeners at once only on a known message thread, and otherwise waits
 * for timerCallback, which also teaches the processor that thread. The last test renders one input
 * under several block cuttings and requires the same output.
 */
#include "tests/plugin/ProcessorTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>

using ::testing::ElementsAreArray;

namespace
{
// One way of cutting a block: the expected log reads "P n@s" for a process call over n samples
// from sample s, and "M status@s" for a MIDI message handed to the kernel at s.
struct GroupingCase
{
    const char* name;
    int numSamples;
    std::vector<juce::MidiMessage> events;  // time stamps are sample positions
    std::vector<std::string> log;           // kernel calls in order
};

// Lets gtest print a case by its name alone instead of dumping its vectors.
void PrintTo(const GroupingCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockGrouping : public ::testing::TestWithParam<GroupingCase>
{
};

TEST_P(BlockGrouping, CutsAtNoteEventsAndIntoRowSizedPieces)
{
    RecordingProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    // Taken after prepareToPlay so the log starts with this test's block.
    auto& kernel = processor.typedKernel();

    // Four channels: two stereo input buses, as BusTablesPointAtTheBusesChannels shows.
    juce::AudioBuffer<float> buffer(4, GetParam().numSamples);
    juce::MidiBuffer midi;
    for (const auto& event : GetParam().events)
        midi.addEvent(event, static_cast<int>(event.getTimeStamp()));

    processor.processBlock(buffer, midi);

    EXPECT_THAT(kernel.log, ElementsAreArray(GetParam().log));
    // processBlock consumes the incoming events; only messages the kernel queues come out.
    EXPECT_TRUE(midi.isEmpty()) << "incoming events do not pass through";
}

// Takes the message by value so each case gets its own stamped copy.
juce::MidiMessage at(juce::MidiMessage message, int position)
{
    message.setTimeStamp(position);
    return message;
}

// Worked example, TwoNoteOns: note-ons at 100 and 300 cut 512 into 100, 200 and 212, each note
// handed over just before the piece that starts at it; a controller does not cut but is delivered
// before its group's piece; pieces never exceed 4096 (10000 gives 4096, 4096, 1808); an empty
// block still makes one call of 0; a late event is moved to the block's end.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockGrouping,
    ::testing::Values(
        GroupingCase { "NoMidi", 512, {}, { "P 512@0" } },
        GroupingCase { "TwoNoteOns",
                       512,
                       { at(juce::MidiMessage::noteOn(1, 60, 0.5f), 100), at(juce::MidiMessage::noteOn(1, 62, 0.5f), 300) },
                       { "P 100@0", "M 144@100", "P 200@100", "M 144@300", "P 212@300" } },
        GroupingCase { "ControllerRidesInItsGroup",
                       512,
                       { at(juce::MidiMessage::noteOn(1, 60, 0.5f), 0), at(juce::MidiMessage::controllerEvent(1, 7, 9), 50) },
                       { "M 144@0", "M 176@50", "P 512@0" } },
        GroupingCase { "NoteOffAndZeroVelocityNoteOnCut",
                       512,
                       { at(juce::MidiMessage::noteOff(1, 60), 10), at(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 0), 20) },
                       { "P 10@0", "M 128@10", "P 10@10", "M 144@20", "P 492@20" } },
        GroupingCase { "SameSampleNoteOns",
                       512,
                       { at(juce::MidiMessage::noteOn(1, 60, 0.5f), 200), at(juce::MidiMessage::noteOn(1, 64, 0.5f), 200) },
                       { "P 200@0", "M 144@200", "M 144@200", "P 312@200" } },
        GroupingCase { "LongBlock", 10000, {}, { "P 4096@0", "P 4096@4096", "P 1808@8192" } },
        GroupingCase { "LongGroupAfterNote",
                       9000,
                       { at(juce::MidiMessage::noteOn(1, 60, 0.5f), 100) },
                       { "P 100@0", "M 144@100", "P 4096@100", "P 4096@4196", "P 708@8292" } },
        GroupingCase { "EmptyBlock", 0, {}, { "P 0@0" } },
        GroupingCase { "EventPastTheEndIsClamped",
                       64,
                       { at(juce::MidiMessage::noteOn(1, 60, 0.5f), 500) },
                       { "P 64@0", "M 144@64", "P 0@64" } }),
    [](const ::testing::TestParamInfo<GroupingCase>& testCase) { return std::string(testCase.param.name); });

TEST(BlockProcessing, BusTablesPointAtTheBusesChannels)
{
    RecordingProcessor processor;
    processor.prepareToPlay(44100.0, 64);
    juce::AudioBuffer<float> buffer(4, 64);
    juce::MidiBuffer midi;

    processor.processBlock(buffer, midi);

    // at(0) is the first and only process call of this 64-sample block.
    const auto& call = processor.typedKernel().processCalls.at(0);
    ASSERT_EQ(call.inputs.size(), 2u);
    ASSERT_EQ(call.outputs.size(), 1u);
    EXPECT_EQ(call.inputs[0][0], buffer.getWritePointer(0));
    EXPECT_EQ(call.inputs[0][1], buffer.getWritePointer(1));
    EXPECT_EQ(call.inputs[1][0], buffer.getWritePointer(2));
    EXPECT_EQ(call.inputs[1][1], buffer.getWritePointer(3));
    // The output bus points at the same channels as the first input bus: processing is in place.
    EXPECT_EQ(call.outputs[0][0], buffer.getWritePointer(0));
    EXPECT_EQ(call.outputs[0][1], buffer.getWritePointer(1));
}

TEST(BlockProcessing, DisabledBusAndShortHostBufferGiveNullChannels)
{
    RecordingProcessor processor;
    auto layout = processor.getBusesLayout();
    // Only the second input bus is switched off; the first stays stereo.
    layout.inputBuses.getReference(1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.prepareToPlay(44100.0, 64);
    juce::MidiBuffer midi;

    // Two channels: just enough for the first bus, so every pointer beyond them must be null.
    juce::AudioBuffer<float> buffer(2, 64);
    processor.processBlock(buffer, midi);
    const auto& call = processor.typedKernel().processCalls.at(0);
    EXPECT_EQ(call.inputs[0][1], buffer.getWritePointer(1));
    EXPECT_EQ(call.inputs[1][0], nullptr);
    EXPECT_EQ(call.inputs[1][1], nullptr);

    juce::AudioBuffer<float> mono(1, 64);
    processor.processBlock(mono, midi);
    // A mono buffer leaves the output's second channel without memory.
    EXPECT_EQ(processor.typedKernel().processCalls.at(1).outputs[0][1], nullptr);

    // The real kernel copes with the same: nothing crashes, nothing is written out of bounds.
    TestGainProcessor gain;
    gain.prepareToPlay(44100.0, 64);
    gain.processBlock(mono, midi);
    // A buffer with no channels at all is the extreme of the same case.
    juce::AudioBuffer<float> none(0, 64);
    gain.processBlock(none, midi);
}

TEST(BlockProcessing, PrepareSetsRateFieldsAndReportsLatency)
{
    struct Case
    {
        double rate;
        // Expected minimum ramp length in samples; 881, 959 and 1919 are each one below 20 ms at
        // 44100, 48000 and 96000 Hz.
        std::uint64_t ramp;
    };
    RecordingProcessor processor;
    auto& kernel = processor.typedKernel();
    // Set before prepareToPlay, so preparing alone must report it.
    kernel.latency = 17;

    // 0 and NaN come after 96000: the expected 1919 shows that an unusable rate leaves the
    // previous ramp length in place.
    for (const auto& c : { Case { 44100.0, 881 }, Case { 48000.0, 959 }, Case { 96000.0, 1919 },
                           Case { 0.0, 1919 }, Case { std::numeric_limits<double>::quiet_NaN(), 1919 } })
    {
        processor.prepareToPlay(c.rate, 512);
        EXPECT_EQ(kernel.minimumRampLength.load(), c.ramp) << c.rate;
    }

    // Likewise the rate fields still hold 96000 after the two unusable rates.
    EXPECT_EQ(kernel.sampleRate, 96000.0);
    EXPECT_EQ(kernel.nyquist, 48000.0f);
    EXPECT_FLOAT_EQ(kernel.inverseNyquist, 1.0f / 48000.0f);
    EXPECT_EQ(kernel.channelCount, 2);
    EXPECT_EQ(processor.getLatencySamples(), 17) << "known before the first block";
}

namespace
{
// Counts only notifications that carry a latency change, ignoring parameter and other changes.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        latencyChanges += details.latencyChanged ? 1 : 0;
    }
    int latencyChanges = 0;
};
} // namespace

TEST(BlockProcessing, ReportsAChangedLatencyOnce)
{
    LatencyListener listener;

    TestGainProcessor processor;
    processor.prepareToPlay(44100.0, 64);
    // Added after prepareToPlay so the latency set there is not counted.
    processor.addListener(&listener);
    juce::AudioBuffer<float> buffer(4, 64);
    juce::MidiBuffer midi;

    setHostValue(processor.valueTreeState, "Delay", 5.0f);
    processor.processBlock(buffer, midi);
    // A second block with the same delay must not notify again.
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getLatencySamples(), 5);
    EXPECT_EQ(listener.latencyChanges, 1);

    // The expected latency is TestGainKernel::kMaxDelay, the clamped value, and it counts as a
    // second change.
    setHostValue(processor.valueTreeState, "Delay", 500.0f);  // beyond the range: clamped
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getLatencySamples(), TestGainKernel::kMaxDelay);
    EXPECT_EQ(listener.latencyChanges, 2);
    processor.removeListener(&listener);
}

// Blocks on an audio thread only record a changed latency (reporting it there would post a
// message from that thread); the message thread's timer reports it, once, and the dry path
// uses the kernel's latency from the block on.
TEST(BlockProcessingThreaded, LatencyFromTheAudioThreadIsReportedByTheTimer)
{
    LatencyListener listener;
    TestGainProcessor processor;
    processor.prepareToPlay(44100.0, 64);
    processor.addListener(&listener);
    setHostValue(processor.valueTreeState, "Delay", 5.0f);

    // This thread is not the message thread, so the blocks may only record the change.
    std::thread audio { [&] {
        juce::AudioBuffer<float> buffer(4, 64);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        processor.processBlock(buffer, midi);
    } };
    audio.join();
    // The kernel already uses 5 while the reported latency still says 0.
    EXPECT_EQ(processor.getKernelLatencySamples(), 5);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_EQ(listener.latencyChanges, 0);

    processor.timerCallback();
    // The second tick finds nothing new: still one notification.
    processor.timerCallback();
    EXPECT_EQ(processor.getLatencySamples(), 5);
    EXPECT_EQ(listener.latencyChanges, 1);
    processor.removeListener(&listener);
}

// A processor built off the message thread (a host loading on a worker) learns that thread
// from its first timer tick: from then on, blocks on the message thread report at once.
TEST(BlockProcessingThreaded, BlocksOnTheMessageThreadReportAtOnceAfterTheFirstTick)
{
    std::unique_ptr<TestGainProcessor> processor;
    // Built on a worker, so the processor cannot yet tell which thread is the message thread.
    std::thread loader { [&] { processor = std::make_unique<TestGainProcessor>(); } };
    loader.join();

    LatencyListener listener;
    processor->prepareToPlay(44100.0, 64);
    processor->addListener(&listener);
    juce::AudioBuffer<float> buffer(4, 64);
    juce::MidiBuffer midi;

    setHostValue(processor->valueTreeState, "Delay", 5.0f);
    processor->processBlock(buffer, midi);
    EXPECT_EQ(processor->getLatencySamples(), 0) << "the message thread is not known yet";

    // The first tick, on the message thread, reports the waiting 5 and learns that thread.
    processor->timerCallback();
    EXPECT_EQ(processor->getLatencySamples(), 5);
    setHostValue(processor->valueTreeState, "Delay", 7.0f);
    // Now on the known message thread, the change is reported within the block, with no tick.
    processor->processBlock(buffer, midi);
    EXPECT_EQ(processor->getLatencySamples(), 7);
    // One notification for 5 and one for 7.
    EXPECT_EQ(listener.latencyChanges, 2);
    processor->removeListener(&listener);
}

TEST(BlockProcessing, OnlyTheKernelsShortMessagesLeaveTheBlock)
{
    RecordingProcessor processor;
    processor.prepareToPlay(44100.0, 64);
    auto& queue = processor.typedKernel().outputMidiQueue;
    // Packs a message as the kernel queues it: status in the low byte, data bytes in the next two,
    // sample position from bit 32; e.g. note-on 60, velocity 100 at 10 is 0x90 | 60 << 8 | 100 <<
    // 16 | 10 << 32.
    const auto pack = [](std::uint64_t status, std::uint64_t d1, std::uint64_t d2, std::uint64_t position)
    { return status | d1 << 8 | d2 << 16 | position << 32; };
    queue.push_back(pack(0x90, 60, 100, 10));
    queue.push_back(pack(0xF8, 0, 0, 11));  // one byte long: dropped
    queue.push_back(pack(0x40, 1, 2, 12));  // not a status byte: dropped
    queue.push_back(pack(0xC0, 5, 0, 13));

    juce::AudioBuffer<float> buffer(4, 64);
    juce::MidiBuffer midi;
    // An incoming controller at 3 must not appear among the outgoing messages.
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 1), 3);
    processor.processBlock(buffer, midi);

    std::vector<std::string> out;
    for (const auto metadata : midi)
        out.push_back(metadata.getMessage().getDescription().toStdString() + "@" + std::to_string(metadata.samplePosition));
    EXPECT_THAT(out, ElementsAreArray({ std::string("Note on C3 Velocity 100 Channel 1@10"),
                                        std::string("Program change 5 Channel 1@13") }));
    // Each block drains the kernel's queue, so nothing is sent twice.
    EXPECT_TRUE(queue.empty());
}

// ---------------------------------------------------------------------------------
// The output must not depend on how a host cuts its blocks.

std::vector<float> renderInBlocks(const std::vector<int>& blockSizes, const juce::AudioBuffer<float>& input)
{
    // A new processor per call, so every cutting starts from the same state.
    TestGainProcessor processor;
    processor.prepareToPlay(44100.0, 4096);
    // A ramp in motion across the whole first block, a delay and a switched polarity.
    setHostValue(processor.valueTreeState, "Gain", -20.0f);
    setHostValue(processor.valueTreeState, "Delay", 3.0f);
    setHostValue(processor.valueTreeState, "Invert", 1.0f);

    std::vector<float> output;
    juce::MidiBuffer midi;
    int position = 0;

    for (std::size_t b = 0; position < input.getNumSamples(); ++b)
    {
        // Sizes repeat cyclically and the last block shrinks to what remains; sizes may exceed the
        // 4096 given to prepareToPlay.
        const int size = std::min(blockSizes[b % blockSizes.size()], input.getNumSamples() - position);
        juce::AudioBuffer<float> block(4, size);
        for (int c = 0; c < 4; ++c)
            block.copyFrom(c, 0, input, c, position, size);

        processor.processBlock(block, midi);

        // Only the output bus's two channels are kept, interleaved sample by sample.
        for (int i = 0; i < size; ++i)
            for (int c = 0; c < 2; ++c)
                output.push_back(block.getSample(c, i));
        position += size;
    }
    return output;
}

TEST(BlockProcessing, OutputIsIndependentOfHostBlockSizes)
{
    constexpr int total = 12288;
    juce::AudioBuffer<float> input(4, total);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int i = 0; i < total; ++i)
        for (int c = 0; c < 4; ++c)
            input.setSample(c, i, 0.4f * std::sin(0.01f * static_cast<float>(i * (c + 1))) + noise(random));

    const auto reference = renderInBlocks({ 4096 }, input);
    // Two output channels per input sample.
    ASSERT_EQ(reference.size(), 2u * total);
    // The ramp moved: the first samples are louder than the last.
    EXPECT_GT(std::abs(reference[8]), 1e-3f);

    std::mt19937 sizes(11);
    std::uniform_int_distribution<int> size(1, 5000);
    std::vector<int> randomSizes;
    // Fixed seed: the same 64 sizes between 1 and 5000 on every run.
    for (int i = 0; i < 64; ++i)
        randomSizes.push_back(size(sizes));

    // One-sample blocks, small blocks, one whole block, a cut that straddles 4096, and the random
    // sizes.
    for (const auto& cut : std::vector<std::vector<int>> { { 1 }, { 64 }, { total }, { 4095, 1, 4097 }, randomSizes })
    {
        const auto output = renderInBlocks(cut, input);
        ASSERT_EQ(output.size(), reference.size());
        float worst = 0.0f;
        for (std::size_t i = 0; i < output.size(); ++i)
            worst = std::max(worst, std::abs(output[i] - reference[i]));
        // Within 1e-5 of the 4096-sample reference at every sample.
        EXPECT_LT(worst, 1e-5f) << "first block size " << cut.front();
    }
}
} // namespace

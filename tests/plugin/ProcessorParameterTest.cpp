/*
 * Tests the processor layer that publishes a kernel's parameter slots as host parameters and
 * carries values both ways. Host changes reach the kernel at once with a ramp. Values the
 * processor sets itself are queued with queueHostChange and sent by timerCallback in slot index
 * order, each inside a begin/end gesture. State is copied and replaced as a "Parameters" tree that
 * the undo manager tracks. Most tests use a fixture whose recording kernel logs every set call,
 * and HostParameterLog records what the host is told.
 */
#include "tests/plugin/ProcessorTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using ::testing::ElementsAre;

namespace
{
// kernel is declared after processor so that the reference binds to a processor that is already
// built.
class ProcessorParameters : public ::testing::Test
{
protected:
    RecordingProcessor processor;
    RecordingKernel& kernel = processor.typedKernel();
};

TEST_F(ProcessorParameters, PublishesEachParameterAsHostParameterOfItsKind)
{
    auto& state = processor.valueTreeState;
    EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(state.getParameter("Level")), nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(state.getParameter("Frequency")), nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterInt*>(state.getParameter("Mode")), nullptr);
    EXPECT_EQ(state.getParameter("View"), nullptr) << "display-only slots are not host parameters";
    EXPECT_EQ(processor.getParameters().size(), 3);

    auto* mode = dynamic_cast<juce::AudioParameterInt*>(state.getParameter("Mode"));
    EXPECT_EQ(mode->getRange().getStart(), 0);
    EXPECT_EQ(mode->getRange().getEnd(), 2);
    EXPECT_EQ(mode->get(), 1);
    EXPECT_FLOAT_EQ(state.getParameter("Level")->convertFrom0to1(state.getParameter("Level")->getDefaultValue()), 0.25f);
}

TEST(ProcessorParameterKinds, TestKernelPublishesFloatBoolAndInt)
{
    TestGainProcessor processor;
    auto& state = processor.valueTreeState;
    auto* gain = dynamic_cast<juce::AudioParameterFloat*>(state.getParameter("Gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(state.getParameter("Invert")), nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterInt*>(state.getParameter("Delay")), nullptr);
    EXPECT_EQ(state.getParameter("Meter"), nullptr);

    // -12.4 dB is shown as "-12dB", with no decimals.
    EXPECT_EQ(static_cast<juce::AudioProcessorParameter*>(gain)->getText(gain->convertTo0to1(-12.4f), 100), "-12dB");
    EXPECT_EQ(gain->range.start, -60.0f);
    EXPECT_EQ(gain->range.end, 12.0f);
    EXPECT_EQ(processor.getName(), "Vantor Multiband Compressor");
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getProgramName(5), "None");
}

TEST_F(ProcessorParameters, CurvedRangeMapsThroughTheCurveInThousandthSteps)
{
    auto* frequency = processor.valueTreeState.getParameter("Frequency");
    // The ends map to 20 Hz and 20 kHz, and the midpoint maps to about 632.5, which is sqrt(20 ×
    // 20000).
    EXPECT_NEAR(frequency->convertFrom0to1(0.0f), 20.0f, 0.01f);
    EXPECT_NEAR(frequency->convertFrom0to1(1.0f), 20000.0f, 1.0f);
    EXPECT_NEAR(frequency->convertFrom0to1(0.5f), 632.5f, 1.0f);
    // 0.50004 gives the same value as 0.5 because positions snap to steps of 0.001. Likewise, 640
    // Hz converts to a whole number of thousandths.
    EXPECT_NEAR(frequency->convertFrom0to1(0.50004f), frequency->convertFrom0to1(0.5f), 1e-3f);

    const float normalised = frequency->convertTo0to1(640.0f);
    EXPECT_NEAR(normalised * 1000.0f, std::round(normalised * 1000.0f), 1e-3f);
}

TEST_F(ProcessorParameters, ConstructionSetsEveryKernelParameterToItsDefaultOnce)
{
    // The three calls carry the defaults 0.25, 1000 and 1; the display-only View slot adds none.
    ASSERT_EQ(kernel.setCalls.size(), 3u);
    EXPECT_EQ(kernel.setCalls[0].index, RecordingKernel::kLevel);
    EXPECT_EQ(kernel.setCalls[0].value, 0.25f);
    EXPECT_EQ(kernel.setCalls[1].value, 1000.0f);
    EXPECT_EQ(kernel.setCalls[2].value, 1.0f);
}

TEST_F(ProcessorParameters, HostChangeReachesKernelOnceWithTheMinimumRamp)
{
    // setCalls is cleared after prepareToPlay, so the single call counted is the host change; at
    // 44100 Hz its ramp is expected to be 881 samples.
    processor.prepareToPlay(44100.0, 512);
    kernel.setCalls.clear();

    setHostValue(processor.valueTreeState, "Level", -0.5f);

    ASSERT_EQ(kernel.setCalls.size(), 1u);
    EXPECT_EQ(kernel.setCalls[0].index, RecordingKernel::kLevel);
    EXPECT_FLOAT_EQ(kernel.setCalls[0].value, -0.5f);
    EXPECT_EQ(kernel.setCalls[0].rampSamples, 881u);
    EXPECT_FLOAT_EQ(kernel.getParameterValue(RecordingKernel::kLevel), -0.5f);
}

TEST_F(ProcessorParameters, ParameterValueAndIdLookups)
{
    setHostValue(processor.valueTreeState, "Mode", 2.0f);
    EXPECT_EQ(processor.getParameterValue(RecordingKernel::kMode), 2.0f);
    // View has a slot but no host parameter, so it reads 0. Id matching is case-sensitive.
    EXPECT_EQ(processor.getParameterValue(RecordingKernel::kView), 0.0f);
    EXPECT_TRUE(processor.isParameterId("Mode", RecordingKernel::kMode));
    EXPECT_FALSE(processor.isParameterId("mode", RecordingKernel::kMode));

    // -1 and kSlotCount lie just outside the slots 0..kSlotCount-1, and every slot-indexed call
    // rejects them with std::out_of_range.
    for (int bad : { -1, int(RecordingKernel::kSlotCount) })
    {
        EXPECT_THROW(processor.getParameterValue(bad), std::out_of_range);
        EXPECT_THROW(processor.isParameterId("Mode", bad), std::out_of_range);
        EXPECT_THROW(processor.queueHostChange(bad, 0.0f, -1), std::out_of_range);
    }

    try
    {
        processor.getParameterValue(RecordingKernel::kSlotCount);
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
}

// ---------------------------------------------------------------------------------
// Values the processor changes by itself reach the host from the timer.

TEST_F(ProcessorParameters, TimerSendsQueuedValuesInIndexOrderInsideGestures)
{
    HostParameterLog host(processor);
    // These are queued as Mode, Level, Level but sent in slot order with Level first. The second
    // Level replaces the first, so both the host and the kernel see only -0.5.
    processor.queueHostChange(RecordingKernel::kMode, 2.0f, -1);
    processor.queueHostChange(RecordingKernel::kLevel, 0.5f, -1);
    processor.queueHostChange(RecordingKernel::kLevel, -0.5f, -1);  // replaces 0.5

    processor.timerCallback();

    EXPECT_THAT(host.entries, ElementsAre("begin Level", "value Level -0.50", "end Level",
                                          "begin Mode", "value Mode 2.00", "end Mode"));
    EXPECT_FLOAT_EQ(kernel.getParameterValue(RecordingKernel::kLevel), -0.5f);

    host.entries.clear();
    processor.timerCallback();
    EXPECT_TRUE(host.entries.empty()) << "a sent value is not sent again";
}

TEST_F(ProcessorParameters, QueueRefusesWhileGuardIsPendingOrValueIsNotFinite)
{
    struct Case
    {
        int guard;
        float value;
        bool recorded;
    };
    // Mode now has a value queued, so it counts as pending for the guard cases.
    processor.queueHostChange(RecordingKernel::kMode, 2.0f, -1);

    // A guard names a slot that must have nothing queued. A guard on pending Mode is refused,
    // while a guard on Frequency or -1 (no guard) is accepted. NaN or infinity is refused whatever
    // the guard.
    for (const auto& c : { Case { RecordingKernel::kMode, 0.5f, false }, Case { RecordingKernel::kFrequency, 0.5f, true },
                           Case { -1, 0.5f, true }, Case { -1, std::numeric_limits<float>::quiet_NaN(), false },
                           Case { -1, std::numeric_limits<float>::infinity(), false } })
        EXPECT_EQ(processor.queueHostChange(RecordingKernel::kLevel, c.value, c.guard), c.recorded)
            << "guard " << c.guard << " value " << c.value;
}

TEST_F(ProcessorParameters, ValuesQueuedWhileTheTimerSendsFollowTheOrderRules)
{
    HostParameterLog host(processor);
    // Sending Frequency queues a lower index (kept for the next tick), a higher one
    // (sent in the same pass) and one guarded by Frequency itself (refused: Frequency
    // counts as pending until the pass ends).
    processor.onChange = [this](const juce::String& id, float)
    {
        if (id != "Frequency")
            return;
        processor.queueHostChange(RecordingKernel::kLevel, 0.75f, -1);
        processor.queueHostChange(RecordingKernel::kMode, 0.0f, -1);
        processor.queueHostChange(RecordingKernel::kLevel, -0.75f, RecordingKernel::kFrequency);
    };
    processor.queueHostChange(RecordingKernel::kFrequency, 500.0f, -1);

    processor.timerCallback();
    EXPECT_THAT(host.entries, ElementsAre("begin Frequency", ::testing::StartsWith("value Frequency"), "end Frequency",
                                          "begin Mode", "value Mode 0.00", "end Mode"));

    host.entries.clear();
    processor.onChange = nullptr;
    // The next tick sends only the Level 0.75 kept from the first pass. The guarded -0.75 never
    // entered the queue, so it did not replace it.
    processor.timerCallback();
    EXPECT_THAT(host.entries, ElementsAre("begin Level", "value Level 0.75", "end Level"));
}

TEST_F(ProcessorParameters, ReplacingStateReachesKernelButQueuesNothing)
{
    auto state = processor.copyState();
    state.getChildWithProperty("id", "Level").setProperty("value", -0.25f, nullptr);
    // Changing Mode inside a transaction gives the undo manager a step, so canUndo afterwards
    // shows whether replaceState cleared the history.
    processor.undoManager.beginNewTransaction();
    setHostValue(processor.valueTreeState, "Mode", 0.0f);
    processor.copyState();
    ASSERT_TRUE(processor.undoManager.canUndo());

    HostParameterLog host(processor);
    processor.onChange = [this](const juce::String&, float value)
    { processor.queueHostChange(RecordingKernel::kMode, value, -1); };
    // replaceState pushes Level to the kernel and marks it for reset. The onChange hook tries to
    // queue Mode during the replace, yet the later tick sends nothing, and host changes are
    // enabled again afterwards.
    processor.replaceState(state);

    EXPECT_FLOAT_EQ(kernel.getParameterValue(RecordingKernel::kLevel), -0.25f);
    EXPECT_TRUE(kernel.resetPending.load());
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_TRUE(processor.hostChangesEnabled.load());
    host.entries.clear();
    processor.onChange = nullptr;
    processor.timerCallback();
    EXPECT_TRUE(host.entries.empty());
}

TEST_F(ProcessorParameters, ReplaceStateRefusesForeignTreesAndDropsValuesThatAreNotNumbers)
{
    setHostValue(processor.valueTreeState, "Level", 0.5f);

    juce::ValueTree foreign("Other");
    foreign.appendChild(juce::ValueTree("PARAM").setProperty("id", "Level", nullptr).setProperty("value", -1.0f, nullptr),
                        nullptr);
    // A tree whose type is not "Parameters" is ignored, and so is an empty tree, so Level stays at
    // 0.5.
    processor.replaceState(foreign);
    processor.replaceState({});
    EXPECT_FLOAT_EQ(processor.getParameterValue(RecordingKernel::kLevel), 0.5f);

    auto state = processor.copyState();
    // A NaN value in an otherwise valid tree is dropped, and the slot takes its default 0.25
    // instead of keeping 0.5.
    state.getChildWithProperty("id", "Level").setProperty("value", std::numeric_limits<float>::quiet_NaN(), nullptr);
    processor.replaceState(state);
    EXPECT_FLOAT_EQ(processor.getParameterValue(RecordingKernel::kLevel), 0.25f) << "falls back to the default";
    EXPECT_EQ(processor.copyState().getType().toString(), "Parameters");
}

TEST(ProcessorRandomise, IsOneUndoStep)
{
    TestGainProcessor processor;
    // Seeding makes the random values repeatable. Whatever they are, one undo must restore both
    // the tree and the kernel, with Gain and Delay back at 0, and leave no further step.
    processor.kernel->seedRandom(7);
    const auto before = processor.copyState();

    processor.randomiseParameters();
    const auto after = processor.copyState();
    ASSERT_FALSE(before.isEquivalentTo(after));

    ASSERT_TRUE(processor.undoManager.undo());
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_TRUE(processor.copyState().isEquivalentTo(before));
    EXPECT_FLOAT_EQ(processor.kernel->getParameterValue(TestGainKernel::kGain), 0.0f);
    EXPECT_FLOAT_EQ(processor.kernel->getParameterValue(TestGainKernel::kDelay), 0.0f);
}

TEST(ProcessorBuses, AcceptsLayoutsWhoseMainOutputIsMonoOrStereoAndEqualsTheInput)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output;
        bool accepted;
    };
    TestGainProcessor processor;

    // A layout is accepted only when the main input and output are the same set and that set is
    // mono or stereo; a mismatched, 5.1 or disabled input is refused.
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::mono(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false },
                           Case { Set::disabled(), Set::stereo(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        // Only the first input bus has to match the output; this mono second bus is left out of
        // the check in every case.
        layout.inputBuses.add(Set::mono());  // the side-chain is not examined
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST(ProcessorConstruction, RefusesKernelsItCannotDrive)
{
    // Unbound overrides only reset and parameterChanged, and building a KernelProcessor over it is
    // expected to throw std::invalid_argument.
    struct Unbound : FilterDSPKernel
    {
        void reset(std::uint64_t, std::uint64_t, std::int32_t) override {}
        void parameterChanged(std::int32_t, float) override {}
    };
    EXPECT_THROW(KernelProcessor<Unbound>(), std::invalid_argument);
}
} // namespace

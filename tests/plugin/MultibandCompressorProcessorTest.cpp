/*
 * Tests the multiband compressor processor through its host parameters. A fixture keeps a
 * processor inside temporary roots, sets parameters by slot index in plain units, and uses
 * parameter listeners to record what a timer tick pushes to the host. The tests cover state save
 * and restore, and the correction rules that keep crossovers, thresholds and solos consistent.
 * They also cover how those corrections interact with timer ticks, audio blocks and restores, plus
 * parameter steps, text parsing, bypass, truncated state, the update query, sample-rate clamping
 * and undo steps. Many tests make a change and then drain the queue once or twice before comparing
 * values.
 */
#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/plugin/PresetTestSupport.h"
#include "tests/plugin/ProcessorTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Index = MultibandCompressorParameterIndex;

// The product processor in a temporary home; the host parameters by slot index.
class ProductProcessor : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so these roots are built before the processor and
    // outlive it.
    TemporaryRoots roots;
    MultibandCompressorProcessor processor;

    // Maps a slot index to its host parameter through the slot's name. The caller must pass a slot
    // that exists and whose name belongs to a host parameter, because nothing is checked before
    // dereferencing.
    juce::RangedAudioParameter& parameter(int index)
    {
        return *processor.valueTreeState.getParameter(
            processor.kernel->parameterList->slots[static_cast<std::size_t>(index)]->name);
    }

    // Converts a plain value to the 0..1 range and sets it with host notification, so listeners
    // and the processor's change handling run as they do for a host edit.
    void setPlain(int index, float value)
    {
        auto& p = parameter(index);
        p.setValueNotifyingHost(p.convertTo0to1(value));
    }

    // Reads back in plain units through the processor itself, not through the host parameter
    // object.
    float plain(int index) { return processor.getParameterValue(index); }

    // What the next timer tick would send, by index; the tick runs (the values reach the
    // parameters) only when `send` is set.
    std::map<int, float> drainQueue(bool send = true)
    {
        std::map<int, float> sent;
        // The recorders live only for this call: they detach when the vector is destroyed on
        // return, so the map records nothing after the call.
        std::vector<std::unique_ptr<Recorder>> recorders;
        // Slots that are null or have no host parameter get no recorder and never appear in the
        // result.
        for (int i = 0; i < Index::slotCount; ++i)
            if (auto* slot = processor.kernel->parameterList->slots[static_cast<std::size_t>(i)];
                slot != nullptr && processor.valueTreeState.getParameter(slot->name) != nullptr)
                recorders.push_back(std::make_unique<Recorder>(parameter(i), i, sent));
        // With send false no tick runs, so the returned map only shows whether anything reached
        // the parameters while the listeners were attached.
        if (send)
            processor.timerCallback();
        return sent;
    }

private:
    // Writes each value change of one parameter into the shared map under its slot index,
    // converted back to plain units. A second change of the same slot overwrites the first, so the
    // map holds the last value sent per slot.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        Recorder(juce::RangedAudioParameter& p, int i, std::map<int, float>& log) : parameter(p), index(i), sent(log)
        {
            parameter.addListener(this);
        }
        // Detaching here keeps the listener from outliving the map it writes into.
        ~Recorder() override { parameter.removeListener(this); }
        void parameterValueChanged(int, float value) override { sent[index] = parameter.convertFrom0to1(value); }
        // Gestures are ignored, so only value changes are recorded.
        void parameterGestureChanged(int, bool) override {}
        juce::RangedAudioParameter& parameter;
        int index;
        std::map<int, float>& sent;
    };
};
} // namespace

namespace
{
// Feeds a processor a fixed noise sequence on four channels in 512-sample blocks and collects
// channel 0 only. Two processors with equal parameters, each fed by a fresh generator with seed 5,
// should give identical output.
std::vector<float> render(MultibandCompressorProcessor& p, int seconds = 1)
{
    // Preparing inside the call means every render starts from prepareToPlay at 48 kHz, whatever
    // the processor did before.
    p.setRateAndBufferSizeDetails(48000.0, 512);
    p.prepareToPlay(48000.0, 512);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(4, 512);
    juce::MidiBuffer midi;
    // Integer division: one second gives 48000 / 512 = 93 blocks, which is 47616 samples and
    // slightly less than a full second.
    for (int block = 0; block < seconds * 48000 / 512; ++block)
    {
        // Every channel is refilled each block because processBlock writes its output back into
        // the same buffer.
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(c, i, noise(random));
        p.processBlock(buffer, midi);
        for (int i = 0; i < 512; ++i)
            out.push_back(buffer.getSample(0, i));
    }
    return out;
}
} // namespace

TEST_F(ProductProcessor, StateRestoredIntoFreshInstanceGivesSameOutput)
{
    // Values are drawn from 0.05..0.95 to stay away from the range ends; bypass is skipped so that
    // both instances really process.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.05f, 0.95f);
    for (auto* p : processor.getParameters())
        if (p != processor.getBypassParameter())
            p->setValueNotifyingHost(unit(random));
    // The first drain sends the corrections queued by the random values, and the second catches
    // anything that first tick queued in turn.
    drainQueue();
    drainQueue();

    juce::MemoryBlock state;
    processor.getStateInformation(state);

    MultibandCompressorProcessor target;
    // Restores into an instance that never saw the edits, so only the stored state can make the
    // two match.
    target.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // One tick after the restore, before the values are compared.
    target.timerCallback();

    for (int i = 0; i < Index::slotCount; ++i)
        EXPECT_EQ(target.getParameterValue(i), processor.getParameterValue(i)) << "slot " << i;
    // The test expects a restored host state to report the INIT preset and to count as modified.
    EXPECT_EQ(target.presetManager->getCurrentPresetName(), "INIT");
    EXPECT_TRUE(target.presetManager->modified.load());

    const auto a = render(processor);
    const auto b = render(target);
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[i])));
    // Exact equality: the restored instance must reproduce bit-identical output, not merely close
    // output.
    EXPECT_EQ(worst, 0.0);
}

//==============================================================================
// The product rules: starting values, one edit, and what the next timer tick sends.
// `edited` stands for the edited parameter's value after it snapped to its steps.
constexpr float edited = 1.0e9f;

// One case of the correction rules: the start values, a single edit, the exact corrections the
// next tick must send, and the solo flags expected afterwards.
struct RuleRow
{
    const char* name;
    // Plain values applied one at a time, each followed by a drain so its own corrections are
    // settled before the edit.
    std::vector<std::pair<int, float>> start;
    // Slot and plain value of the edit; the value is not used when equalTo is set.
    std::pair<int, float> edit;
    // Exactly the slot/value pairs the tick must send; an empty map means the edit sends nothing.
    std::map<int, float> sent;
    // Expected processor solo flag per band, in the order low, mid, high; rows that write {}
    // expect all three false.
    std::array<bool, 3> soloFlags;
    int equalTo = -1;  // the edit hands the rules exactly this parameter's live value
};

class ProductRules : public ProductProcessor, public ::testing::WithParamInterface<RuleRow>
{
};

// Applies the start values, performs the edit, then checks the whole map of what one tick sends,
// that the values landed, and that a second tick sends nothing.
TEST_P(ProductRules, EditQueuesExactlyTheCorrections)
{
    const auto& row = GetParam();
    for (const auto& [index, value] : row.start)
    {
        setPlain(index, value);
        drainQueue();
    }
    for (const auto& [index, value] : row.start)
        ASSERT_NEAR(plain(index), value, std::abs(value) * 0.01f) << "index " << index;

    // With equalTo set, parameterChanged is called directly with another slot's live value, so the
    // edited slot receives exactly that number without passing through normalisation.
    // LowThresholdsEqual uses this to make the low band's two thresholds exactly equal.
    if (row.equalTo >= 0)
        processor.parameterChanged(parameter(row.edit.first).paramID, plain(row.equalTo));
    else
        setPlain(row.edit.first, row.edit.second);
    auto expected = row.sent;
    // Replaces the sentinel with the edited parameter's value as read back after the edit, so a
    // correction that copies the edit is compared with the snapped value.
    for (auto& [index, value] : expected)
        if (value == edited)
            value = plain(row.edit.first);
    // The whole map is compared, so a missing correction, an extra one, or a wrong value each
    // fails.
    EXPECT_EQ(drainQueue(), expected);
    for (const auto& [index, value] : expected)
        EXPECT_EQ(plain(index), value) << "index " << index;
    EXPECT_EQ(drainQueue(), (std::map<int, float> {})) << "a correction queues nothing further";
    // The processor's own solo flags must match the row after the corrections have run.
    for (std::size_t b = 0; b < 3; ++b)
        EXPECT_EQ(processor.soloFlags[b].load(), row.soloFlags[b]) << "band " << b;
}

// From the rows: moving one crossover past the other drags the other along. An edit that crosses a
// band's two thresholds drags the other threshold along and selects that band (mid is 1, high is
// 2), while an edit that keeps the order or makes them equal only selects the band. A second solo
// turns the first off, and turning a solo off sends nothing. Each row's name becomes its test
// name.
INSTANTIATE_TEST_SUITE_P(
    Edges, ProductRules,
    ::testing::Values(
        RuleRow { "HighCrossoverBelowLow",
                  { { Index::lowBandFrequency, 250.0f }, { Index::highBandFrequency, 2500.0f } },
                  { Index::highBandFrequency, 200.0f }, { { Index::lowBandFrequency, edited } }, {} },
        RuleRow { "LowCrossoverAboveHigh",
                  { { Index::lowBandFrequency, 250.0f }, { Index::highBandFrequency, 2500.0f } },
                  { Index::lowBandFrequency, 3000.0f }, { { Index::highBandFrequency, edited } }, {} },
        RuleRow { "MidBelowThresholdAboveAbove",
                  { { Index::midBandBase + Index::aboveThresholdOffset, -12.0f } },
                  { Index::midBandBase + Index::belowThresholdOffset, -5.0f },
                  { { Index::bandSelector, 1.0f }, { Index::midBandBase + Index::aboveThresholdOffset, edited } }, {} },
        RuleRow { "MidBelowThresholdStaysBelow",
                  { { Index::midBandBase + Index::aboveThresholdOffset, -12.0f } },
                  { Index::midBandBase + Index::belowThresholdOffset, -20.0f }, { { Index::bandSelector, 1.0f } }, {} },
        RuleRow { "HighAboveThresholdBelowBelow",
                  { { Index::highBandBase + Index::belowThresholdOffset, -30.0f }, { Index::highBandBase + Index::aboveThresholdOffset, -10.0f } },
                  { Index::highBandBase + Index::aboveThresholdOffset, -40.0f },
                  { { Index::bandSelector, 2.0f }, { Index::highBandBase + Index::belowThresholdOffset, edited } }, {} },
        RuleRow { "LowThresholdsEqual",
                  { { Index::lowBandBase + Index::belowThresholdOffset, -30.0f }, { Index::lowBandBase + Index::aboveThresholdOffset, -10.0f } },
                  { Index::lowBandBase + Index::aboveThresholdOffset, 0.0f }, { { Index::bandSelector, 0.0f } }, {},
                  Index::lowBandBase + Index::belowThresholdOffset },
        RuleRow { "SecondSoloTurnsFirstOff",
                  { { Index::lowBandBase + Index::soloOffset, 1.0f } },
                  { Index::midBandBase + Index::soloOffset, 1.0f },
                  { { Index::lowBandBase + Index::soloOffset, 0.0f } },  // the high solo is off already
                  { false, true, false } },
        RuleRow { "SoloOffQueuesNothing",
                  { { Index::lowBandBase + Index::soloOffset, 1.0f } },
                  { Index::lowBandBase + Index::soloOffset, 0.0f }, {}, { false, false, false } }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Building the processor settles everything inside the call: the host reads the values
// once it is built, and nothing is left for the timer to send later.
TEST_F(ProductProcessor, ConstructionLeavesNothingForTheTimer)
{
    MultibandCompressorProcessor fresh;
    // The log starts after construction, so anything the constructor left queued would show up
    // when the two ticks run.
    HostParameterLog log(fresh);
    fresh.timerCallback();
    fresh.timerCallback();
    EXPECT_EQ(log.entries, std::vector<std::string> {});
    // Read from the host parameter, so the host side also sees the low band selected at normalised
    // 0.
    EXPECT_EQ(fresh.valueTreeState.getParameter("BandSelector")->getValue(), 0.0f) << "INIT selects the low band";
}

TEST_F(ProductProcessor, RestoredStateKeepsWhatRulesWouldCorrect)
{
    // Two solos and crossed crossovers, as a stored state may hold them.
    setPlain(Index::lowBandFrequency, 250.0f);
    setPlain(Index::highBandFrequency, 2500.0f);
    drainQueue();
    // Edits the copied tree into values the rules would correct if they were edits: the low and
    // high solos both on, and the low crossover at 3000, above the high one at 2500.
    auto tree = processor.copyState();
    for (auto child : tree)
    {
        const auto id = child.getProperty("id").toString();
        if (id == "LowBandSolo" || id == "HighBandSolo")
            child.setProperty("value", 1.0, nullptr);
        if (id == "LowBandFrequency")
            child.setProperty("value", 3000.0, nullptr);
    }
    processor.replaceState(tree);
    // Nothing reaches the parameters while the restore is fresh and no tick has run.
    EXPECT_EQ(drainQueue(false), (std::map<int, float> {}));
    // Even after a tick the stored values must stay as restored; a restore is not corrected.
    processor.timerCallback();
    // A tolerance of 10 allows the frequency to snap to its steps.
    EXPECT_NEAR(plain(Index::lowBandFrequency), 3000.0f, 10.0f);
    EXPECT_GT(plain(Index::lowBandFrequency), plain(Index::highBandFrequency));
    EXPECT_EQ(plain(Index::lowBandBase + Index::soloOffset), 1.0f);
    EXPECT_EQ(plain(Index::highBandBase + Index::soloOffset), 1.0f);
}

//==============================================================================
// Host parameters may hold any normalised value, in-between positions of switches too.
void scatterHostValues(juce::AudioProcessor& processor, unsigned seed)
{
    // Covers every host parameter, bypass included, so a switch can end up between its positions
    // before a restore or preset load.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost(unit(random));
}

// Every host parameter reads back exactly the normalised form of its plain value.
void expectSettled(MultibandCompressorProcessor& processor)
{
    // Slot parameters are checked through the processor's plain values; slots without a host
    // parameter are skipped.
    for (int i = 0; i < Index::slotCount; ++i)
    {
        const auto* slot = processor.kernel->parameterList->slots[static_cast<std::size_t>(i)];
        auto* p = slot != nullptr ? processor.valueTreeState.getParameter(slot->name) : nullptr;
        if (p != nullptr)
        {
            // Exact comparison: the host value must be the normalised form of the plain value, so
            // no in-between position of a stepped parameter may remain.
            EXPECT_EQ(p->getValue(), p->convertTo0to1(processor.getParameterValue(i))) << slot->name;
        }
    }
    // Bypass has no slot, so it is checked on its own: it must be exactly off or exactly on.
    const auto bypass = processor.getBypassParameter()->getValue();
    EXPECT_TRUE(bypass == 0.0f || bypass == 1.0f) << bypass;
}

juce::MemoryBlock stateOf(juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}

TEST_F(ProductProcessor, RestoreAndPresetLoadLeaveNoInBetweenHostValues)
{
    // Taken once from the fresh processor before any scattering; savedTree gives the plain value
    // per id for comparison.
    const auto saved = stateOf(processor);
    const auto savedTree = processor.copyState();
    for (const unsigned seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE(seed);
        scatterHostValues(processor, seed);
        // Restores over the scattered values; every host parameter must then be settled, not left
        // where scattering put it.
        processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        expectSettled(processor);
        for (const auto& child : savedTree)
        {
            if (auto* p = processor.valueTreeState.getParameter(child.getProperty("id").toString()))
            {
                // Each tree child naming a host parameter must read back its own stored value in
                // normalised form.
                EXPECT_EQ(p->getValue(), p->convertTo0to1(static_cast<float>(child.getProperty("value"))));
            }
        }
        // The saved state came from a fresh processor, so the restore must also turn bypass off.
        EXPECT_EQ(processor.getBypassParameter()->getValue(), 0.0f);

        scatterHostValues(processor, seed + 10);
        // Alternates between two presets by seed parity, again after scattering the host values
        // first.
        ASSERT_TRUE(processor.presetManager->selectPresetByName(seed % 2 ? "GENTLE GLUE" : "PIANO EVEN", true));
        expectSettled(processor);
    }
}

// Timer ticks before, between and after a damaged state (crossed thresholds, two solos)
// and a good one: afterwards the parameters are the good state's, whatever ran when.
class RestoreAgainstTimer : public ProductProcessor, public ::testing::WithParamInterface<int>
{
};

TEST_P(RestoreAgainstTimer, GoodStateWins)
{
    // The parameter is a three-bit mask: bit n runs a tick at the start of step n, and the range
    // 0..7 covers every combination of ticks.
    const int ticks = GetParam();
    // The good state selects the mid band and sets the low band's above threshold to -20, with
    // both drains settling it before it is saved.
    setPlain(Index::bandSelector, 1.0f);
    setPlain(Index::lowBandBase + Index::aboveThresholdOffset, -20.0f);
    drainQueue();
    drainQueue();
    const auto good = stateOf(processor);
    std::map<int, float> goodValues;
    for (int i = 0; i < Index::slotCount; ++i)
        goodValues[i] = plain(i);

    // Damage: the high band's below threshold -8 lies above its above threshold -40, two solos are
    // on, and bypass is on.
    setPlain(Index::highBandBase + Index::belowThresholdOffset, -8.0f);
    setPlain(Index::highBandBase + Index::aboveThresholdOffset, -40.0f);
    setPlain(Index::lowBandBase + Index::soloOffset, 1.0f);
    setPlain(Index::midBandBase + Index::soloOffset, 1.0f);
    processor.getBypassParameter()->setValueNotifyingHost(1.0f);
    const auto damaged = stateOf(processor);

    // Corrections for the edits above are pending now.
    for (int step = 0; step < 3; ++step)
    {
        if ((ticks & (1 << step)) != 0)
            processor.timerCallback();
        // Step 0 restores the damaged state and then makes an edit that queues more corrections;
        // step 1 restores the good state; step 2 is only an optional tick.
        if (step == 0)
            processor.setStateInformation(damaged.getData(), static_cast<int>(damaged.getSize()));
        if (step == 0)
            setPlain(Index::midBandBase + Index::belowThresholdOffset, -6.0f);  // queues more
        if (step == 1)
            processor.setStateInformation(good.getData(), static_cast<int>(good.getSize()));
    }
    // The good values must hold immediately after the last restore, whatever ticks ran before it.
    for (const auto& [index, value] : goodValues)
        EXPECT_EQ(plain(index), value) << "slot " << index << " right after the restore";
    {
        // The log spans only these two ticks, so it shows whether anything is still pending after
        // the restore.
        HostParameterLog log(processor);
        processor.timerCallback();
        processor.timerCallback();
        EXPECT_EQ(log.entries, std::vector<std::string> {}) << "a restore leaves nothing to send";
    }
    for (const auto& [index, value] : goodValues)
        EXPECT_EQ(plain(index), value) << "slot " << index << " after the timer";
    // The good state was saved with bypass off, so the damaged state's bypass must not survive.
    EXPECT_EQ(processor.getBypassParameter()->getValue(), 0.0f);
    expectSettled(processor);
}

// Values 0 to 7, one test per tick schedule.
INSTANTIATE_TEST_SUITE_P(TickSchedules, RestoreAgainstTimer, ::testing::Range(0, 8));

//==============================================================================
// A processor built on the host's thread whose timer runs on another one, as JUCE's own
// message thread does on Linux until an editor is attached: the timer sends nothing, and
// the next block applies the corrections (JUCE's wrapper reports values set there with
// the block), without gestures; a restore in between leaves none of them.
class CorrectionsWithBlocks : public ::testing::Test
{
protected:
    TemporaryRoots roots;  // declared first: the processor is built inside its roots
    // Built on a thread that has finished before prepareToPlay runs, so the thread running the
    // test is not the one that built the processor.
    std::unique_ptr<MultibandCompressorProcessor> processor = []
    {
        std::unique_ptr<MultibandCompressorProcessor> built;
        std::thread host([&] { built = std::make_unique<MultibandCompressorProcessor>(); });
        host.join();
        built->prepareToPlay(48000.0, 256);
        return built;
    }();

    void setPlain(int index, float value)
    {
        auto* p = processor->valueTreeState.getParameter(processor->kernel->parameterList->slots[static_cast<std::size_t>(index)]->name);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }

    // A silent four-channel block of 256 samples, the size given to prepareToPlay.
    void runBlock()
    {
        juce::AudioBuffer<float> buffer(4, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock(buffer, midi);
    }
};

TEST_F(CorrectionsWithBlocks, TimerSendsNothingAndTheNextBlockCorrects)
{
    // An expected value below 0 means the corrected parameter must end at the edited parameter's
    // own value after the edit; the solo row expects the low solo at 0.
    const struct
    {
        const char* name;
        int edited;
        float value;
        int corrected;
        float expected;
    } rows[] = {
        { "crossover", Index::lowBandFrequency, 5000.0f, Index::highBandFrequency, -1.0f },
        { "thresholds", Index::midBandBase + Index::belowThresholdOffset, -3.0f,
          Index::midBandBase + Index::aboveThresholdOffset, -1.0f },
        { "solo", Index::highBandBase + Index::soloOffset, 1.0f, Index::lowBandBase + Index::soloOffset, 0.0f },
    };
    // Turns the low solo on and runs a block first, so the solo row has an earlier solo to turn
    // off.
    setPlain(Index::lowBandBase + Index::soloOffset, 1.0f);
    runBlock();

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        setPlain(row.edited, row.value);
        // Read after the edit, so a snapped crossover or threshold value is what the correction
        // must copy.
        const auto expected = row.expected >= 0.0f ? row.expected : processor->getParameterValue(row.edited);
        // Recorded so the test can confirm the tick leaves the corrected parameter unchanged.
        const auto before = processor->getParameterValue(row.corrected);
        {
            HostParameterLog log(*processor);
            processor->timerCallback();
            EXPECT_EQ(log.entries, std::vector<std::string> {}) << "the timer runs off the host's thread";
        }
        // The tick must leave the corrected parameter exactly as before.
        EXPECT_EQ(processor->getParameterValue(row.corrected), before);

        HostParameterLog log(*processor);
        runBlock();
        EXPECT_EQ(processor->getParameterValue(row.corrected), expected);
        for (const auto& entry : log.entries)
            EXPECT_EQ(entry.rfind("value ", 0), 0u) << entry << ": no gestures off the message thread";
    }
}

TEST_F(CorrectionsWithBlocks, RestoreLeavesNothingForTheBlocks)
{
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    // The high crossover before the edit, which the restore must keep.
    const auto high = processor->getParameterValue(Index::highBandFrequency);

    setPlain(Index::lowBandFrequency, 6000.0f);  // queues the high crossover
    // Restoring before any block must discard the pending correction, so neither the block nor the
    // tick changes anything.
    processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    HostParameterLog log(*processor);
    runBlock();
    processor->timerCallback();
    EXPECT_EQ(log.entries, std::vector<std::string> {});
    EXPECT_EQ(processor->getParameterValue(Index::highBandFrequency), high);
}

TEST(ProductParameterSteps, WholeNumberParametersAreDiscreteWithTheirSteps)
{
    TemporaryRoots roots;
    MultibandCompressorProcessor processor;
    const struct
    {
        const char* id;
        bool discrete;
        // The expected discreteness and number of steps; 0x7fffffff, the largest int, is what the
        // continuous parameters are expected to report.
        int steps;
    } rows[] = { { "LookAhead", true, 3 },    { "SidechainMode", true, 3 }, { "BandSelector", true, 3 },
                 { "LowBandSolo", true, 2 },  { "LimiterOnOff", true, 2 },  { "Knee", false, 0x7fffffff },
                 { "LowBandAboveThreshold", false, 0x7fffffff } };
    for (const auto& row : rows)
    {
        auto* p = processor.valueTreeState.getParameter(row.id);
        ASSERT_NE(p, nullptr) << row.id;
        EXPECT_EQ(p->isDiscrete(), row.discrete) << row.id;
        EXPECT_EQ(p->getNumSteps(), row.steps) << row.id;
    }
    // Ranges, texts and stored values stay those of a whole-number parameter.
    auto* mode = processor.valueTreeState.getParameter("SidechainMode");
    // Normalised 1 must read "External"; with three steps, the halfway point 0.5 maps to plain 1;
    // and the parameter must still be an AudioParameterInt.
    EXPECT_EQ(mode->getText(1.0f, 64), "External");
    EXPECT_EQ(mode->convertFrom0to1(0.5f), 1.0f);
    EXPECT_NE(dynamic_cast<juce::AudioParameterInt*>(mode), nullptr);
}

// Hosts hand the parameters the texts of their own value fields: each parameter's own texts
// read back to themselves, a number followed by k is thousands, and text that names no value
// leaves the parameter as it is (a parameter cannot refuse a text otherwise).
TEST_F(ProductProcessor, HostTextsReadBackAndTextNamingNoValueKeepsIt)
{
    for (int i = 0; i < Index::slotCount; ++i)
    {
        auto* p = processor.valueTreeState.getParameter(processor.kernel->parameterList->slots[static_cast<std::size_t>(i)]->name);
        if (p == nullptr)
            continue;
        SCOPED_TRACE(p->getParameterID().toStdString());
        // Round trips at both ends, at one interior point and at the default: the text of a value
        // must parse back to a value that produces the same text.
        for (const float v : { 0.0f, 0.37f, 1.0f, p->getDefaultValue() })
        {
            const auto text = p->getText(v, 64);
            EXPECT_EQ(p->getText(p->getValueForText(text), 64), text) << v;
        }
        // Two held positions, the top of the range and an interior point, for text that names no
        // value.
        for (const float held : { 1.0f, 0.63f })
        {
            p->setValueNotifyingHost(held);
            const float plainHeld = p->convertFrom0to1(p->getValue());
            // The tolerance is relative, plus a tiny absolute term so that a held plain value near
            // zero still compares.
            for (const char* text : { "abc", "", " dB ", "k" })
                EXPECT_NEAR(p->convertFrom0to1(p->getValueForText(text)), plainHeld, 1e-4f * std::abs(plainHeld) + 1e-6f)
                    << "'" << text << "' at " << held;
        }
    }
    // Expected parses: "k" and "kHz" multiply by 1000, "1.0s" reads as 1000 in release units,
    // "yes" and "0" set the switch, and "internal" is expected to give plain 1.
    const struct
    {
        const char* id;
        const char* text;
        float plain;
    } rows[] = { { "HighBandFrequency", "20k", 20000.0f }, { "HighBandFrequency", "1.5 kHz", 1500.0f },
                 { "LowBandRelease", "0.1k", 100.0f },     { "LimiterOnOff", "yes", 1.0f },
                 { "LimiterOnOff", "0", 0.0f },             { "LowBandRelease", "1.0s", 1000.0f },
                 { "LookAhead", "2", 2.0f },
                 { "SidechainMode", "internal", 1.0f } };
    for (const auto& row : rows)
    {
        auto* p = processor.valueTreeState.getParameter(row.id);
        // The tolerance is 0.2% of the expected value plus 1e-4 for values near zero.
        EXPECT_NEAR(p->convertFrom0to1(p->getValueForText(row.text)), row.plain, 0.002f * row.plain + 1e-4f)
            << row.id << " '" << row.text << "'";
    }
}

//==============================================================================
TEST_F(ProductProcessor, BypassTravelsInHostStateButNotInPresets)
{
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->getName(64), "Bypass");
    // 59 host parameters including bypass; the host state's XML also has 59 children, while the
    // preset tree returned by copyState has no Bypass child.
    EXPECT_EQ(processor.getParameters().size(), 59);
    bypass->setValueNotifyingHost(1.0f);

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumChildElements(), 59);
    EXPECT_EQ(processor.copyState().getChildWithProperty("id", "Bypass").isValid(), false);

    MultibandCompressorProcessor target;
    target.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Bypass comes back from the host state into a fresh instance.
    EXPECT_EQ(target.getBypassParameter()->getValue(), 1.0f);

    // A preset load (a state without a bypass entry) leaves it on.
    target.replaceState(target.copyState());
    EXPECT_EQ(target.getBypassParameter()->getValue(), 1.0f);
}

TEST_F(ProductProcessor, TruncatedStateChangesNothing)
{
    // Sets a knee value that differs from a fresh instance's, so a partly applied restore would be
    // visible.
    setPlain(Index::knee, 9.0f);
    juce::MemoryBlock state;
    processor.getStateInformation(state);

    MultibandCompressorProcessor target;
    const auto before = target.getParameterValue(Index::knee);
    // Cut right after a complete PARAM element, where the rest could still parse.
    const auto text = juce::String::fromUTF8(static_cast<const char*>(state.getData()) + 8,
                                             static_cast<int>(state.getSize()) - 9);
    // Cut offset in the text: just past the first "/>" after "Knee", which ends a complete
    // element.
    const auto cut = text.indexOf(text.indexOf("Knee") + 1, "/>") + 2;
    // Passes the header plus the text up to the cut, so the data ends right after the Knee
    // element; the processor must not apply even that element.
    target.setStateInformation(state.getData(), 8 + cut);
    EXPECT_EQ(target.getParameterValue(Index::knee), before);
    // A rejected restore must not mark the preset as modified either.
    EXPECT_FALSE(target.presetManager->modified.load());
}

TEST_F(ProductProcessor, UpdateAnswersReachTheProcessor)
{
    // A local server answers both update routes, each with a trailing newline.
    LocalHttpServer server;
    server.setRoute("/latest-version", { 200, "1.2.0\n" });
    server.setRoute("/help-address", { 200, "https://www.vantor-audio.com/help\n" });
    // The base address is set only around this construction and cleared afterwards.
    setenv("VANTOR_UPDATE_BASE_URL", server.baseUrl().c_str(), 1);
    MultibandCompressorProcessor asking;
    setenv("VANTOR_UPDATE_BASE_URL", "", 1);

    // Polls every 10 ms, up to 500 times (about five seconds), until the help address has arrived.
    for (int i = 0; i < 500 && asking.helpAddress().isEmpty(); ++i)
        juce::Thread::sleep(10);
    // The answers must arrive with the trailing newline removed.
    EXPECT_EQ(asking.latestVersionText(), "1.2.0");
    EXPECT_EQ(asking.helpAddress(), "https://www.vantor-audio.com/help");
    // Exactly two requests, in this order, each carrying the product argument.
    EXPECT_EQ(server.requests(),
              (std::vector<std::string> { "/latest-version?product=qtzwplug", "/help-address?product=qtzwplug" }));
}

TEST_F(ProductProcessor, RatesNoDeviceProducesAreClampedAndStillProcess)
{
    const struct
    {
        double requested, engine;
    } cases[] = { { 1.0, MultibandCompressorProcessor::lowestSampleRate },
                  { 96000.0, 96000.0 },
                  { 1.0e9, MultibandCompressorProcessor::highestSampleRate } };
    for (const auto& c : cases)
    {
        // A requested rate below or above the supported span must be clamped to the class's lowest
        // or highest rate; 96 kHz passes through unchanged.
        processor.prepareToPlay(c.requested, 256);
        EXPECT_EQ(processor.kernel->sampleRate, c.engine) << c.requested;
        juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), 256);
        buffer.clear();
        // A single impulse on channel 0; the output there must be finite at every rate.
        buffer.setSample(0, 0, 1.0f);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        EXPECT_TRUE(std::isfinite(buffer.getSample(0, 0)));
    }
}

//==============================================================================
// One action of the user and the corrections its rules make are one undo step: one undo
// takes all of it back and leaves nothing for the host; the band selector moves only with
// an edit of a band's threshold, never with a randomise, whose values stay as drawn.
class ProductUndoSteps;

struct UndoStepRow
{
    const char* name;
    // Plain values set and drained before the undo history is cleared, so they are not part of the
    // step.
    std::vector<std::pair<int, float>> start;
    // Acts and answers the values the action and its rules leave.
    std::function<std::map<int, float>(ProductUndoSteps&)> act;
};

// Lets GoogleTest print a row by its name instead of its bytes.
void PrintTo(const UndoStepRow& row, std::ostream* out) { *out << row.name; }

class ProductUndoSteps : public ProductProcessor, public ::testing::WithParamInterface<UndoStepRow>
{
public:
    using ProductProcessor::plain;

    // An edit in the editor: a transaction of its own.
    void edit(int index, float value)
    {
        // Each edit opens its own transaction, so the edit and the corrections it causes are
        // expected to form one undo step.
        processor.undoManager.beginNewTransaction();
        setPlain(index, value);
    }

    // Draws once from the kernel with the seed to learn the values, rounding each through
    // normalisation as the host parameter stores it. It then reseeds and lets the processor
    // randomise, which must draw the same values.
    std::map<int, float> randomise(std::uint32_t seed)
    {
        std::map<int, float> drawn;
        processor.kernel->seedRandom(seed);
        // As the host parameters hold the drawn values.
        for (const auto& [slot, value] : processor.kernel->randomiseParameters())
            drawn[slot->id] = parameter(slot->id).convertFrom0to1(parameter(slot->id).convertTo0to1(value));
        processor.kernel->seedRandom(seed);
        processor.randomiseParameters();
        return drawn;
    }

    // Every slot's plain value, for comparing the state before the action with the state after an
    // undo.
    std::map<int, float> allValues()
    {
        std::map<int, float> values;
        for (int i = 0; i < Index::slotCount; ++i)
            values[i] = plain(i);
        return values;
    }
};

TEST_P(ProductUndoSteps, OneUndoTakesBackTheActionAndItsCorrections)
{
    const auto& row = GetParam();
    for (const auto& [index, value] : row.start)
    {
        setPlain(index, value);
        drainQueue();
    }
    // The tree and values are taken after the start edits and the cleared history, as the baseline
    // the undo must return to.
    const auto tree = processor.copyState();
    processor.undoManager.clearUndoHistory();
    const auto before = allValues();

    const auto expected = row.act(*this);
    // The editor's ticks and the value tree's own flush, as they follow every action.
    drainQueue();
    drainQueue();
    // Flushes the value tree; if the flush changed anything it would become an undo step of its
    // own, which the canUndo checks rule out.
    processor.copyState();
    for (const auto& [index, value] : expected)
        EXPECT_NEAR(plain(index), value, 0.001f) << "index " << index;
    // The band selector must end where the row expects it, or stay where it was.
    EXPECT_EQ(plain(Index::bandSelector),
              expected.count(Index::bandSelector) ? expected.at(Index::bandSelector) : before.at(Index::bandSelector));
    for (int band = 0; band < 3; ++band)
    {
        // Every band's below threshold must end at or below its above threshold, and the
        // crossovers must stay in order.
        const auto [below, above] = processor.thresholdPairs[static_cast<std::size_t>(band)];
        EXPECT_LE(plain(below), plain(above)) << "band " << band;
    }
    EXPECT_LE(plain(Index::lowBandFrequency), plain(Index::highBandFrequency));

    const auto expectSoloFlagsFollowTheSolos = [this] {
        for (std::size_t band = 0; band < 3; ++band)
            EXPECT_EQ(processor.soloFlags[band].load(), plain(processor.soloParameterIndices[band]) != 0.0f)
                << "band " << band;
    };

    // One undo must restore every slot, send nothing, and leave no further step to undo.
    ASSERT_TRUE(processor.undo());
    EXPECT_FALSE(processor.undoManager.canUndo()) << "one step";
    EXPECT_EQ(drainQueue(), (std::map<int, float> {})) << "an undo leaves nothing to send";
    EXPECT_EQ(allValues(), before);
    expectSoloFlagsFollowTheSolos();
    processor.copyState();
    EXPECT_FALSE(processor.undoManager.canUndo()) << "nothing after the undo became a step of its own";
    // Compared as a tree, the state after the undo must match the baseline exactly.
    EXPECT_TRUE(processor.copyState().isEquivalentTo(tree));

    // The redo must bring back the expected values, again without anything for the host.
    ASSERT_TRUE(processor.redo());
    EXPECT_EQ(drainQueue(), (std::map<int, float> {})) << "nor does a redo";
    for (const auto& [index, value] : expected)
        EXPECT_NEAR(plain(index), value, 0.001f) << "index " << index << " after the redo";
    expectSoloFlagsFollowTheSolos();
}

// A preset's values are not all ones the parameters can hold exactly; once loaded, the
// value tree holds what the parameters do, so that an undo brings back values that stay as
// they are, and the redo history survives the tree's next flush.
TEST_F(ProductProcessor, RandomiseAfterAPresetLoadCanBeUndoneAndRedone)
{
    for (const auto* name : { "HIP-HOP BEAT", "KEYED GATE MID" })
    {
        Preset* preset = nullptr;
        // Looks the preset up by name; with duplicate names the last match would be used.
        for (auto* candidate : processor.presetManager->presets)
            if (candidate->name == name)
                preset = candidate;
        ASSERT_NE(preset, nullptr) << name;
        ASSERT_TRUE(processor.presetManager->loadPreset(preset)) << name;
        const auto loaded = processor.copyState();
        for (auto* parameter : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            ASSERT_NE(ranged, nullptr);
            const auto stored = loaded.getChildWithProperty("id", ranged->paramID).getProperty("value");
            if (!stored.isVoid())
            {
                // Each value stored in the loaded tree must equal what the parameter reads back,
                // exactly.
                EXPECT_EQ(static_cast<float>(stored), ranged->convertFrom0to1(ranged->getValue()))
                    << name << ": " << ranged->paramID;
            }
        }

        // A fixed seed keeps the randomised values the same on every run.
        processor.kernel->seedRandom(7);
        processor.randomiseParameters();
        processor.copyState();
        ASSERT_TRUE(processor.undo()) << name;
        processor.copyState();
        // After the undo and a further flush, the redo history must still be there.
        EXPECT_TRUE(processor.undoManager.canRedo()) << name << ": the redo history survives the tree's flush";
        EXPECT_TRUE(processor.copyState().isEquivalentTo(loaded)) << name;
    }
}

// The edit rows return the values the rules leave: the edited value copied across, or the other
// solo turned off. The Randomise row starts with the low and high above thresholds at 0, their
// below thresholds at -6 and the mid band selected, while RandomiseAgain starts from defaults.
// Both randomise rows return the values as drawn.
INSTANTIATE_TEST_SUITE_P(
    Actions, ProductUndoSteps,
    ::testing::Values(
        UndoStepRow { "HighCrossoverBelowLow",
                      { { Index::lowBandFrequency, 250.0f }, { Index::highBandFrequency, 2500.0f } },
                      [](ProductUndoSteps& step) {
                          step.edit(Index::highBandFrequency, 200.0f);
                          return std::map<int, float> { { Index::lowBandFrequency, step.plain(Index::highBandFrequency) } };
                      } },
        UndoStepRow { "MidBelowThresholdAboveAbove",
                      { { Index::midBandBase + Index::aboveThresholdOffset, -12.0f } },
                      [](ProductUndoSteps& step) {
                          step.edit(Index::midBandBase + Index::belowThresholdOffset, -7.0f);
                          return std::map<int, float> { { Index::bandSelector, 1.0f },
                                                        { Index::midBandBase + Index::aboveThresholdOffset,
                                                          step.plain(Index::midBandBase + Index::belowThresholdOffset) } };
                      } },
        UndoStepRow { "SecondSoloTurnsFirstOff",
                      { { Index::lowBandBase + Index::soloOffset, 1.0f } },
                      [](ProductUndoSteps& step) {
                          step.edit(Index::highBandBase + Index::soloOffset, 1.0f);
                          return std::map<int, float> { { Index::lowBandBase + Index::soloOffset, 0.0f },
                                                        { Index::highBandBase + Index::soloOffset, 1.0f } };
                      } },
        // The mid band shown, and thresholds above what randomising draws: it sets each
        // band's above threshold before its below one.
        UndoStepRow { "Randomise",
                      { { Index::lowBandBase + Index::aboveThresholdOffset, 0.0f },
                        { Index::lowBandBase + Index::belowThresholdOffset, -6.0f },
                        { Index::highBandBase + Index::aboveThresholdOffset, 0.0f },
                        { Index::highBandBase + Index::belowThresholdOffset, -6.0f },
                        { Index::bandSelector, 1.0f } },
                      [](ProductUndoSteps& step) { return step.randomise(11); } },
        UndoStepRow { "RandomiseAgain", {}, [](ProductUndoSteps& step) { return step.randomise(12345); } }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

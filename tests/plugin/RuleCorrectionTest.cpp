// A host writing both members of a pair (a band's thresholds, the crossovers) or the solos
// keeps its last writes when those are in order: a correction the rules queued for an
// earlier write never lands on a later explicit write, nor on values that are in order by
// the time it would be sent. A correction queued again while the last one is being sent
// is not lost, and the values an undo or a redo leaves keep the rules too, while an undo
// back to a state restored out of order brings it back as it was. A corrected value keeps
// the order exactly, not within a rounding. Writes arrive as
// JUCE's VST3 wrapper hands them over (the parameter's value, then its listeners), in
// blocks; corrections leave through the timer on the host's thread or with the next block,
// as the processor's threads allow.

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/processor/HostStateBlob.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "engine/processor/UndoSteps.h"
#include "tests/plugin/PresetTestSupport.h"
#include "tests/plugin/ProcessorTestSupport.h"
#include "ui/framework/HostParameterWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Index = MultibandCompressorParameterIndex;
using Writes = std::vector<std::pair<int, float>>;

constexpr int above(int band) { return Index::bandBase(band) + Index::aboveThresholdOffset; }
constexpr int below(int band) { return Index::bandBase(band) + Index::belowThresholdOffset; }
constexpr int solo(int band) { return Index::bandBase(band) + Index::soloOffset; }

// Where the processor's timer runs: on the host's thread (it sends the corrections), or on
// another one (the next block applies them).
enum class Route
{
    timer,
    blocks
};

struct RuleCase
{
    std::string name;
    Writes start;                 // settled before the host's writes
    std::vector<Writes> blocks;   // the host's writes, block by block
    std::map<int, float> expected;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

// Two writes in one block and in two blocks.
void addBothSchedules(std::vector<RuleCase>& cases, const std::string& name, const Writes& start,
                      std::pair<int, float> first, std::pair<int, float> second, std::map<int, float> expected)
{
    cases.push_back({ name + "_OneBlock", start, { { first, second } }, expected });
    cases.push_back({ name + "_TwoBlocks", start, { { first }, { second } }, std::move(expected) });
}

// Both members pulled the same way block by block, close together, the leading one written
// first so that each of its writes crosses the other's value of the block before.
RuleCase ramp(const std::string& name, int leading, float leadingStart, int trailing, float trailingStart,
              float step, int blockCount)
{
    RuleCase c { name, { { leading, leadingStart }, { trailing, trailingStart } }, {}, {} };
    for (int k = 1; k <= blockCount; ++k)
    {
        const float lead = leadingStart + step * static_cast<float>(k);
        const float trail = trailingStart + step * static_cast<float>(k);
        c.blocks.push_back({ { leading, lead }, { trailing, trail } });
        c.expected = { { leading, lead }, { trailing, trail } };
    }
    return c;
}

std::vector<RuleCase> ruleCases()
{
    std::vector<RuleCase> cases;
    for (int band = 0; band < 3; ++band)
    {
        const auto b = std::to_string(band);
        const Writes start { { below(band), -30.0f }, { above(band), -20.0f } };
        addBothSchedules(cases, "Band" + b + "ThresholdsDown", start, { above(band), -40.0f }, { below(band), -45.0f },
                         { { above(band), -40.0f }, { below(band), -45.0f } });
        addBothSchedules(cases, "Band" + b + "ThresholdsUp", start, { below(band), -10.0f }, { above(band), -5.0f },
                         { { above(band), -5.0f }, { below(band), -10.0f } });
        // Back in order before anything was sent (with a block between, the correction has
        // left with that block, rightly).
        cases.push_back({ "Band" + b + "AboveCrossesAndReturns", start, { { { above(band), -40.0f }, { above(band), -25.0f } } },
                          { { above(band), -25.0f }, { below(band), -30.0f } } });
        cases.push_back(ramp("Band" + b + "ThresholdsRampDown", above(band), -10.0f, below(band), -12.0f, -3.0f, 12));
        cases.push_back(ramp("Band" + b + "ThresholdsRampUp", below(band), -50.0f, above(band), -48.0f, 3.0f, 12));
    }

    const Writes crossovers { { Index::lowBandFrequency, 250.0f }, { Index::highBandFrequency, 2500.0f } };
    addBothSchedules(cases, "CrossoversDown", crossovers, { Index::highBandFrequency, 200.0f },
                     { Index::lowBandFrequency, 150.0f },
                     { { Index::lowBandFrequency, 150.0f }, { Index::highBandFrequency, 200.0f } });
    addBothSchedules(cases, "CrossoversUp", crossovers, { Index::lowBandFrequency, 3000.0f },
                     { Index::highBandFrequency, 4000.0f },
                     { { Index::lowBandFrequency, 3000.0f }, { Index::highBandFrequency, 4000.0f } });
    cases.push_back(ramp("CrossoversRampDown", Index::highBandFrequency, 1000.0f, Index::lowBandFrequency, 950.0f,
                         -60.0f, 12));

    // The last solo switched on wins; one switched on and off again before anything was sent
    // leaves the earlier one soloed.
    const Writes lowSoloed { { solo(0), 1.0f } };
    addBothSchedules(cases, "SoloMidThenHigh", lowSoloed, { solo(1), 1.0f }, { solo(2), 1.0f },
                     { { solo(0), 0.0f }, { solo(1), 0.0f }, { solo(2), 1.0f } });
    cases.push_back({ "SoloMidOnAndOff", lowSoloed, { { { solo(1), 1.0f }, { solo(1), 0.0f } } },
                      { { solo(0), 1.0f }, { solo(1), 0.0f }, { solo(2), 0.0f } } });
    return cases;
}

// The product processor as a host drives it, on the route of the case.
template <typename Case>
class OnBothRoutes : public ::testing::TestWithParam<std::tuple<Case, Route>>
{
protected:
    const Case& rules() const { return std::get<0>(this->GetParam()); }
    bool timerRoute() const { return std::get<1>(this->GetParam()) == Route::timer; }

    void SetUp() override
    {
        if (timerRoute())
        {
            processor = std::make_unique<MultibandCompressorProcessor>();
        }
        else
        {
            std::thread host([this] { processor = std::make_unique<MultibandCompressorProcessor>(); });
            host.join();
        }
        processor->prepareToPlay(48000.0, 256);
    }

    juce::RangedAudioParameter& parameter(int index)
    {
        return *processor->valueTreeState.getParameter(
            processor->kernel->parameterList->slots[static_cast<std::size_t>(index)]->name);
    }

    // As JUCE's VST3 wrapper applies a host's value: the parameter, then its listeners.
    void hostWrite(int index, float plain)
    {
        auto& p = parameter(index);
        const auto normalised = p.convertTo0to1(plain);
        p.setValue(normalised);
        p.sendValueChangedMessageToListeners(normalised);
    }

    void runBlock()
    {
        juce::AudioBuffer<float> buffer(4, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock(buffer, midi);
    }

    // A block, then the processor's timer tick.
    void blockAndTick()
    {
        runBlock();
        processor->timerCallback();
    }

    // What the parameter holds after a host wrote plain to it.
    float held(int index, float plain)
    {
        auto& p = parameter(index);
        return p.convertFrom0to1(p.convertTo0to1(plain));
    }

    // The host's writes, settled and sent back as need be.
    void settle(const Writes& writes)
    {
        for (const auto& [index, value] : writes)
            hostWrite(index, value);
        blockAndTick();
        blockAndTick();
        for (const auto& [index, value] : writes)
            ASSERT_FLOAT_EQ(processor->getParameterValue(index), held(index, value)) << "start, index " << index;
    }

    void expectValues(const std::map<int, float>& expected, const char* when)
    {
        for (const auto& [index, value] : expected)
            EXPECT_FLOAT_EQ(processor->getParameterValue(index), held(index, value)) << when << ", index " << index;
    }

    // As the editor's controls and its control editor assign a value: a step of its own.
    void userEdit(int index, float plain)
    {
        UndoSteps::beginNew(processor->valueTreeState);
        writePlainValue(parameter(index), plain);
    }

    void settleTicks()
    {
        for (int tick = 0; tick < 3; ++tick)
            blockAndTick();
    }

    // The host's restore, through its state calls, of a state that holds the values given
    // (an earlier version's session or a hand-edited preset may hold them out of order).
    void restore(const Writes& values)
    {
        juce::MemoryBlock blob;
        processor->getStateInformation(blob);
        auto xml = HostStateBlob::read(blob.getData(), static_cast<int>(blob.getSize()));
        ASSERT_NE(xml, nullptr);
        for (const auto& [index, value] : values)
        {
            auto* entry = xml->getChildByAttribute("id", parameter(index).paramID);
            ASSERT_NE(entry, nullptr) << index;
            entry->setAttribute("value", value);
        }
        HostStateBlob::write(*xml, blob);
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        for (const auto& [index, value] : values)
            ASSERT_FLOAT_EQ(processor->getParameterValue(index), held(index, value)) << "restored, index " << index;
    }

    TemporaryRoots roots;
    std::unique_ptr<MultibandCompressorProcessor> processor;
};

std::string routeName(Route route) { return route == Route::timer ? "_Timer" : "_Blocks"; }

// Every case on the timer's route and on the blocks'.
template <typename Case>
auto everyCaseOnBothRoutes(const std::vector<Case>& cases)
{
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::Values(Route::timer, Route::blocks));
}

// A test's name: its case's, then the route.
template <typename Info>
std::string caseAndRoute(const Info& testInfo)
{
    return std::get<0>(testInfo.param).name + routeName(std::get<1>(testInfo.param));
}

class RuleCorrections : public OnBothRoutes<RuleCase>
{
};
} // namespace

TEST_P(RuleCorrections, TheHostsLastWritesInOrderStay)
{
    const auto& c = rules();
    settle(c.start);
    if (HasFatalFailure())
        return;

    for (std::size_t block = 0; block < c.blocks.size(); ++block)
    {
        for (const auto& [index, value] : c.blocks[block])
            hostWrite(index, value);
        runBlock();
        if (c.blocks.size() > 2)
        {
            // A ramp: the timer ticks between its blocks, and each block's writes are in order.
            processor->timerCallback();
            for (const auto& [index, value] : c.blocks[block])
                EXPECT_FLOAT_EQ(processor->getParameterValue(index), held(index, value))
                    << "block " << block << ", index " << index;
        }
    }
    for (int tick = 0; tick < 3; ++tick)
        blockAndTick();
    expectValues(c.expected, "end");
}

INSTANTIATE_TEST_SUITE_P(PairsAndSolos, RuleCorrections,
                         everyCaseOnBothRoutes(ruleCases()),
                         [](const auto& testInfo) { return caseAndRoute(testInfo); });

namespace
{
// While the drain sends the band selector (queued by the threshold writes), the host writes
// again on a thread of its own: the correction that write queues arrives for a slot whose
// last correction was just decided away, or sent before the host wrote the slot's own
// parameter, with that same value.
struct RequeueCase
{
    std::string name;
    Writes start;
    Writes before;  // the host's writes before the drain
    Writes during;  // the host's writes while the drain sends
    std::map<int, float> expected;
};

void PrintTo(const RequeueCase& c, std::ostream* out) { *out << c.name; }

std::vector<RequeueCase> requeueCases()
{
    const auto lowBelow = below(0), lowAbove = above(0);
    const auto low = Index::lowBandFrequency, high = Index::highBandFrequency;
    return {
        { "AboveCrossesBelowAgain", { { lowBelow, -20.0f }, { lowAbove, -10.0f } },
          { { lowAbove, -30.0f }, { lowAbove, -10.0f } }, { { lowAbove, -30.0f } },
          { { lowBelow, -30.0f }, { lowAbove, -30.0f } } },
        { "BelowCrossesAboveAgain", { { lowBelow, -20.0f }, { lowAbove, -10.0f } },
          { { lowBelow, -8.0f }, { lowBelow, -20.0f } }, { { lowBelow, -8.0f } },
          { { lowBelow, -8.0f }, { lowAbove, -8.0f } } },
        { "HighCrossoverCrossesLowAgain", { { low, 250.0f }, { high, 2500.0f }, { lowBelow, -30.0f }, { lowAbove, -20.0f } },
          { { high, 200.0f }, { high, 2500.0f }, { lowAbove, -25.0f } }, { { high, 200.0f } },
          { { low, 200.0f }, { high, 200.0f } } },
        { "MidSoloTakenAgain", { { solo(0), 1.0f }, { below(1), -30.0f }, { above(1), -20.0f } },
          { { solo(1), 1.0f }, { above(1), -25.0f }, { solo(1), 0.0f } }, { { solo(1), 1.0f } },
          { { solo(0), 0.0f }, { solo(1), 1.0f }, { solo(2), 0.0f } } },
        // The below correction has just been sent when the host writes below itself, then
        // crosses it again: the same correction queued anew answers the later write.
        { "BelowWrittenAfterItsCorrectionWasSent", { { lowBelow, -20.0f }, { lowAbove, -10.0f } },
          { { lowAbove, -40.0f } }, { { lowBelow, -35.0f }, { lowAbove, -38.0f }, { lowAbove, -40.0f } },
          { { lowBelow, -40.0f }, { lowAbove, -40.0f } } },
    };
}

// Runs writes on a thread of their own, as a host's other thread would, when the host is
// first told of a value of the parameter after arm(); the telling thread waits meanwhile.
class WritesWhenSent : private juce::AudioProcessorParameter::Listener
{
public:
    WritesWhenSent(juce::AudioProcessorParameter& p, std::function<void()> w) : parameter(p), writes(std::move(w))
    {
        parameter.addListener(this);
    }
    ~WritesWhenSent() override { parameter.removeListener(this); }

    void arm() { armed = true; }
    bool fired = false;

private:
    void parameterValueChanged(int, float) override
    {
        if (! std::exchange(armed, false))
            return;
        std::thread host(writes);
        host.join();
        fired = true;
    }
    void parameterGestureChanged(int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::function<void()> writes;
    bool armed = false;
};

class CorrectionsQueuedWhileSent : public OnBothRoutes<RequeueCase>
{
};
} // namespace

TEST_P(CorrectionsQueuedWhileSent, ReachTheHostLater)
{
    const auto& c = rules();
    settle(c.start);
    if (HasFatalFailure())
        return;

    for (const auto& [index, value] : c.before)
        hostWrite(index, value);
    WritesWhenSent hostThread(parameter(Index::bandSelector),
                              [&]
                              {
                                  for (const auto& [index, value] : c.during)
                                      hostWrite(index, value);
                              });
    hostThread.arm();
    blockAndTick();
    ASSERT_TRUE(hostThread.fired) << "the drain sent the band selector";

    for (int tick = 0; tick < 3; ++tick)
        blockAndTick();
    expectValues(c.expected, "end");
}

INSTANTIATE_TEST_SUITE_P(PairsAndSolos, CorrectionsQueuedWhileSent,
                         everyCaseOnBothRoutes(requeueCases()),
                         [](const auto& testInfo) { return caseAndRoute(testInfo); });

namespace
{
enum class Step
{
    undo,
    redo,
    tick
};

// User edits (typed values, clicks), each an undo step of its own, with no tick between
// them; then undo, redo and ticks as given. A correction still queued when its step was
// walked over is missing from the step.
struct HistoryCase
{
    std::string name;
    Writes start;
    Writes edits;
    std::vector<Step> steps;
    std::map<int, float> expected;
    int corrected;  // the parameter whose correction reaches the host after the last step
};

void PrintTo(const HistoryCase& c, std::ostream* out) { *out << c.name; }

std::vector<HistoryCase> historyCases()
{
    using enum Step;
    const auto low = Index::lowBandFrequency, high = Index::highBandFrequency;
    const Writes lowThresholds { { below(0), -30.0f }, { above(0), -20.0f } };
    const Writes highThresholds { { below(2), -30.0f }, { above(2), -20.0f } };
    return {
        { "AboveRedoneAfterItsCorrectionWasDropped", lowThresholds, { { above(0), -50.0f } }, { undo, tick, redo },
          { { above(0), -50.0f }, { below(0), -50.0f } }, below(0) },
        { "BelowRedoneAfterItsCorrectionWasDropped", highThresholds, { { below(2), -10.0f } }, { undo, tick, redo },
          { { above(2), -10.0f }, { below(2), -10.0f } }, above(2) },
        { "HighCrossoverRedoneAfterItsCorrectionWasDropped", { { low, 250.0f }, { high, 2500.0f } }, { { high, 200.0f } },
          { undo, tick, redo }, { { low, 200.0f }, { high, 200.0f } }, low },
        { "MidSoloRedoneAfterItsCorrectionWasDropped", { { solo(0), 1.0f } }, { { solo(1), 1.0f } }, { undo, tick, redo },
          { { solo(0), 0.0f }, { solo(1), 1.0f }, { solo(2), 0.0f } }, solo(0) },
        // The below edit took the place of the above edit's correction; undoing it brings
        // back a below value above the above one.
        { "BelowUndoneBeforeTheAboveCorrectionWasSent", lowThresholds, { { above(0), -50.0f }, { below(0), -60.0f } },
          { undo }, { { above(0), -30.0f }, { below(0), -30.0f } }, above(0) },
    };
}

// Whether the log holds a change of the parameter inside a gesture of its own.
bool sentInGesture(const std::vector<std::string>& entries, const juce::String& id)
{
    const auto name = id.toStdString();
    for (std::size_t i = 0; i + 2 < entries.size(); ++i)
        if (entries[i] == "begin " + name && entries[i + 1].starts_with("value " + name + " ")
            && entries[i + 2] == "end " + name)
            return true;
    return false;
}

class RuleCorrectionsAfterUndoAndRedo : public OnBothRoutes<HistoryCase>
{
};
} // namespace

TEST_P(RuleCorrectionsAfterUndoAndRedo, HoldOnTheValuesLeftAndReachTheHost)
{
    const auto& c = rules();
    settle(c.start);
    if (HasFatalFailure())
        return;
    processor->valueTreeState.copyState();
    processor->undoManager.clearUndoHistory();

    for (const auto& [index, value] : c.edits)
        userEdit(index, value);
    HostParameterLog log(*processor);
    for (const auto step : c.steps)
    {
        if (step == Step::tick)
            blockAndTick();
        else
            ASSERT_TRUE(step == Step::undo ? processor->undo() : processor->redo());
        if (step != Step::tick)
            log.entries.clear();
    }
    settleTicks();
    expectValues(c.expected, "after the last step");
    if (timerRoute())
    {
        EXPECT_TRUE(sentInGesture(log.entries, parameter(c.corrected).paramID)) << "the correction's gesture";
    }

    // The correction goes with the step walked last: an undo and a redo come back to it.
    processor->undo();
    settleTicks();
    processor->redo();
    settleTicks();
    expectValues(c.expected, "after a further undo and redo");
}

INSTANTIATE_TEST_SUITE_P(PairsAndSolos, RuleCorrectionsAfterUndoAndRedo,
                         everyCaseOnBothRoutes(historyCases()),
                         [](const auto& testInfo) { return caseAndRoute(testInfo); });

namespace
{
// A state restored with a pair out of order or two solos on is taken as it is. An edit that
// puts it in order is one step: its undo comes back to the restored values exactly, with
// the edit left to redo, and neither needs an answer of the rules.
struct RestoredCase
{
    std::string name;
    Writes restored;
    std::pair<int, float> edit;
};

void PrintTo(const RestoredCase& c, std::ostream* out) { *out << c.name; }

std::vector<RestoredCase> restoredCases()
{
    const auto low = Index::lowBandFrequency, high = Index::highBandFrequency;
    return {
        { "AboveRaisedOverARestoredBelow", { { below(0), -10.0f }, { above(0), -20.0f } }, { above(0), -5.0f } },
        { "BelowLoweredUnderARestoredAbove", { { below(2), -10.0f }, { above(2), -20.0f } }, { below(2), -30.0f } },
        { "HighCrossoverRaisedOverARestoredLow", { { low, 3000.0f }, { high, 2000.0f } }, { high, 4000.0f } },
        { "MidSoloOffBesideARestoredLowSolo", { { solo(0), 1.0f }, { solo(1), 1.0f } }, { solo(1), 0.0f } },
    };
}

class UndoAndRedoAfterARestore : public OnBothRoutes<RestoredCase>
{
};
} // namespace

TEST_P(UndoAndRedoAfterARestore, BringBackEachSideOfTheEditAndKeepTheHistory)
{
    const auto& c = rules();
    restore(c.restored);
    if (HasFatalFailure())
        return;
    const std::map<int, float> restored(c.restored.begin(), c.restored.end());
    auto edited = restored;
    edited[c.edit.first] = c.edit.second;

    userEdit(c.edit.first, c.edit.second);
    settleTicks();
    expectValues(edited, "after the edit");
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(processor->undo());
        settleTicks();
        expectValues(restored, "after the undo");
        EXPECT_FALSE(processor->undoManager.canUndo()) << "round " << round;
        ASSERT_TRUE(processor->undoManager.canRedo()) << "round " << round;

        ASSERT_TRUE(processor->redo());
        settleTicks();
        expectValues(edited, "after the redo");
        EXPECT_FALSE(processor->undoManager.canRedo()) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(PairsAndSolos, UndoAndRedoAfterARestore,
                         everyCaseOnBothRoutes(restoredCases()),
                         [](const auto& testInfo) { return caseAndRoute(testInfo); });

namespace
{
// After a state restored out of order, the user's edits come in groups: within a group no
// tick runs, so a correction queued by one edit lands in the next edit's step; ticks run
// between groups. One undo then leaves the restored values out of order again, away from
// the start of the history: that is answered as for any walk, and a walk all the way back
// to the start still brings back the restored values as they were.
struct RestoredWalkCase
{
    std::string name;
    Writes restored;
    std::vector<Writes> editGroups;
    std::map<int, float> expected;  // after one undo
};

void PrintTo(const RestoredWalkCase& c, std::ostream* out) { *out << c.name; }

std::vector<RestoredWalkCase> restoredWalkCases()
{
    const auto low = Index::lowBandFrequency, high = Index::highBandFrequency;
    // Its correction of below (to -20) lands in the mid band's step; undoing that step
    // moves below back to -10 over above -20, and above follows the moved below.
    return {
        { "AboveCrossingBackUnderARestoredBelow",
          { { below(0), -10.0f }, { above(0), -20.0f } },
          { { { above(0), -5.0f } }, { { above(0), -20.0f }, { above(1), -6.0f } } },
          { { below(0), -10.0f }, { above(0), -10.0f } } },
        { "HighCrossoverCrossingBackUnderARestoredLow",
          { { low, 3000.0f }, { high, 2000.0f } },
          { { { high, 4000.0f } }, { { high, 2000.0f }, { above(1), -6.0f } } },
          { { low, 3000.0f }, { high, 3000.0f } } },
        // Switching the mid solo on again takes the low solo's; undoing the next step
        // switches the low solo back on, which then keeps it.
        { "MidSoloBackOnBesideARestoredLowSolo",
          { { solo(0), 1.0f }, { solo(1), 1.0f } },
          { { { solo(1), 0.0f } }, { { solo(1), 1.0f }, { above(1), -6.0f } } },
          { { solo(0), 1.0f }, { solo(1), 0.0f }, { solo(2), 0.0f } } },
    };
}

class UndoAwayFromTheStartAfterARestore : public OnBothRoutes<RestoredWalkCase>
{
};
} // namespace

TEST_P(UndoAwayFromTheStartAfterARestore, AnswersTheValuesLeftAndTheStartStaysAsRestored)
{
    const auto& c = rules();
    restore(c.restored);
    if (HasFatalFailure())
        return;

    for (const auto& group : c.editGroups)
    {
        for (const auto& [index, value] : group)
            userEdit(index, value);
        settleTicks();
    }
    ASSERT_TRUE(processor->undo());
    settleTicks();
    expectValues(c.expected, "after one undo");
    ASSERT_TRUE(processor->undoManager.canUndo()) << "not at the start";

    int undos = 0;
    while (processor->undo() && ++undos < 10)
        settleTicks();
    expectValues(std::map<int, float>(c.restored.begin(), c.restored.end()), "back at the start");
    EXPECT_TRUE(processor->undoManager.canRedo()) << "the redo stays";
}

INSTANTIATE_TEST_SUITE_P(PairsAndSolos, UndoAwayFromTheStartAfterARestore,
                         everyCaseOnBothRoutes(restoredWalkCases()),
                         [](const auto& testInfo) { return caseAndRoute(testInfo); });

namespace
{
// A correction takes its partner's value. Where its own parameter's positions miss that
// value it lands on the side that keeps the pair in order, under a strict comparison: in the
// processor, in what the host reads, in the stored state and after a restore of that state.
struct OrderCase
{
    std::string name;
    Writes start;
    std::pair<int, float> write;
    int lower;
    int upper;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

std::vector<OrderCase> orderCases()
{
    const auto low = Index::lowBandFrequency, high = Index::highBandFrequency;
    const Writes crossovers { { low, 250.0f }, { high, 2500.0f } };
    return {
        { "BelowFollowsAnAboveWrittenUnderIt", { { above(0), -5.0f }, { below(0), -10.0f } }, { above(0), -30.0f },
          below(0), above(0) },
        { "AboveFollowsABelowWrittenOverIt", { { below(1), -40.0f }, { above(1), -30.0f } }, { below(1), -25.0f },
          below(1), above(1) },
        { "LowCrossoverFollowsAHighWrittenUnderIt", crossovers, { high, 200.0f }, low, high },
        { "HighCrossoverFollowsALowWrittenOverIt", crossovers, { low, 3000.0f }, low, high },
    };
}

class CorrectedValuesInOrder : public OnBothRoutes<OrderCase>
{
};
} // namespace

TEST_P(CorrectedValuesInOrder, KeepTheOrderExactly)
{
    const auto& c = rules();
    settle(c.start);
    if (HasFatalFailure())
        return;
    hostWrite(c.write.first, c.write.second);
    settleTicks();

    const auto lower = processor->getParameterValue(c.lower);
    const auto upper = processor->getParameterValue(c.upper);
    EXPECT_LE(lower, upper) << "processor";
    EXPECT_NEAR(lower, upper, 1.0e-5f * std::abs(upper)) << "the partner's value or the nearest one on its side";
    const auto hostReads = [this](int index)
    {
        auto& p = parameter(index);
        return p.convertFrom0to1(p.getValue());
    };
    EXPECT_LE(hostReads(c.lower), hostReads(c.upper)) << "host";

    juce::MemoryBlock blob;
    processor->getStateInformation(blob);
    const auto xml = HostStateBlob::read(blob.getData(), static_cast<int>(blob.getSize()));
    ASSERT_NE(xml, nullptr);
    const auto stored = [&](int index)
    { return xml->getChildByAttribute("id", parameter(index).paramID)->getDoubleAttribute("value"); };
    EXPECT_LE(stored(c.lower), stored(c.upper)) << "stored state";

    MultibandCompressorProcessor restored;
    restored.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_LE(restored.getParameterValue(c.lower), restored.getParameterValue(c.upper)) << "restored";
}

INSTANTIATE_TEST_SUITE_P(PairsAndCrossovers, CorrectedValuesInOrder,
                         everyCaseOnBothRoutes(orderCases()),
                         [](const auto& testInfo) { return caseAndRoute(testInfo); });

// Which thread calls the host's component handler, and when. VST3 hosts take those calls on
// their own (UI) thread; a host that rebuilds its parameter cache while it restores a state
// crashes when the module calls in from another thread meanwhile. So: no call from another
// thread while the host's thread is inside a call into the module, none once the host lets
// the component go; a restore leaves nothing behind to be sent later but, after a new
// controller's first synchronisation, JUCE's notice that the values are not the parameters'
// defaults (kParamValuesChanged alone, from the module's message thread, never from inside
// the call, and once the host disconnects only while it is still inside disconnect:
// HandlerCall::isViolation), and what the rules correct in answer to automation still
// reaches the host.
//
// The host here holds its thread inside each state it hands over for longer than two of
// the module's timer periods, so that anything the module would send meanwhile arrives
// while the host is inside.

#include "DamagedStates.h"
#include "DirectHost.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

using namespace vantor::hosttest;

namespace
{
constexpr int holdMs = 40;  // the module's timer ticks every 16 ms

// Values that differ from INIT, look-ahead and rate left alone: a latency change reaches
// the host through JUCE's own restart path, which is not what these tests are about.
const std::vector<std::pair<std::string, std::string>> goodEdits {
    { "Knee", "9" },
    { "LowBandFrequency", "180" },
    { "HighBandFrequency", "3100" },
    { "MidBandAboveThreshold", "-18" },
    { "MidBandBelowThreshold", "-33" },
    { "HighBandAboveRatio", "3" },
    { "OutputGain", "4" },
    { "BandSelector", "Mid" },
    { "MidBandSolo", "On" },
};

// Automation that the rules must answer: crossed crossovers and thresholds, a second solo.
struct Crossing
{
    std::string name, text;  // the write
    std::string corrected;   // the parameter the module corrects
};

const std::vector<Crossing> crossings {
    { "LowBandFrequency", "4000", "HighBandFrequency" },
    { "HighBandAboveThreshold", "-50", "HighBandBelowThreshold" },
    { "LowBandBelowThreshold", "-3", "LowBandAboveThreshold" },
    { "HighBandSolo", "On", "MidBandSolo" },
};

class ComponentHandlerCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<DirectHost>(bundle());
        ASSERT_TRUE(host->error().empty()) << host->error();
    }

    std::unique_ptr<DirectHost::Instance> fresh()
    {
        auto instance = host->create();
        EXPECT_NE(instance, nullptr) << host->error();
        if (instance != nullptr)
        {
            instance->holdStateReads(holdMs);
            instance->pauseWhileReleasing(holdMs);
        }
        return instance;
    }

    // A saved state with goodEdits, taken once the module has settled them.
    juce::MemoryBlock goodState()
    {
        auto source = fresh();
        for (const auto& [name, text] : goodEdits)
            source->edit(name, text);
        source->process(2);
        return source->getState();
    }

    // What a host reads back after restoring `state` into a fresh instance.
    std::map<std::string, double> valuesAfterRestoring(const juce::MemoryBlock& state)
    {
        auto reference = fresh();
        EXPECT_TRUE(reference->setState(state));
        return reference->cachedValues();
    }

    // The host reads back exactly what the state holds, and the module keeps to it: the
    // next blocks report no change and the controller still holds it.
    void expectSettledOn(DirectHost::Instance& instance, const std::map<std::string, double>& expected,
                         const std::string& when)
    {
        EXPECT_EQ(instance.cachedValues(), expected) << when;
        const auto reported = instance.process(3);
        for (const auto& change : reported)
            ADD_FAILURE() << when << ": " << instance.nameOf(change.parameterId) << " = " << change.value
                          << " reported after the restore";
        for (const auto& [name, value] : expected)
            EXPECT_EQ(instance.controllerValue(name), value) << when << ": " << name;
    }

    // Every call so far on every handler of this host: none from another thread while the
    // host is inside the module, none once it lets a component go, and no edit call from
    // another thread at all (the module sends edits only on the host's thread).
    void expectOnlyHostThreadCalls()
    {
        const auto calls = host->calls();
        int shown = 0;
        int offending = 0;
        int fromAnotherThreadWhileInside = 0;
        int afterRelease = 0;
        for (const auto& call : calls)
        {
            const bool edit = call.kind == HandlerCall::Kind::beginEdit || call.kind == HandlerCall::Kind::performEdit
                              || call.kind == HandlerCall::Kind::endEdit;
            if (call.isViolation() || (edit && ! call.fromHostThread))
            {
                ++offending;
                fromAnotherThreadWhileInside += call.hostInside && ! call.fromHostThread ? 1 : 0;
                afterRelease += call.afterRelease ? 1 : 0;
                if (++shown <= 12)
                    ADD_FAILURE() << call.describe();
            }
        }
        EXPECT_EQ(offending, 0) << "of " << calls.size() << " handler calls; " << fromAnotherThreadWhileInside
                                << " from another thread while the host was inside a call, " << afterRelease
                                << " after the host began to let the component go";
    }

    std::unique_ptr<DirectHost> host;
};
} // namespace

// Building the processor, with its first preset, settles everything inside the call: what
// the host reads back then holds, and nothing follows later, from the timer or the blocks.
TEST_F(ComponentHandlerCalls, BuildingLeavesNothingBehind)
{
    for (int round = 0; round < 4; ++round)
    {
        auto instance = fresh();
        const auto built = instance->cachedValues();
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        expectSettledOn(*instance, built, "after building");
    }

    expectOnlyHostThreadCalls();
}

// A restore (or building the processor) settles everything inside the call: the host reads
// back the restored values when the call returns and nothing is sent after it.
TEST_F(ComponentHandlerCalls, DamagedStatesAndTheGoodOneAgain)
{
    const auto good = goodState();
    const auto expected = valuesAfterRestoring(good);

    for (int round = 0; round < 2; ++round)
        for (const auto& row : damagedStateRows())
        {
            SCOPED_TRACE(row.name);
            auto target = fresh();
            const auto latency = target->latency();
            target->setState(row.damage(good));
            target->process(10);  // 0.1 s at 48 kHz
            EXPECT_TRUE(target->setState(good));
            expectSettledOn(*target, expected, "after the good state");
            EXPECT_EQ(target->latency(), latency);
        }

    expectOnlyHostThreadCalls();
}

// Automation writes values the rules correct, both as block automation and as edits on the
// host's thread, and states arrive in between. The corrections reach the host with the
// blocks; after each restore nothing of them is left over.
TEST_F(ComponentHandlerCalls, RestoresWhileAutomationWritesOutOfOrderValues)
{
    const auto good = goodState();
    const auto expected = valuesAfterRestoring(good);
    auto instance = fresh();
    ASSERT_TRUE(instance->setState(good));

    for (int round = 0; round < 8; ++round)
        for (const auto& crossing : crossings)
        {
            SCOPED_TRACE(crossing.corrected);
            const bool inBlocks = round % 2 == 0;
            if (inBlocks)
                instance->automate(crossing.name, crossing.text);
            else
                instance->edit(crossing.name, crossing.text);

            const auto reported = instance->process(1);
            std::set<std::string> names;
            for (const auto& change : reported)
                names.insert(instance->nameOf(change.parameterId));
            EXPECT_TRUE(names.count(crossing.corrected) == 1)
                << (inBlocks ? "block automation" : "an edit") << ": the correction did not reach the host";

            // The next automation value is queued when the state arrives.
            instance->edit(crossing.name, crossing.text);
            EXPECT_TRUE(instance->setState(good));
            expectSettledOn(*instance, expected, "after a restore under automation");
        }

    expectOnlyHostThreadCalls();
}

// The editor opens without a window here (a headless host offers no run loop), so the
// module's timer stays on a thread of its own, with an editor and without.
TEST_F(ComponentHandlerCalls, EditorOpenedAndClosedAroundRestores)
{
    const auto good = goodState();
    const auto expected = valuesAfterRestoring(good);
    const auto damaged = damagedStateRows();

    for (int round = 0; round < 4; ++round)
    {
        auto instance = fresh();
        ASSERT_TRUE(instance->openEditor());
        instance->setState(damaged[static_cast<std::size_t>(round) % damaged.size()].damage(good));
        instance->closeEditor();
        const auto& crossing = crossings[static_cast<std::size_t>(round) % crossings.size()];
        instance->edit(crossing.name, crossing.text);
        EXPECT_TRUE(instance->setState(good));
        ASSERT_TRUE(instance->openEditor());
        expectSettledOn(*instance, expected, "with the editor open");
        instance->automate("LowBandFrequency", "5000");
        instance->process(1);
        EXPECT_TRUE(instance->setState(good));
        instance->closeEditor();
        expectSettledOn(*instance, expected, "after the editor closed");
    }

    expectOnlyHostThreadCalls();
}

// Corrections still waiting when the host lets the component go never reach it.
TEST_F(ComponentHandlerCalls, NothingOnceTheHostLetsGo)
{
    for (const auto& crossing : crossings)
    {
        auto instance = fresh();
        instance->edit(crossing.name, crossing.text);
    }

    expectOnlyHostThreadCalls();
}

// A raw host that hands a call arriving on another thread over to its own thread and waits
// there for it, while that very thread lets the instance and then the module go. Whatever
// the host does with a call the module has in flight, each step of the teardown ends within
// the module's bound (250 ms; the host here holds a call for up to 10 s, so a step that
// waited for it shows), and nothing reaches the host once it terminated the controller. A
// host that lends the module a run loop through its host context gets every notice there,
// on its own thread.

#include "DirectHost.h"
#include "HostFixture.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace vantor::hosttest;

namespace
{
constexpr auto heldFor = std::chrono::seconds(10);
// Far above the module's 250 ms, far below heldFor: a busy machine does not fail it.
constexpr double stepLimitMs = 2000.0;

enum class Notice
{
    firstSynchronisation,  // a new instance's kParamValuesChanged
    latency                // kLatencyChanged after a look-ahead change
};

struct TeardownRow
{
    const char* name;
    Notice inFlight;
    bool disconnectFirst;
};

const TeardownRow teardownRows[] {
    { "first synchronisation's notice held, disconnect then terminate", Notice::firstSynchronisation, true },
    { "first synchronisation's notice held, terminate without a disconnect", Notice::firstSynchronisation, false },
    { "latency notice held, disconnect then terminate", Notice::latency, true },
    { "latency notice held, terminate without a disconnect", Notice::latency, false },
};

bool isRestart(const HandlerCall& call, int flag)
{
    return call.kind == HandlerCall::Kind::restartComponent && (static_cast<int>(call.value) & flag) != 0;
}

// A look-ahead change that the module reports from its timer. The parameter takes the
// index of its setting: "1" is 2 ms, "2" is 5 ms.
void changeLookAhead(DirectHost::Instance& instance, const std::string& text)
{
    instance.edit("LookAhead", text);
    instance.process(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Vst::RestartFlags.
constexpr int kParamValuesChanged = 1 << 2;
constexpr int kLatencyChanged = 1 << 3;

// A new instance in a host that holds calls from other threads: its first synchronisation's
// notice comes from another thread, and the host holds it.
void createWithItsNoticeHeld(DirectHost& host, std::unique_ptr<DirectHost::Instance>& instance)
{
    ASSERT_TRUE(host.error().empty()) << host.error();
    host.holdCallsFromOtherThreads(heldFor);
    instance = host.create();
    ASSERT_NE(instance, nullptr) << host.error();
    ASSERT_TRUE(host.waitForHeldCall(std::chrono::seconds(5))) << "no call from another thread to hold";
}

void tearDownWithACallHeld(const TeardownRow& row)
{
    DirectHost host(bundle());
    std::unique_ptr<DirectHost::Instance> instance;
    createWithItsNoticeHeld(host, instance);
    if (instance == nullptr || ::testing::Test::HasFatalFailure())
        return;
    if (row.inFlight == Notice::latency)
    {
        const auto before = host.calls().size();
        host.serveHeldCalls();
        ASSERT_TRUE(host.waitForCall(before, [](const HandlerCall& c) { return isRestart(c, kParamValuesChanged); },
                                     std::chrono::seconds(5)));
        changeLookAhead(*instance, "1");
        ASSERT_TRUE(host.waitForHeldCall(std::chrono::seconds(5))) << "no latency notice to hold";
    }
    // Another notice raised meanwhile waits behind the one held.
    changeLookAhead(*instance, row.inFlight == Notice::latency ? "2" : "1");

    const auto times = DirectHost::Instance::tearDown(std::move(instance), row.disconnectFirst);
    EXPECT_LT(times.disconnect, stepLimitMs);
    EXPECT_LT(times.terminate, stepLimitMs);
    EXPECT_LT(times.release, stepLimitMs);

    // The host's thread is back at its loop: the held call returns, and nothing follows it.
    const auto served = host.calls().size();
    host.serveHeldCalls();
    EXPECT_TRUE(host.waitForCall(served, [](const HandlerCall&) { return true; }, std::chrono::seconds(5)))
        << "the held call never returned";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    host.serveHeldCalls();
    for (const auto& call : host.calls())
        EXPECT_FALSE(call.afterTerminate) << call.describe();
    EXPECT_LT(static_cast<double>(host.unload().count()), stepLimitMs);
}
} // namespace

TEST(HostCallsAtTeardown, EveryStepEndsWhileTheHostHoldsACallAndNothingComesAfterTerminate)
{
    for (const auto& row : teardownRows)
    {
        SCOPED_TRACE(row.name);
        tearDownWithACallHeld(row);
    }
}

TEST(HostCallsAtTeardown, ModuleExitEndsWhileTheHostHoldsACallThatReturnsLater)
{
    DirectHost host(bundle());
    std::unique_ptr<DirectHost::Instance> instance;
    ASSERT_NO_FATAL_FAILURE(createWithItsNoticeHeld(host, instance));

    const auto times = DirectHost::Instance::tearDown(std::move(instance), true);
    EXPECT_LT(times.disconnect + times.terminate + times.release, stepLimitMs);
    EXPECT_LT(static_cast<double>(host.unload().count()), stepLimitMs);

    // The module is unloaded as far as the host knows; the call it held returns into it.
    const auto served = host.calls().size();
    host.serveHeldCalls();
    EXPECT_TRUE(host.waitForCall(served, [](const HandlerCall&) { return true; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(HostCallsAtTeardown, ARunLoopLentThroughTheHostContextCarriesEveryNoticeOnTheHostsThread)
{
    DirectHost host(bundle(), DirectHost::Options { true });
    ASSERT_TRUE(host.error().empty()) << host.error();
    auto instance = host.create();
    ASSERT_NE(instance, nullptr) << host.error();
    EXPECT_EQ(host.registeredTimers(), 1);

    const auto waitServing = [&](std::size_t from, int flag) {
        return host.waitForCall(from, [flag](const HandlerCall& c) { return isRestart(c, flag); },
                                std::chrono::seconds(5), [&] { host.serveRunLoopTimers(); });
    };
    EXPECT_TRUE(waitServing(0, kParamValuesChanged)) << "the first synchronisation's notice never came";
    const auto beforeLatency = host.calls().size();
    changeLookAhead(*instance, "2");
    EXPECT_TRUE(waitServing(beforeLatency, kLatencyChanged)) << "the latency notice never came";

    instance.reset();
    EXPECT_EQ(host.registeredTimers(), 0) << "the timer outlived the controller";
    for (const auto& call : host.calls())
    {
        EXPECT_TRUE(call.fromHostThread) << call.describe();
        EXPECT_FALSE(call.hostInside) << call.describe();
    }
}

//==============================================================================
// A host that asks for the latency between setupProcessing and setActive(true), as JUCE's
// hosting classes do, gets the one for the rate it just set up.
struct RateRow
{
    const char* lookAhead;  // the parameter's index: "1" is 2 ms, "2" is 5 ms
    double sampleRate;
    std::uint32_t samples;  // look-ahead seconds (single precision) x rate, truncated
};

TEST(LatencyBeforeActivation, AnswersForTheRateJustSetUp)
{
    const RateRow rows[] {
        { "1", 44100.0, 88 }, { "1", 48000.0, 96 }, { "1", 96000.0, 192 },
        { "2", 44100.0, 220 }, { "2", 48000.0, 239 }, { "2", 96000.0, 479 },
        { "0", 44100.0, 0 }, { "0", 96000.0, 0 },
    };
    DirectHost host(bundle());
    ASSERT_TRUE(host.error().empty()) << host.error();
    for (const auto* lookAhead : { "1", "2", "0" })
    {
        // A new instance for each look-ahead: it was last set up at 48 kHz.
        auto instance = host.create();
        ASSERT_NE(instance, nullptr) << host.error();
        instance->edit("LookAhead", lookAhead);
        instance->process(1);
        for (const auto& row : rows)
        {
            if (std::string(row.lookAhead) != lookAhead)
                continue;
            SCOPED_TRACE(std::string("look-ahead setting ") + lookAhead + " at " + std::to_string(row.sampleRate) + " Hz");
            const auto [beforeActivation, active] = instance->setUpProcessingAt(row.sampleRate);
            EXPECT_EQ(beforeActivation, row.samples);
            EXPECT_EQ(active, row.samples);
        }
    }
}

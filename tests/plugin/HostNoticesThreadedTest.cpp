// Notices for a host posted from several threads while the host lets the controller go: every
// flag posted before the close reaches the target or is dropped by it, none is sent once close
// returned, and a target the host holds inside a call delays close and module exit only by the
// bound.

#include "plugin/HostNotices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// A host's handler: counts calls, notes one that starts after the host let go, and can hold
// a call until released, as a host that waits for its own thread.
class RecordingTarget final : public HostNotices::Target
{
public:
    void send(std::int32_t flags) override
    {
        if (letGo.load())
            startedAfterClose.fetch_add(1);
        received.fetch_or(flags);
        calls.fetch_add(1);
        std::unique_lock<std::mutex> guard(lock);
        ++inside;
        changed.notify_all();
        changed.wait(guard, [this] { return ! holding; });
        --inside;
    }

    void hold()
    {
        const std::lock_guard<std::mutex> guard(lock);
        holding = true;
    }

    void release()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            holding = false;
        }
        changed.notify_all();
    }

    bool waitUntilInside(std::chrono::milliseconds deadline)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, deadline, [this] { return inside > 0; });
    }

    std::atomic<bool> letGo { false };
    std::atomic<int> startedAfterClose { 0 };
    std::atomic<std::int32_t> received { 0 };
    std::atomic<int> calls { 0 };

private:
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    int inside = 0;
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST(HostNoticesThreaded, PostsFromManyThreadsStopAtCloseAndAHeldCallDelaysItOnlyByTheBound)
{
    auto notices = HostNotices::create();
    auto target = std::make_shared<RecordingTarget>();
    notices->setTarget(target);

    // Before the close: what several threads post arrives, one call at a time.
    {
        std::vector<std::thread> posters;
        for (int t = 0; t < 4; ++t)
            posters.emplace_back([&notices, t] {
                for (int i = 0; i < 200; ++i)
                    notices->post(1 << (t + 1));
            });
        for (auto& poster : posters)
            poster.join();
    }
    const auto allFlags = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4);
    for (int waited = 0; waited < 500 && target->received.load() != allFlags; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(target->received.load(), allFlags);

    // A call the host holds while posts go on and the host closes from its own thread.
    target->hold();
    notices->post(1 << 5);
    ASSERT_TRUE(target->waitUntilInside(std::chrono::seconds(5)));
    std::atomic<bool> stopPosting { false };
    std::thread poster([&] {
        while (! stopPosting.load())
            notices->post(1 << 6);
    });
    const auto start = std::chrono::steady_clock::now();
    notices->close();
    const auto closeTook = millisecondsSince(start);
    target->letGo = true;
    EXPECT_GE(closeTook, 0.8 * static_cast<double>(HostNotices::maxWaitForCallInFlight.count()))
        << "close did not wait for the call in flight";
    EXPECT_LT(closeTook, 2000.0);

    // Module exit with the call still held: bounded, and the relay is left to end by itself.
    const auto exitStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(HostCallRelay::stop(HostNotices::maxWaitForCallInFlight));
    EXPECT_LT(millisecondsSince(exitStart), 2000.0);

    target->release();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stopPosting = true;
    poster.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(target->startedAfterClose.load(), 0);
}

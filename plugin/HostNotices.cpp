#include "plugin/HostNotices.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace
{
std::atomic<bool> messagesDrivenByHostLoop { false };

// Set on the relay thread while it is inside a host call: a host that lets the controller go
// from inside that very call must not wait for it.
thread_local bool insideRelaySend = false;

struct RelayThread
{
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable ended;
    std::deque<std::shared_ptr<HostNotices>> queue;
    bool stopping = false;
    bool finished = false;
    std::thread thread;

    void run(const std::function<void(HostNotices&)>& send)
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;)
        {
            wake.wait(guard, [this] { return stopping || ! queue.empty(); });
            if (stopping)
                break;
            auto next = std::move(queue.front());
            queue.pop_front();
            guard.unlock();
            send(*next);
            next.reset();
            guard.lock();
        }
        // What is still queued at module exit goes unsent.
        queue.clear();
        finished = true;
        ended.notify_all();
    }
};

std::mutex relayLock;
RelayThread* relay = nullptr;
// Relays left inside a host call at module exit: they end by themselves, and their state is
// never freed (kept reachable here, by a list that outlives static destruction too).
std::vector<RelayThread*>& leftRunning()
{
    static auto* relays = new std::vector<RelayThread*>();
    return *relays;
}

// The host may return from a call after it has unloaded the module: the code it returns
// into stays mapped.
void keepModuleLoaded()
{
    Dl_info info {};
    if (::dladdr(&relayLock, &info) != 0 && info.dli_fname != nullptr)
        (void) ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

std::shared_ptr<HostNotices> HostNotices::create()
{
    return std::shared_ptr<HostNotices>(new HostNotices());
}

void HostNotices::post(std::int32_t flags)
{
    if (flags == 0)
        return;
    pending.fetch_or(flags);
    schedule();
}

void HostNotices::setTarget(std::shared_ptr<Target> newTarget)
{
    const std::lock_guard<std::mutex> guard(targetLock);
    target = std::move(newTarget);
}

void HostNotices::useHostTimer(bool use)
{
    hostTimer.store(use);
    if (! use)
        schedule();
}

void HostNotices::sendPendingOnHostThread()
{
    sendPending(false);
}

void HostNotices::close()
{
    closed.store(true);
    pending.store(0);
    const auto giveUp = std::chrono::steady_clock::now() + maxWaitForCallInFlight;
    const int own = insideRelaySend ? 1 : 0;
    while (relaySendsInFlight.load() > own && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HostNotices::reopen()
{
    closed.store(false);
}

void HostNotices::setHostLoopDrivesMessages(bool drives) noexcept
{
    messagesDrivenByHostLoop.store(drives);
}

bool HostNotices::hostLoopDrivesMessages() noexcept
{
    return messagesDrivenByHostLoop.load();
}

void HostNotices::schedule()
{
    if (closed.load() || pending.load() == 0 || hostTimer.load())
        return;

    if (hostLoopDrivesMessages())
    {
        if (queuedOnMessageThread.exchange(true))
            return;
        auto self = shared_from_this();
        if (juce::MessageManager::callAsync([self] {
                self->queuedOnMessageThread.store(false);
                self->sendFromMessageThread();
            }))
            return;
        queuedOnMessageThread.store(false);
    }

    if (! queuedOnRelay.exchange(true))
        HostCallRelay::hand(shared_from_this());
}

void HostNotices::sendFromMessageThread()
{
    // The editor may have gone meanwhile, and JUCE's message thread with the host's loop.
    if (hostLoopDrivesMessages())
        sendPending(false);
    else if (! queuedOnRelay.exchange(true))
        HostCallRelay::hand(shared_from_this());
}

void HostNotices::sendPending(bool fromRelay)
{
    if (fromRelay)
        relaySendsInFlight.fetch_add(1);
    // One sender at a time: another one finds this set, leaves its flags pending and this
    // one schedules them once its call returned.
    const bool alreadySending = sending.exchange(true);
    if (! alreadySending)
    {
        // Paired with close(): either this sees it closed, or close() sees this in flight.
        if (! closed.load())
        {
            if (const auto flags = pending.exchange(0); flags != 0)
            {
                std::shared_ptr<Target> to;
                {
                    const std::lock_guard<std::mutex> guard(targetLock);
                    to = target;
                }
                if (to != nullptr)
                {
                    insideRelaySend = fromRelay;
                    to->send(flags);
                    insideRelaySend = false;
                }
            }
        }
        sending.store(false);
    }
    if (fromRelay)
        relaySendsInFlight.fetch_sub(1);
    if (! alreadySending)
        schedule();
}

//==============================================================================
void HostCallRelay::hand(std::shared_ptr<HostNotices> notices)
{
    const std::lock_guard<std::mutex> guard(relayLock);
    if (relay == nullptr)
    {
        relay = new RelayThread();
        auto* started = relay;
        started->thread = std::thread([started] {
            started->run([](HostNotices& next) {
                // Cleared first: a notice posted during the call queues it again.
                next.queuedOnRelay.store(false);
                next.sendPending(true);
            });
        });
    }
    {
        const std::lock_guard<std::mutex> queueGuard(relay->lock);
        relay->queue.push_back(std::move(notices));
    }
    relay->wake.notify_one();
}

bool HostCallRelay::stop(std::chrono::milliseconds bound)
{
    const std::lock_guard<std::mutex> guard(relayLock);
    if (relay == nullptr)
        return true;
    bool ended = false;
    {
        std::unique_lock<std::mutex> queueGuard(relay->lock);
        relay->stopping = true;
        relay->wake.notify_all();
        ended = relay->ended.wait_for(queueGuard, bound, [] { return relay->finished; });
    }
    if (ended)
    {
        relay->thread.join();
        delete relay;
        relay = nullptr;
        return true;
    }
    // Still inside a host call: the thread ends by itself once the host returns, with its
    // state, which is never freed.
    relay->thread.detach();
    leftRunning().push_back(relay);
    relay = nullptr;
    keepModuleLoaded();
    return false;
}

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

// What one VST3 controller tells its host on its own initiative: restartComponent's flags
// (a latency change, the first synchronisation's kParamValuesChanged) and the dirty mark.
//
// A VST3 host takes calls on its component handler on its own UI thread. One that gets a
// call on another thread may hand it over to that thread and wait there for it, while that
// very thread tears the instance down. So a notice is never sent from inside a call of the
// host, nor from a thread or under a lock that the module's teardown waits for, and the
// teardown waits for one in flight at most maxWaitForCallInFlight:
// - while the host's run loop drives JUCE's message thread (an editor attached), a notice
//   goes from there, on the host's thread, once the call that raised it has returned;
// - where the host lent the controller a run loop of its own (its host context), from that
//   run loop's timer, also on the host's thread;
// - otherwise from the module's relay thread (HostCallRelay), the one thread that calls the
//   host from elsewhere.
// Once closed (the host disconnects or terminates the controller), nothing more is sent.
class HostNotices : public std::enable_shared_from_this<HostNotices>
{
public:
    static constexpr std::chrono::milliseconds maxWaitForCallInFlight { 250 };

    // Makes the host calls; the controller gives a new one whenever the host gives it another
    // component handler. Called on whichever thread sends (see above), never two at once for
    // one HostNotices.
    class Target
    {
    public:
        virtual ~Target() = default;
        virtual void send(std::int32_t flags) = 0;
    };

    static std::shared_ptr<HostNotices> create();

    // Any thread but the audio thread: adds flags to what the host will be told.
    void post(std::int32_t flags);

    // The host's thread. A null target sends nothing (no handler).
    void setTarget(std::shared_ptr<Target> target);
    // The host's thread: notices go from the host's run loop timer from now on, which calls
    // sendPendingOnHostThread, instead of the relay.
    void useHostTimer(bool use);
    // The host's run loop timer: sends what is pending.
    void sendPendingOnHostThread();

    // The host's thread, as it lets the controller go: drops what is pending and sends
    // nothing more until reopened; a call already in flight from another thread gets up to
    // maxWaitForCallInFlight to return before this does.
    void close();
    // The host's thread, when it initialises the controller again.
    void reopen();

    // Whether JUCE's message thread is, for now, run by a host's run loop (process-wide; set
    // by the VST3 client as an editor attaches to one and as the last one goes).
    static void setHostLoopDrivesMessages(bool drives) noexcept;
    static bool hostLoopDrivesMessages() noexcept;

private:
    friend class HostCallRelay;
    HostNotices() = default;

    // Sends what is pending unless closed; counted as in flight when not on the host's thread.
    void sendPending(bool fromRelay);
    void schedule();
    void sendFromMessageThread();

    std::atomic<std::int32_t> pending { 0 };
    std::atomic<bool> closed { false };
    std::atomic<bool> hostTimer { false };
    std::atomic<bool> queuedOnMessageThread { false };
    std::atomic<bool> queuedOnRelay { false };
    std::atomic<bool> sending { false };
    std::atomic<int> relaySendsInFlight { 0 };

    std::mutex targetLock;  // held only to copy or swap the pointer
    std::shared_ptr<Target> target;
};

// The module's one thread that calls hosts from elsewhere than their own thread (see
// HostNotices). Started when first needed.
class HostCallRelay
{
public:
    // Any thread but the audio thread.
    static void hand(std::shared_ptr<HostNotices> notices);
    // Module exit: stops the thread, waiting for a call in flight at most `bound`. A call the
    // host still holds by then is left to return later: the thread is left to end on its own
    // and the module's code stays loaded for it (returns false then).
    static bool stop(std::chrono::milliseconds bound);
};

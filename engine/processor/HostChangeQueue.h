#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// Corrections waiting for the host. One slot per parameter rather than a FIFO: a host only
// needs the latest value, and a fixed slot array can be written from the audio thread
// without allocating or locking however fast automation arrives. Any thread queues; one
// thread at a time drains or clears (the owner serialises them).
//
// Each slot carries a sequence number so that a drain acknowledges exactly what it handled:
// a value queued meanwhile waits for the next drain instead of being lost. During a drain
// the slots it sent still count as pending, which is what the guard of queue() relies on
// to keep a correction from bouncing back.
class HostChangeQueue
{
public:
    explicit HostChangeQueue(std::size_t slotCount);

    HostChangeQueue(const HostChangeQueue&) = delete;
    HostChangeQueue& operator=(const HostChangeQueue&) = delete;

    std::size_t size() const noexcept { return count; }

    // Records value for index; a later value replaces an earlier one not yet sent.
    // Nothing is recorded when guardIndex >= 0 and that slot is pending, or when the
    // value is not finite. Returns whether the value was recorded. Throws
    // std::out_of_range for an index or guard index beyond the slots.
    bool queue(int index, float value, int guardIndex);

    bool isPending(int index) const;

    // Drops what is pending for index, as when the parameter itself is written after its
    // correction was queued: the later write wins. Not for the draining thread's own sends
    // (the guard of queue() counts them as pending until the drain ends). Any thread.
    // Throws std::out_of_range like queue().
    void drop(int index);

    // Whether anything may be pending; false only when nothing was queued since the last
    // drain or clear took everything. One relaxed load, for the audio thread's per-block check.
    bool mayHavePending() const noexcept { return anyQueued.load(std::memory_order_relaxed); }

    // What a drain's send did with a pending value.
    enum class Sent
    {
        asQueued,   // the value reached the host as it was queued
        otherwise,  // nothing reached the host, or another value did
        stop        // nothing was sent: this slot and the rest stay pending
    };

    // Calls send(index, value) for every pending slot in ascending index order (slots
    // queued above the current one during the pass are sent in the same pass), then
    // acknowledges what was handed to send. A value queued again meanwhile stays pending,
    // unless it is the one that has just reached the host as queued and no drop (a later
    // write of the parameter) came in between.
    template <typename Send>
    void drain(Send&& send)
    {
        anyQueued.store(false, std::memory_order_seq_cst);

        for (std::size_t i = 0; i < count; ++i)
        {
            const auto packed = slots[i].packed.load(std::memory_order_acquire);

            if (sequenceOf(packed) == slots[i].acknowledged.load(std::memory_order_acquire))
                continue;

            sent[i] = packed;
            sentAny[i] = true;

            const Sent outcome = send(static_cast<int>(i), valueOf(packed));
            if (outcome == Sent::stop)
            {
                sentAny[i] = false;
                anyQueued.store(true, std::memory_order_seq_cst);
                break;
            }
            sentAsQueued[i] = outcome == Sent::asQueued;
        }

        acknowledgeSent();
    }

    // Drops everything pending, also what a drain in progress on this thread has sent so
    // far (it then acknowledges nothing).
    void clear() noexcept;

private:
    struct Slot
    {
        // Value bits in the low half, sequence number in the high half, so that a
        // value and its sequence are always read together.
        std::atomic<std::uint64_t> packed { 0 };
        std::atomic<std::uint32_t> acknowledged { 0 };
    };

    static std::uint32_t sequenceOf(std::uint64_t packed) noexcept { return static_cast<std::uint32_t>(packed >> 32); }
    static float valueOf(std::uint64_t packed) noexcept;

    void checkIndex(int index) const;
    void acknowledgeSent() noexcept;
    // Moves the slot's acknowledgement forward to sequence, never back: a drop on another
    // thread may already have acknowledged more than a drain in progress sent.
    static void acknowledge(Slot& slot, std::uint32_t sequence) noexcept;

    std::size_t count;
    std::unique_ptr<Slot[]> slots;
    // Set by every queue(); cleared when a drain starts or a clear runs.
    std::atomic<bool> anyQueued { false };
    // The draining thread only: what the current drain sent.
    std::unique_ptr<std::uint64_t[]> sent;
    std::unique_ptr<bool[]> sentAny;
    std::unique_ptr<bool[]> sentAsQueued;
};

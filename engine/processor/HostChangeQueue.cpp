#include "engine/processor/HostChangeQueue.h"

#include "engine/parameters/IndexErrors.h"

#include <bit>
#include <cmath>

HostChangeQueue::HostChangeQueue(std::size_t slotCount)
    : count(slotCount),
      slots(std::make_unique<Slot[]>(slotCount)),
      sent(std::make_unique<std::uint64_t[]>(slotCount)),
      sentAny(std::make_unique<bool[]>(slotCount)),
      sentAsQueued(std::make_unique<bool[]>(slotCount))
{
}

float HostChangeQueue::valueOf(std::uint64_t packed) noexcept
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(packed & 0xffffffffu));
}

void HostChangeQueue::checkIndex(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= count)
        throwInvalidSubscript();
}

bool HostChangeQueue::isPending(int index) const
{
    checkIndex(index);
    const auto& slot = slots[static_cast<std::size_t>(index)];
    return sequenceOf(slot.packed.load(std::memory_order_acquire))
        != slot.acknowledged.load(std::memory_order_acquire);
}

void HostChangeQueue::drop(int index)
{
    checkIndex(index);
    auto& slot = slots[static_cast<std::size_t>(index)];
    acknowledge(slot, sequenceOf(slot.packed.load(std::memory_order_acquire)));
}

void HostChangeQueue::acknowledge(Slot& slot, std::uint32_t sequence) noexcept
{
    auto current = slot.acknowledged.load(std::memory_order_acquire);
    // Sequences wrap: "newer" is the shorter way round.
    while (static_cast<std::int32_t>(sequence - current) > 0
           && ! slot.acknowledged.compare_exchange_weak(current, sequence, std::memory_order_acq_rel,
                                                        std::memory_order_acquire))
    {
    }
}

bool HostChangeQueue::queue(int index, float value, int guardIndex)
{
    checkIndex(index);

    if (guardIndex >= 0 && isPending(guardIndex))
        return false;

    if (! std::isfinite(value))
        return false;

    auto& slot = slots[static_cast<std::size_t>(index)];
    const auto bits = static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value));
    auto expected = slot.packed.load(std::memory_order_relaxed);

    for (;;)
    {
        auto sequence = sequenceOf(expected) + 1;

        // Sequence 0 is what a never-used slot acknowledges; skip it on wrap-around.
        if (sequence == 0)
            sequence = 1;

        const auto desired = (static_cast<std::uint64_t>(sequence) << 32) | bits;

        if (slot.packed.compare_exchange_weak(expected, desired, std::memory_order_acq_rel,
                                              std::memory_order_relaxed))
        {
            anyQueued.store(true, std::memory_order_seq_cst);
            return true;
        }
    }
}

void HostChangeQueue::acknowledgeSent() noexcept
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (! sentAny[i])
            continue;

        sentAny[i] = false;
        auto& slot = slots[i];
        const auto now = slot.packed.load(std::memory_order_acquire);
        // Read after the slot: a drop that came before a value queued meanwhile is seen here.
        // Only a drop moves the acknowledgement past what this drain sent: the parameter
        // was written after the send, and whatever was queued since answers that write.
        const auto acknowledged = slot.acknowledged.load(std::memory_order_acquire);
        const bool writtenSince = static_cast<std::int32_t>(acknowledged - sequenceOf(sent[i])) >= 0;

        // Queued again while it was being sent: nothing new for the host when the host has
        // just received that very value and nothing wrote the parameter since. Otherwise it
        // stays pending, also with the value handled: that one may have been decided away,
        // or sent in another form.
        const bool received = sentAsQueued[i] && ! writtenSince && (now & 0xffffffffu) == (sent[i] & 0xffffffffu);
        acknowledge(slot, sequenceOf(received ? now : sent[i]));
    }
}

void HostChangeQueue::clear() noexcept
{
    anyQueued.store(false, std::memory_order_seq_cst);

    for (std::size_t i = 0; i < count; ++i)
    {
        sentAny[i] = false;
        auto& slot = slots[i];
        acknowledge(slot, sequenceOf(slot.packed.load(std::memory_order_acquire)));
    }
}

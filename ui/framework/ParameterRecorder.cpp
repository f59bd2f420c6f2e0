/*
 * Records host parameter changes into fixed slots. The message thread publishes the slots, host
 * threads fill them and the message thread drains them. listen publishes a slot before registering
 * for it, parameterChanged stores the value and then the flag, and take clears the flag before
 * reading the value. stop, which the destructor also runs, ends every registration.
 */
#include "ui/framework/ParameterRecorder.h"

ParameterRecorder::~ParameterRecorder() { stop(); }

std::optional<std::size_t> ParameterRecorder::listen(juce::AudioProcessorValueTreeState& s, const juce::String& id)
{
    // One recorder serves one value tree state, so a second state is refused.
    if (id.isEmpty() || s.getParameter(id) == nullptr || (state != nullptr && state != &s))
        return std::nullopt;
    const std::size_t n = used.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i)
        if (slots[i].id == id)
            return i;
    if (n == capacity)
        return std::nullopt;
    // The slot is complete before a host thread can see it: first published, then registered.
    slots[n].id = id;
    // This release store pairs with the acquire load in parameterChanged, so a host thread that
    // sees the new count also sees the id.
    used.store(n + 1, std::memory_order_release);
    state = &s;
    s.addParameterListener(id, this);
    return n;
}

void ParameterRecorder::stop()
{
    if (state == nullptr)
        return;
    // Removal waits for a call in progress on another thread, which holds the same lock.
    const std::size_t n = used.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i)
        state->removeParameterListener(slots[i].id, this);
    state = nullptr;
}

std::optional<float> ParameterRecorder::take(std::size_t slot)
{
    // The flag is cleared and read in one step, so a change recorded afterwards is taken next
    // time.
    if (slot >= used.load(std::memory_order_relaxed) || !slots[slot].pending.exchange(false, std::memory_order_acq_rel))
        return std::nullopt;
    return slots[slot].value.load(std::memory_order_relaxed);
}

void ParameterRecorder::parameterChanged(const juce::String& parameterId, float newValue)
{
    const std::size_t n = used.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < n; ++i)
        if (slots[i].id == parameterId)
        {
            slots[i].value.store(newValue, std::memory_order_relaxed);
            slots[i].pending.store(true, std::memory_order_release);
            return;
        }
}

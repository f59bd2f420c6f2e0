#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

// Listens to a few host parameters on behalf of a component and only records: the latest
// plain value of each and whether it is new since the component last took it. Host threads
// may call it until it stops listening (at the latest when it is destroyed); it touches
// nothing but its own slots. Being an object of its own rather than the component itself,
// it stays safe while the component's members and derived classes are destroyed before it:
// no call from a host thread can reach them.
class ParameterRecorder : private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr std::size_t capacity = 4;

    ParameterRecorder() = default;
    ~ParameterRecorder() override;

    // Message thread: registers for the parameter with this id (once) and returns its slot;
    // nothing when the state has no such parameter or every slot is taken. The current value
    // is not recorded.
    std::optional<std::size_t> listen(juce::AudioProcessorValueTreeState& state, const juce::String& id);
    // Message thread: removes every registration; nothing is recorded afterwards.
    void stop();
    // Message thread: the value recorded for the slot since the last take, if any.
    std::optional<float> take(std::size_t slot);

private:
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    struct Slot
    {
        juce::String id;  // written once, before the slot is published
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };
    std::array<Slot, capacity> slots;
    std::atomic<std::size_t> used { 0 };
    juce::AudioProcessorValueTreeState* state = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ParameterRecorder)
};

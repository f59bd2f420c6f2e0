#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Binds a slider to a host parameter: the slider follows the parameter, and a drag on the
// slider is one change gesture and one undo step. A change made on the message thread shows
// at once; a change from any other thread (host automation on the audio thread) is only
// recorded there and shown by the next poll, so that thread never posts a message, locks the
// message queue or allocates. Construction, destruction and polling: message thread.
class SliderAttachment : private juce::AudioProcessorParameter::Listener,
                         private juce::Slider::Listener,
                         private juce::Timer
{
public:
    // About 30 polls per second: automation looks smooth and idle polls cost one atomic read.
    static constexpr int kPollIntervalMs = 33;

    // history may be null; when not, every drag opens an undo step of its own in it.
    SliderAttachment(juce::RangedAudioParameter& parameter, juce::Slider& slider,
                     juce::AudioProcessorValueTreeState* history = nullptr);
    ~SliderAttachment() override;

    // Shows the value another thread recorded since the last poll; the attachment's own
    // timer calls it.
    void poll();

private:
    void parameterValueChanged(int, float newValue) override;
    void parameterGestureChanged(int, bool) override {}
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;
    void timerCallback() override { poll(); }

    // Moves the slider to a normalised parameter value without sending it back.
    void show(float normalised);

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    juce::AudioProcessorValueTreeState* const history;
    std::atomic<float> recordedValue;
    std::atomic<bool> recordPending { false };
    bool ignoreSliderCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SliderAttachment)
};

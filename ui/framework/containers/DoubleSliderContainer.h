#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/DoubleSliderView.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Two frequency parameters as the two thumbs of one DoubleSliderView (the crossover). The
// parameter listener only records the values; refresh (the editor's tick) moves the thumbs
// and repaints. A right click offers both parameters to the control editor.
class DoubleSliderContainer final : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // values: the segment colours, ARGB bit patterns carried in floats (copied bit for bit).
    DoubleSliderContainer(Parameter* low, Parameter* high, std::string label, std::vector<float> values);
    ~DoubleSliderContainer() override;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setInactive(bool flag) override;
    void refresh() override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

    // Any thread: records the value for the next refresh.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // One flag per band segment: set draws it dimmed. Message thread.
    void setViewFlags(std::vector<bool> segmentFlags);

    std::unique_ptr<DoubleSliderView> view;

private:
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::String lowId, highId;
    std::atomic<float> recordedLow { 0.0f }, recordedHigh { 0.0f };
    std::atomic<bool> lowPending { false }, highPending { false };
};

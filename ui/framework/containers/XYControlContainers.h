#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/views/FilterView.h"
#include "ui/views/QuarrowXYControlView.h"
#include "ui/views/XYControlView.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

// An XY pad over two parameters (x across, y up and down) in one view of type View. The
// parameter listener (any thread) only records the new values; the editor's tick moves the
// handle and repaints once. A right click offers both parameters.
template <typename View>
class XYControlContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    XYControlContainer(Parameter* x, Parameter* y, std::string label);
    ~XYControlContainer() override;

    // Binds both parameters and the kernel's display values; writes no parameter.
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    // Applies what the listener recorded, then repaints the view when anything changed.
    void refresh() override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

    // Any thread: records the value for the next tick.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    std::unique_ptr<View> view;
    std::unique_ptr<ParameterRange> rangeX, rangeY;

protected:
    juce::AudioProcessorValueTreeState* boundState = nullptr;

private:
    struct Recorded
    {
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };

    std::array<juce::String, 2> ids;
    std::array<Recorded, 2> recorded;
    std::array<bool, 2> listening { false, false };
};

// The plain pad (builder code 8).
using PlainXYControlContainer = XYControlContainer<XYControlView>;

// The pad with the hold-to-engage centre (code 9); its view holds the engage parameter.
class QuarrowXYControlContainer : public XYControlContainer<QuarrowXYControlView>
{
public:
    QuarrowXYControlContainer(Parameter* x, Parameter* y, std::string label);
    ~QuarrowXYControlContainer() override;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void refresh() override;
    void parameterChanged(const juce::String& parameterId, float newValue) override;

private:
    juce::String engageId;
    std::atomic<bool> engageChanged { false };
};

// The MIDI pad (code 10): the handle shown always, resting in the middle, and an optional
// "HOLD" switch in the pad's bottom right corner that keeps the handle where it was let go.
class XYMidiContainer : public XYControlContainer<XYMidiView>
{
public:
    XYMidiContainer(Parameter* x, Parameter* y, Parameter* holdParameter, std::string label);
    ~XYMidiContainer() override;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;
    void resized() override;
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    std::unique_ptr<OnOffContainer> holdSwitch;

private:
    juce::String holdId;
    std::atomic<float> recordedHold { 0.0f };
    std::atomic<bool> holdPending { false };
};

// A low-pass filter's frequency (x) and resonance (y) over its response curve (code 11).
class FilterContainer : public XYControlContainer<FilterView>
{
public:
    using XYControlContainer<FilterView>::XYControlContainer;
};

extern template class XYControlContainer<XYControlView>;
extern template class XYControlContainer<QuarrowXYControlView>;
extern template class XYControlContainer<XYMidiView>;
extern template class XYControlContainer<FilterView>;

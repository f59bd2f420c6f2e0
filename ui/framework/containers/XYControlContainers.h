#pragma once

#include "ui/framework/ParameterRecorder.h"
#include "ui/framework/UIContainer.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/views/FilterView.h"
#include "ui/views/QuarrowXYControlView.h"
#include "ui/views/XYControlView.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// An XY pad over two parameters (x across, y up and down) in one view of type View. Its
// recorder listens to the parameters (any thread) and only records the new values; the
// editor's tick moves the handle and repaints once. Kinds of pad that follow further
// parameters listen through the same recorder, so that no host thread ever calls into a
// pad while it is being destroyed. A right click offers both parameters.
template <typename View>
class XYControlContainer : public UIContainer
{
public:
    XYControlContainer(Parameter* x, Parameter* y, std::string label);
    ~XYControlContainer() override;

    // Binds both parameters and the kernel's display values; writes no parameter.
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    // Applies what the recorder recorded, then repaints the view when anything changed.
    void refresh() override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

    std::unique_ptr<View> view;
    std::unique_ptr<ParameterRange> rangeX, rangeY;

protected:
    ParameterRecorder recorder;

private:
    std::array<juce::String, 2> ids;
    std::array<std::optional<std::size_t>, 2> slots;
};

// The plain pad (builder code 8).
using PlainXYControlContainer = XYControlContainer<XYControlView>;

// The pad with the hold-to-engage centre (code 9); its view holds the engage parameter.
class QuarrowXYControlContainer : public XYControlContainer<QuarrowXYControlView>
{
public:
    QuarrowXYControlContainer(Parameter* x, Parameter* y, std::string label);

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void refresh() override;

private:
    std::optional<std::size_t> engageSlot;
};

// The MIDI pad (code 10): the handle shown always, resting in the middle, and an optional
// "HOLD" switch in the pad's bottom right corner that keeps the handle where it was let go.
// The user's switching hold off sends the handle home and writes both parameters there, in
// the switch's undo step; attaching and a host's change of hold only move the handle.
class XYMidiContainer : public XYControlContainer<XYMidiView>
{
public:
    XYMidiContainer(Parameter* x, Parameter* y, Parameter* holdParameter, std::string label);

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;
    void resized() override;

    std::unique_ptr<OnOffContainer> holdSwitch;

private:
    // The hold switch's click.
    void toggleHold();

    juce::String holdId;
    std::optional<std::size_t> holdSlot;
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

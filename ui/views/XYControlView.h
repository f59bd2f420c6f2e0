#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/framework/ParameterRange.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

class Parameter;

// A square pad that moves two parameters with one handle: across sets the x parameter, up
// and down the y parameter. While the left button is down every mouse event writes both;
// on release the handle returns to its rest position (and writes it) unless hold is set.
// Message thread only: the owning container records parameter changes from any thread and
// hands them over on the editor's tick through parameterChanged.
class XYControlView : public UIView
{
public:
    XYControlView();
    ~XYControlView() override;

    // The container's tick: repaints once when something changed since the last tick.
    virtual void repaintIfDirty();
    // Writes minimum + normalised x (maximum - minimum) to the host parameter.
    virtual void setParameterValue(float normalised, juce::RangedAudioParameter* parameter, const ParameterRange* range);
    // (value - minimum) / (maximum - minimum), limited to 0..1; position stays for a flat range.
    virtual void valueToPosition(float value, float& position, const ParameterRange* range) const;

    // While dragging: the handle to the pointer (limited to the pad) and both parameters to it.
    void setFromMouse(const juce::MouseEvent& e);
    // Hold off sends the handle to its rest position. Parameters are left alone: only a
    // user's action writes them, so opening an editor or a host change writes nothing.
    void setHold(bool flag);
    // The user's action: the handle to its rest position and both parameters to it.
    void writeRestPosition();
    // Both positions from the host parameters' current values.
    void updatePositionsFromParameters();
    // Moves the handle for a changed parameter (message thread, from the container's tick).
    void parameterChanged(const juce::String& parameterId, float value);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override {}

    const ParameterRange* rangeX = nullptr;  // owned by the container
    const ParameterRange* rangeY = nullptr;
    juce::RangedAudioParameter* parameterObjectX = nullptr;
    juce::RangedAudioParameter* parameterObjectY = nullptr;
    Parameter* parameterX = nullptr;
    Parameter* parameterY = nullptr;
    juce::AudioProcessorValueTreeState* state = nullptr;
    // The kernel's display values of both parameters; null when it publishes none.
    const float* displaySourceX = nullptr;
    const float* displaySourceY = nullptr;
    bool dirty = false;
    float positionX = 0.0f;  // 0..1, left to right
    float positionY = 0.0f;  // 0..1, bottom to top
    float restX = 0.0f;
    float restY = 0.0f;
    bool dragging = false;
    bool showHandle = true;
    bool contentOnlyWhileDragging = true;
    bool showFills = true;
    bool hold = false;
    bool hovered = false;

protected:
    LeftButtonGesture gesture;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(XYControlView)
};

// The pad of the MIDI XY control; its container sets its start values.
class XYMidiView : public XYControlView
{
public:
    XYMidiView() = default;
    ~XYMidiView() override = default;
};

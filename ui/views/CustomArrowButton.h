#pragma once

#include "ui/framework/LeftClickButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An arrow button that draws its own triangle over a soft shadow, in a colour its owner
// may change (setArrowColour repaints). direction: a fraction of a full turn, 0 pointing
// right, 0.25 down, 0.5 left. Like every button of the editor it acts on the left button
// only (a right click is its container's: the control editor) and never takes the keyboard.
class CustomArrowButton : public LeftClickButton<juce::ArrowButton>
{
public:
    CustomArrowButton(const juce::String& name, float direction, juce::Colour initialColour);

    void setArrowColour(juce::Colour newColour);
    // The triangle fitted into the square it is drawn in (pressed: moved by one pixel).
    juce::Path arrowShape(bool pressed) const;

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    juce::Colour arrowColour;
    juce::Path arrowPath;  // (0, 0), (0, 1), (1, 0.5), turned about (0.5, 0.5)
};

#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

class Parameter;

// A waveshaper's transfer curve (input left to right, output bottom to top, both axes
// -range .. +range) over a grid marking 0 and +-1, for one of twelve drawn shapes: types 0 to
// 9 with an optional sine ripple, 10 a power curve, 11 an arc-tangent with a bump; any other
// type draws only the line between the curve's two anchors. The drawing is the window's own,
// not the engine's waveshaper. A drag changes two parameters: vertical movement the vertical
// one (100 per output unit), horizontal movement the horizontal one (1 per `range` of screen
// width). Message thread.
class WaveshaperWindow : public UIView
{
public:
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // Points per half of the input axis.
    static constexpr int curveSteps = 100;

    // The curve over a w x h area: from the anchor at (0, output -1) through the point of
    // every step from -range to +range to the anchor at (w, output +1).
    juce::Path buildCurve(float w, float h);
    // Whether the curve type has a shape to draw between the anchors.
    bool drawsShape() const noexcept { return curveType >= 0 && curveType <= 11; }
    // The output drawn at step i (-curveSteps .. curveSteps, input i x range / curveSteps).
    float outputAtStep(int i) const;

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    Parameter* verticalParameterDesc = nullptr;
    Parameter* horizontalParameterDesc = nullptr;
    juce::RangedAudioParameter* verticalParameter = nullptr;
    juce::RangedAudioParameter* horizontalParameter = nullptr;
    int curveType = 0;        // 0 .. 11
    float level = 0.0f;       // output level of the horizontal level line
    float amount = 1.0f;      // shape amount of types 2, 3, 9, 10 and 11
    float rippleDepth = 0.0f; // the sine ripple of types 0 to 9
    float rippleRate = 0.0f;
    float range = 1.6f;       // the axes run from -range to +range

    juce::Point<float> centre;
    float inputMinusOneX = 0.0f, inputPlusOneX = 0.0f;
    float outputMinusOneY = 0.0f, outputPlusOneY = 0.0f;
    juce::Path gridPath, levelPath, curvePath;
    LeftButtonGesture gesture;
    juce::Point<int> dragStart;
    float verticalAtDragStart = 0.0f;
    float horizontalAtDragStart = 0.0f;

private:
    void updateScreenMapping(float w, float h);
};

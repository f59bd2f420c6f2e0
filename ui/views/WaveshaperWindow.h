#pragma once

#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class Parameter;
class Waveshaper;

// A waveshaper's transfer curve (input left to right, output bottom to top, both axes
// -range .. +range) over a grid marking 0 and +-1. The curve is computed by the engine's own
// waveshaper block, so the picture is the curve that is heard. A drag changes two parameters:
// vertical movement the vertical one (100 per output unit), horizontal movement the
// horizontal one (1 per `range` of screen width). Message thread.
class WaveshaperWindow : public UIView
{
public:
    WaveshaperWindow();
    ~WaveshaperWindow() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // What the engine's waveshaper, set to this window's curve type, amount and ripple, makes
    // of each input.
    std::vector<float> curveOutputs(const std::vector<float>& inputs);
    // The curve over a w x h area: one point per input from -range to +range in 200 steps.
    juce::Path buildCurve(float w, float h);

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    Parameter* verticalParameterDesc = nullptr;
    Parameter* horizontalParameterDesc = nullptr;
    juce::RangedAudioParameter* verticalParameter = nullptr;
    juce::RangedAudioParameter* horizontalParameter = nullptr;
    int curveType = 0;        // the engine waveshaper's curve type
    float level = 0.0f;       // output level of the horizontal level line
    float amount = 1.0f;      // the curve's amount (drive, asymmetry, exponent, threshold)
    float rippleDepth = 0.0f; // the harmonics stage's level
    float rippleRate = 0.0f;  // the harmonics stage's rate
    float range = 1.6f;       // the axes run from -range to +range

    juce::Point<float> centre;
    float inputMinusOneX = 0.0f, inputPlusOneX = 0.0f;
    float outputMinusOneY = 0.0f, outputPlusOneY = 0.0f;
    juce::Path gridPath, levelPath, curvePath;
    juce::Point<int> dragStart;
    float verticalAtDragStart = 0.0f;
    float horizontalAtDragStart = 0.0f;

private:
    void updateScreenMapping(float w, float h);

    std::unique_ptr<Waveshaper> shaper;
};

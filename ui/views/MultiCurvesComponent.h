#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

// A decorative animated oscilloscope: two layers of four sine curves in four accent colours
// drifting with time over a tinted ground, 60 frames per second. A click freezes or resumes
// the motion. Message thread.
class MultiCurvesComponent : public juce::AnimatedAppComponent
{
public:
    MultiCurvesComponent();

    void update() override { advance(getMillisecondsSinceLastUpdate()); }
    void mouseDown(const juce::MouseEvent&) override { paused = !paused; }
    void resized() override;
    void paint(juce::Graphics&) override;

    // Moves the curves on by a frame of this many milliseconds (nothing while paused).
    void advance(int milliseconds) noexcept;
    // The ground's tint: 1 / ((30 - level) / 10 + 1).
    float backgroundFactor() const noexcept;
    juce::Colour backgroundColour() const noexcept;
    // Curve c of layer n at the current phase, over the current size.
    juce::Path curvePath(int layer, int curve) const;

    float level = 1.0f;
    bool paused = false;
    float pointCount = 70.0f;
    int layerCount = 2;
    int curvesPerLayer = 4;
    float curvePhaseSpread = 0.4f;
    float layerPhaseSpread = 0.6f;
    float frontAmplitude = 1.0f;
    float backAmplitude = 0.4f;
    bool allFrontAmplitude = false;
    float lineWeight = 0.5f;
    float speed = 5.0f;
    std::vector<std::vector<juce::Colour>> colours;  // [curve][layer]
    float elapsed = 0.0f;                             // ms
    float centreY = 0.0f, xStep = 0.0f, phaseStep = 0.0f;
    float pi = juce::MathConstants<float>::pi;
};

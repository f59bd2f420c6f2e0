#pragma once

#include "ui/framework/UIContainer.h"

#include <string>
#include <vector>

// A frequency scale (pitch 13 .. 138 across the width) inside a frame whose upper and lower
// edges bow towards the middle, over the whole container (the title lies on top of it); a
// horizontal drag moves a frequency parameter, the full width spanning 127 semitones. An
// owner may hand it two notch pitches and gains (upper and lower half) to draw as coloured
// bars.
class PhaserViewContainer : public UIContainer
{
public:
    PhaserViewContainer(Parameter* parameter, Parameter* frequencyParameter, std::string label);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;

    // The share of the width at which a frequency (Hz) is drawn, clamped to 0 .. 1.
    float frequencyFraction(float frequency) const noexcept;
    // The bowed outline of a w x h area.
    static juce::Path buildFrame(int w, int h);
    // The closed notch rectangles over a w x h area (empty without notch values).
    juce::Path buildNotches(int w, int h) const;

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    int notchCount = 1;
    float notchWidth = 4.0f;
    float notchOpacity = 1.0f;
    const float* notchPitches = nullptr;  // two pitches: upper half, lower half
    const float* notchGains = nullptr;    // two gains in dB, paired with the pitches
    juce::Path framePath;
    juce::Point<int> dragStartPosition;
    float dragStartPitch = 0.0f;
    bool dragging = false;
    Parameter* frequencyParameter = nullptr;
    juce::RangedAudioParameter* frequencyStateParameter = nullptr;
    int lowestPitch = 13;
    int highestPitch = 138;
    std::vector<int> majorFrequencies { 100, 1000, 10000 };
    std::vector<int> minorFrequencies { 20,   30,   40,   50,   60,   80,   90,   200,  300,  400,  500,
                                        600,  800,  900,  2000, 3000, 4000, 5000, 6000, 8000, 9000, 20000 };
};

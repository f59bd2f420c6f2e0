#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The static transfer curve of a single-threshold compressor over a 60 dB square (0 dB at
// the right and top edges) from five published values, filled underneath, with the level as
// a translucent bar under the curve. A drag along the rising diagonal moves the first
// parameter, a drag across it the second (twice as fast per pixel). Draws only snapshots,
// which its container copies from the display values. Message thread.
class CompressorWindow : public UIView
{
public:
    // The published values, in order.
    enum Value
    {
        threshold = 0,  // dB
        slope,          // output change per input change above the threshold
        kneeWidth,      // dB
        level,          // the level bar's value (as dB + 100)
        outputOffset    // dB
    };

    CompressorWindow() = default;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // The curve over a w x h area from the snapshots (open, left to right).
    juce::Path transferCurve(float w, float h) const;
    // The share of the width the level bar covers under the curve; 0 draws none.
    static float levelBarProportion(float level) noexcept;

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    std::array<float*, 5> displaySources {};
    std::array<float, 5> snapshots {};
    juce::RangedAudioParameter* firstParameter = nullptr;
    juce::RangedAudioParameter* secondParameter = nullptr;
    juce::Point<int> dragStart;
    std::array<float, 2> normalisedAtDragStart {};
    bool dragging = false;

private:
    LeftButtonGesture gesture;
};

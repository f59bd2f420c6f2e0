#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/views/MultibandCompressorBandView.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// The static transfer curve of a two-section compressor over a 60 dB square (input left to
// right, output bottom to top) with the input level filled under the curve. Outside code
// writes the targets (slopes, knee, below section); the container's refresh copies them and
// the live values into the snapshots, and paint draws only snapshots. A drag anywhere moves
// both thresholds together. Message thread, except the targets, which the product editor may
// write from a listener thread.
class DoubleCompressorWindow : public UIView
{
public:
    DoubleCompressorWindow() = default;

    // The curve over a w x h area from the snapshots (open, left to right).
    juce::Path transferCurve(float w, float h) const;
    // The share of the width the level fill covers; 0 draws none.
    static float levelFillProportion(float levelDb) noexcept;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    juce::RangedAudioParameter* aboveThreshold = nullptr;
    juce::RangedAudioParameter* belowThreshold = nullptr;
    float* level = nullptr;  // the input level in dB, in the kernel's display values
    std::atomic<float> aboveSlope { 0.5f };
    std::atomic<float> belowSlope { 2.0f };
    float aboveThresholdShown = 0.0f;
    float aboveSlopeShown = 0.5f;
    float belowThresholdShown = 0.0f;
    float belowSlopeShown = 2.0f;
    bool changed = false;
    const std::atomic<bool>* showLevel = nullptr;
    float kneeShown = 4.0f;
    std::atomic<float> knee { 4.0f };
    bool belowShown = true;
    std::atomic<bool> belowEnabled { true };
    float levelShown = kLevelFloorDb;  // dB; silence until the first refresh
    float dbRange = 60.0f;
    std::vector<MultibandCompressorBandView::DragEntry> dragList;
    float clickProportion = 0.0f;

private:
    LeftButtonGesture gesture;
};

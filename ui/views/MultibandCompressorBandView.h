#pragma once

#include "engine/dsp/blocks/Decibels.h"
#include "ui/framework/LeftButtonGesture.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// One band of the multiband control: a level scale from 0 dB (top) to -60 dB (bottom) with
// the above threshold (zone above it) and the below threshold (zone below it), optional
// ratio lines, the band's level after compression as a bar and before it as a marker. The
// user drags either threshold line, or both from between them. Message thread; the display
// flags belong to the owning container and are read at every paint.
class MultibandCompressorBandView : public UIView
{
public:
    struct Flags
    {
        const std::atomic<bool>* dimLevels;
        const std::atomic<bool>* dimZones;
        const std::atomic<bool>* showThresholds;
        const std::atomic<bool>* showAboveZone;
        const std::atomic<bool>* showBelowZone;
        const std::atomic<bool>* showRatioLines;
    };

    enum class Zone
    {
        above,
        below,
        between
    };

    explicit MultibandCompressorBandView(Flags flags);

    float dbToProportion(float db) const noexcept;
    // The dB value at a y of the view, within -dbRange..0.
    float dbAt(float y) const noexcept;
    // Which line a pointer at y grabs (3 dB tolerance; above wins when both are near).
    Zone zoneAt(float y) const noexcept;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // dB; silence until the container's refresh copies the kernel's levels.
    float levelBefore = kLevelFloorDb;
    float levelAfter = kLevelFloorDb;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    juce::RangedAudioParameter* belowThreshold = nullptr;
    juce::RangedAudioParameter* aboveThreshold = nullptr;
    juce::RangedAudioParameter* belowRatio = nullptr;
    juce::RangedAudioParameter* aboveRatio = nullptr;
    float zoneAlpha = 0.4f;
    float dimmedZoneAlpha = 0.1f;
    juce::Colour levelColour { 0xff54bd61 };
    juce::Colour dimmedLevelColour;
    juce::Colour aboveZoneColour;
    juce::Colour belowZoneColour;
    Flags displayFlags;
    float ratioLineCount = 8.0f;
    float dbRange = 60.0f;

    struct DragEntry
    {
        juce::RangedAudioParameter* parameter;
        float startProportion;
    };
    std::vector<DragEntry> dragList;
    float clickProportion = 0.0f;
    bool hoverAbove = false;
    bool hoverBelow = false;

private:
    float valueOf(const juce::RangedAudioParameter* p, float fallback) const;

    LeftButtonGesture gesture;
};

// Drags both thresholds of a two-section compressor by the same dB amount from the press,
// each limited to -dbRange..0, keeping below <= above. Shared by the band view and the
// transfer-curve window.
void dragThresholds(const std::vector<MultibandCompressorBandView::DragEntry>& dragList, float clickProportion,
                    float proportion, float dbRange, juce::RangedAudioParameter* above,
                    juce::RangedAudioParameter* below);

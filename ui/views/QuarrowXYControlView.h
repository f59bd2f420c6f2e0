#pragma once

#include "ui/views/XYControlView.h"

#include <memory>

// An XY pad with a hold-to-engage centre: a press sets x and y from the pointer (as the
// plain pad does) and switches the engage parameter on until the release, which switches
// it off and shows the handle at the lower left without writing x or y. Draws a square
// that grows while engaged, a spiral emblem, the time read-out (50 .. 2000 ms from y) and,
// while engaged, a preview of the curve x selects.
class QuarrowXYControlView : public XYControlView
{
public:
    QuarrowXYControlView();
    ~QuarrowXYControlView() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    // Repaints when something changed or while animating, counting the frames.
    void repaintIfDirty() override;

    // The engage parameter's plain value; 0 while unbound.
    float engageValue() const;
    // The upper read-out's text for the current y position while engaged, else empty.
    juce::String readoutText() const;
    // The curve exponent x selects: 1 at the middle, 1 / 2.2 at the right, 5 at the left.
    static float curveExponent(float x) noexcept;
    // The emblem on its 100 x 100 grid.
    static juce::Path makeEmblem();

    std::unique_ptr<ParameterRange> engageRange;
    juce::RangedAudioParameter* engageParameter = nullptr;
    Parameter* engageDescription = nullptr;  // not owned
    float progress = -1.0f;   // fraction of a turn of the emblem shown; -1 shows it whole
    bool animating = false;   // pulsing background
    int frameCount = 0;
    std::unique_ptr<juce::Label> upperLabel, lowerLabel;
    juce::Path emblemPath;
    float labelHeight = 0.0f;
    float labelWidth = 0.0f;
    float labelMargin = 0.0f;
};

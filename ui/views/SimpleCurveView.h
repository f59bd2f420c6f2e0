#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>

// One curve-shape parameter (a bend amount from -1 to 1) drawn as its transfer curve, with
// a faint second curve for the kernel's live value when it differs, dots for positions the
// kernel reports on the curve, and a frame. A diagonal drag changes the amount (towards the
// bottom right raises it; half the diagonal is a change of 1); a double click restores the
// default. Message thread: the owning container writes every field on its tick.
class SimpleCurveView : public UIView
{
public:
    // Amounts at +-1 would make the curve 0/0 at its own ends.
    static constexpr float largestAmount = 0.999f;

    SimpleCurveView() = default;

    // f(h) = h (1 - a) / (1 + a - 2 a |h|): 0 at 0, +-1 at +-1, a straight line for a = 0.
    static float curve(float h, float amount) noexcept;
    // The inverse of curve for the same amount.
    static float inverse(float y, float amount) noexcept;
    // The drawn curve of an amount over the bounds (100 points, bipolar or not).
    juce::Path curvePath(juce::Rectangle<float> bounds, float amount) const;

    // The parameter's current value in its own units; 0 while unbound.
    float currentValue() const;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    juce::RangedAudioParameter* parameter = nullptr;
    float defaultValue = 0.0f;  // in the parameter's units
    // The kernel's live value of the parameter (normalised) and its reported positions.
    const float* displayValueSource = nullptr;
    const float* pointSource = nullptr;
    std::size_t pointCount = 1;  // at most 16
    bool dirty = true;
    bool bipolar = false;
    float displaySnapshot = 0.0f;
    float displayValue = 0.0f;  // displaySnapshot in the parameter's units
    std::array<float, 16> pointSnapshots {};
    juce::Point<int> dragStart;
    float valueAtDragStart = 0.0f;
    bool hovered = false;

private:
    void drawCurve(juce::Graphics& g, float amount, float alpha, bool emphasise) const;

    LeftButtonGesture gesture;
};

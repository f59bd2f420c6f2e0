#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/framework/ParameterRange.h"
#include "ui/views/UIView.h"

#include <memory>
#include <vector>

class ParameterBase;

// A horizontal two-thumb range control over two frequency parameters (the crossover).
// Positions run linearly in pitch between each parameter's own range ends; the thumbs
// split the bar into three coloured segments. Its mouse handlers write the parameters;
// the owning container moves the thumbs from the parameters' values. Message thread.
class DoubleSliderView : public UIView
{
public:
    enum DragMode
    {
        dragLow = 0,
        dragHigh = 1,
        dragBoth = 2,
        idle = 3
    };

    DoubleSliderView();
    ~DoubleSliderView() override;

    // (pitch(f) - pitch(min)) / (pitch(max) - pitch(min)).
    static float frequencyToPosition(float frequency, const ParameterRange& range) noexcept;
    // Assigns the frequency at position x of range to parameter (one plain-value write).
    static void setParameterFromPosition(float x, juce::RangedAudioParameter* parameter, const ParameterRange* range);
    // frequencyToPosition limited to the bar (0..1).
    static float positionOnBar(float frequency, const ParameterRange& range) noexcept;
    // Both thumbs where the host parameters are; marks the view dirty.
    void followParameters();

    // The labels read "<rounded Hz> Hz" from the host parameters.
    void updateLabels();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<ParameterRange> lowRange, highRange;
    juce::RangedAudioParameter* lowParameter = nullptr;
    juce::RangedAudioParameter* highParameter = nullptr;
    float lowPosition = 0.0f;
    float highPosition = 0.0f;
    float clickPosition = 0.0f;
    float lowAtPress = 0.0f;
    float highAtPress = 0.0f;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    ParameterBase* lowParameterBase = nullptr;
    ParameterBase* highParameterBase = nullptr;
    int dragMode = idle;
    bool dirty = false;
    std::vector<bool> segmentDimmed { false, false, false };
    std::vector<juce::Colour> segmentColours { juce::Colour(0xff54bd61), juce::Colour(0xff00b8f8),
                                               juce::Colour(0xffff6759) };
    std::unique_ptr<juce::Label> lowLabel, highLabel;

private:
    void dragTo(const juce::MouseEvent&);

    LeftButtonGesture gesture;
};

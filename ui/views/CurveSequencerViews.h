#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/framework/ParameterRange.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class Parameter;

// Told when a step's value or shape changed, so the step before it can end where this one
// starts.
class CurveSequencerStepDelegate
{
public:
    virtual ~CurveSequencerStepDelegate() = default;
    virtual void stepValueChanged(int stepIndex, float value) = 0;
};

// The strip under a step: the step's segment shape as a small glyph.
class CurveSequencerStepFooter : public juce::Component
{
public:
    CurveSequencerStepFooter();
    void paint(juce::Graphics&) override;

    int shape = 0;
    juce::Colour colour { 0xff00b8f8 };
    bool inactive = false;
};

// One step of a curve sequencer: a value 0..1 and a segment shape (0 flat, 1 line to the
// next value, 2 line to 1, 3 line from 1, 4 S-curve to the next value), drawn as its curve
// segment with a dot at its value and, while a playhead lies in it, the playhead.
// Listens to its value and shape parameters; the listener (any thread) only records and
// marks the step dirty, the container's tick repaints it.
class CurveSequencerStep final : public juce::Component, public juce::AudioProcessorValueTreeState::Listener
{
public:
    CurveSequencerStep(int stepIndex, Parameter* valueParameter, Parameter* shapeParameter);
    ~CurveSequencerStep() override;

    void parameterChanged(const juce::String& parameterId, float newValue) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // Where the segment starts and ends (values 0..1) for a value, next value and shape.
    static std::pair<float, float> segmentEnds(float value, float nextValue, int shape) noexcept;

    const int stepIndex;
    CurveSequencerStepDelegate* delegate = nullptr;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    juce::RangedAudioParameter* valueParameter = nullptr;
    juce::RangedAudioParameter* shapeParameter = nullptr;
    Parameter* const valueRecord;  // not owned
    Parameter* const shapeRecord;  // not owned; null without a shape parameter
    std::unique_ptr<ParameterRange> valueRange, shapeRange;
    std::atomic<float> value { 0.5f };
    float nextValue = 0.5f;
    std::atomic<int> shape { 0 };
    float curveFraction = 0.88f;
    juce::Rectangle<float> curveArea;
    bool inactive = false;
    juce::Colour colour { 0xff00b8f8 };
    std::atomic<bool> dirty { false };
    juce::Point<float> playPosition { -1.0f, -1.0f };  // x: fraction of the width (< 0: none); y: value
    float highlight = 0.0f;
    bool flashing = false;
    float flashLength = 10.0f;  // editor ticks
    int flashCounter = 0;
    std::unique_ptr<CurveSequencerStepFooter> footer;

private:
    juce::String valueId, shapeId;
};

// A transparent layer over all steps: guide lines labelled 1 .. 0, step dividers and the
// frame; takes the left-button input over the steps. Dragging over the curve part sets
// step values; a click on a footer cycles that step's shape; dragging from a footer across
// others copies its shape. Right-button events are left to the container.
class CurveSequencerGrid : public juce::Component
{
public:
    struct GridLine
    {
        float value;
        juce::String label;
        float alpha = 0.4f;
    };

    CurveSequencerGrid();
    ~CurveSequencerGrid() override;

    // The step under x: floor(x / width x stepCount), limited to the steps.
    int stepIndexAt(float x) const noexcept;

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    std::vector<CurveSequencerStep*> steps;  // owned by the container
    int stepCount = 16;
    float curveFraction = 0.88f;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool inactive = false;
    std::vector<GridLine> gridLines;
    std::vector<std::unique_ptr<juce::Label>> lineLabels;
    juce::Font labelFont;
    bool snapToGrid = false;
    juce::Point<int> dragStart;
    bool footerDrag = false;
    int dragStepIndex = -1;

private:
    CurveSequencerStep* stepAt(int index) const noexcept;
    float snapped(float v) const noexcept;

    LeftButtonGesture gesture;
};

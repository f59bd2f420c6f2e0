#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/framework/UIContainer.h"
#include "ui/views/CurveSequencerViews.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One bar of a step sequencer over one parameter: the bar's height is the value. A click
// toggles between the range's start and end, a vertical drag sets the value; a right click
// offers the step's parameter. The listener (any thread) only flags; the tick repaints.
class StepSequencerStep final : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    StepSequencerStep(Parameter* parameter, std::string name);
    ~StepSequencerStep() override;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    // Repaints after a parameter change; runs a flash's decay.
    void refresh() override;
    void setColour(juce::Colour colour) override;
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // The value the bar shows, normalised 0..1; 0 while unbound.
    float shownValue() const;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    juce::Colour stepColour { Palette::accent };
    bool moved = false;
    bool wasOn = false;
    bool flashActive = false;
    int flashFrame = 0;
    float flashAlpha = 0.0f;
    float flashLength = 10.0f;  // editor ticks

private:
    std::atomic<bool> changed { false };
    LeftButtonGesture gesture;  // a left press of this step is in progress
    int pressY = 0;
};

// A row of step bars, one per parameter; the first 16 are shown side by side.
class StepSequencerContainer : public UIContainer
{
public:
    StepSequencerContainer(Parameter* first, std::vector<Parameter*> extras, std::string label);
    ~StepSequencerContainer() override;

    // The steps take right clicks themselves.
    void mouseDown(const juce::MouseEvent&) override {}
    void resized() override;
    // Attaches every step and hands it this container's delegate.
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void refresh() override;

    std::vector<std::unique_ptr<StepSequencerStep>> steps;
    int visibleStepCount = 16;
};

// Sixteen curve steps under a grid that takes the drawing gestures. With 32 parameters the
// first 16 are the step values and the next 16 their segment shapes (shown in footers 12 %
// high); otherwise every step has only its value. Steps alternate between the accent colour
// and a darker one. A playhead can be fed through playSource (position in steps, value).
class CurveSequencerContainer : public UIContainer, public CurveSequencerStepDelegate
{
public:
    CurveSequencerContainer(Parameter* first, std::vector<Parameter*> extras, std::string label);
    ~CurveSequencerContainer() override;

    // c with red, green and blue times 0.7692308, truncated; alpha kept.
    static juce::Colour groupShade(juce::Colour c) noexcept;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override {}
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    // Moves the playhead, repaints changed steps and lets each step's predecessor follow it.
    void refresh() override;

    // The step before stepIndex (the last before the first) ends where this one starts.
    void stepValueChanged(int stepIndex, float value) override;

    const float* playSource = nullptr;  // two floats: position in steps, value 0..1
    float stepAreaFraction = 1.0f;
    int stepCount = 16;
    float groupLength = 1.0f;
    std::unique_ptr<CurveSequencerGrid> grid;
    std::vector<std::unique_ptr<CurveSequencerStep>> steps;
    CurveSequencerStep* currentStep = nullptr;

private:
    void movePlayhead();
};

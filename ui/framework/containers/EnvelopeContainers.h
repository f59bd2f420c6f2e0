#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/framework/containers/RadioContainer.h"
#include "ui/framework/containers/SliderContainer.h"
#include "ui/views/ADSRShape.h"
#include "ui/views/SimpleCurveView.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class ParameterUI;

// An envelope editor: one vertical slider per parameter, the first four (attack, decay,
// sustain, release) under an outline that follows their positions; a fifth parameter
// named "...Velocity..." gets a narrower slider titled "VELOCITY". A right click offers
// the parameter of the column under the pointer.
class ADSRContainer : public UIContainer
{
public:
    ADSRContainer(Parameter* first, std::vector<Parameter*> extras, std::string label);
    ~ADSRContainer() override;

    void mouseDown(const juce::MouseEvent&) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void refresh() override;

    // The outline takes the first four sliders' positions (0..1 of their length).
    void updateShape();

    std::vector<Parameter*> parameters;
    std::vector<std::unique_ptr<SliderContainer>> sliders;
    std::unique_ptr<ADSRShape> shape;
};

// A curve-amount parameter in a SimpleCurveView, optionally with positions the kernel
// reports (a display-only slot) drawn on the curve and a small radio switch that selects
// whether the curve is drawn over 0..1 or -1..1. Listeners (any thread) only record; the
// tick applies them and repaints the view once.
class SimpleCurveContainer final : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    SimpleCurveContainer(Parameter* curveParameter, std::string label, ParameterUI* pointsParameter,
                         Parameter* switchParameter);
    ~SimpleCurveContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    std::unique_ptr<SimpleCurveView> view;
    std::unique_ptr<RadioContainer> switchContainer;
    ParameterUI* pointsParameter = nullptr;

private:
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::String curveId, switchId;
    bool listeningToCurve = false;
    bool listeningToSwitch = false;
    std::atomic<bool> curveChanged { false };
    std::atomic<float> recordedMode { 0.0f };
    std::atomic<bool> modePending { false };
};

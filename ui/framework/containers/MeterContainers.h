#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/MultiCurvesComponent.h"
#include "ui/views/PeakMeterView.h"

#include <memory>
#include <string>

class ParameterUI;

// A level meter over the display values the kernel publishes for its slot; repaints only
// when a shown value or the channel count changed.
class PeakMeterContainer : public UIContainer
{
public:
    PeakMeterContainer(ParameterUI* parameter, std::string label);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void refresh() override;

    std::unique_ptr<PeakMeterView> view;
};

// Lamps over published values; in decay mode a published trigger lights a lamp, is consumed
// (written back as 0) and the lamp fades over a few ticks. Its own lamp view comes with the
// in-house view family; until then the plain view base stands in.
class LEDContainer : public UIContainer
{
public:
    LEDContainer(ParameterUI* parameter, std::string label);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void refresh() override;

    std::unique_ptr<UIView> view;
    float* source = nullptr;
    bool decayMode = false;
    std::vector<float> levels { 0.0f };
    int lampCount = 1;
};

// A self-animating oscilloscope below the title; the container only owns and lays it out.
class MultiOscilloscopeContainer : public UIContainer
{
public:
    MultiOscilloscopeContainer(ParameterUI* parameter, std::string label);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState&) override {}
    void refresh() override;

    std::unique_ptr<MultiCurvesComponent> view;
    bool repaintPending = false;
};

#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/lookandfeel/SliderLookAndFeel.h"

#include <memory>
#include <string>
#include <vector>

class ParameterUI;
class PluginProcessor;

// A vertical fader bound to its parameter through a SliderAttachment; polls the live
// value the kernel publishes for the parameter and hands it to the look.
class SliderContainer : public UIContainer
{
public:
    SliderContainer(Parameter* parameter, std::string label, std::vector<std::string> options);
    ~SliderContainer() override;

    void resized() override;
    void setParameter(ParameterBase* p) override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;

    std::unique_ptr<CustomSlider> slider;
    SliderLookAndFeel look;
    PluginProcessor* processor = nullptr;
    const float* displayValueSource = nullptr;
    const std::uint8_t* displayFlagSource = nullptr;
    float displayValueSnapshot = 0.0f;

protected:
    void refreshDisplayValue();
};

// The same with a rotary knob; with an activity parameter a small dot at the knob's top
// right lights up when the kernel publishes activity and fades over a few ticks.
class KnobContainer : public SliderContainer
{
public:
    KnobContainer(Parameter* parameter, std::string label, std::vector<std::string> options);

    void paint(juce::Graphics&) override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void refresh() override;

    ParameterUI* activityParameter = nullptr;
    float* activitySource = nullptr;
    float activityLevel = 0.0f;
};

// A knob that draws a named icon from its value instead of the value text.
class WaveformKnobContainer : public KnobContainer
{
public:
    // iconKind: "doublefilter", "shape", "warmth" or a text starting with "waveform".
    WaveformKnobContainer(Parameter* parameter, std::string label, std::string iconKind);
};

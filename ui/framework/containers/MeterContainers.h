#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/LEDView.h"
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

// Lamps over published values, one per value of the slot (at most the view's lamp count).
// In decay mode a published trigger lights its lamp and is consumed (taken and replaced by
// 0 in one step, so a trigger the audio thread writes meanwhile is kept for the next tick);
// the lamp then fades over a few ticks. Repaints only when a lamp changed.
class LEDContainer : public UIContainer
{
public:
    LEDContainer(ParameterUI* parameter, std::string label);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void refresh() override;

    std::unique_ptr<LEDView> view;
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

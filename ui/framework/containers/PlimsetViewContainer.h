#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/PlimsetWing.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ParameterUI;

// Four wings driven by two published positions (the upper pair by the first, the lower pair
// by the second) and two labels that show two published frequencies as note name, deviation
// in semitones and frequency. It reads four display values of its slot and changes nothing.
class PlimsetViewContainer : public UIContainer
{
public:
    PlimsetViewContainer(ParameterUI* parameter, std::string label);
    ~PlimsetViewContainer() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void refresh() override;

    // "<note><octave>\n<deviation>\n<frequency>Hz", e.g. "B5\n+0.21\n1000.0Hz"; empty for a
    // frequency that is not a number.
    static juce::String frequencyText(float frequency);
    // Places the wings from the positions last read.
    void layoutWings();

    bool alternateColour = false;
    const float* frequencySource = nullptr;  // two frequencies in Hz
    std::unique_ptr<juce::Label> leftLabel, rightLabel;
    std::vector<juce::Label*> labels;
    juce::Font labelFont;
    const float* positionSource = nullptr;   // two positions 0 .. 1
    std::array<float, 2> positions {};
    std::array<float, 2> frequencySnapshot {};
    std::vector<std::unique_ptr<PlimsetWing>> wings;
    bool lastAlternateColour = false;
};

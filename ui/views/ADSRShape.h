#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The attack-decay-sustain-release outline over an envelope's sliders, from four positions
// 0..1 that its container writes. Clicks go through to the container.
class ADSRShape : public juce::Component
{
public:
    ADSRShape();

    // The closed outline for the current positions over the component's size.
    juce::Path outline() const;
    void paint(juce::Graphics&) override;

    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
};

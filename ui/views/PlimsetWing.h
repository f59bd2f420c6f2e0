#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One wing of a four-winged figure: upper wings (kinds 0 and 1) in the accent colour, or
// green while highlighted, lower wings (2 and 3) in white; kinds 0 and 2 are the mirrored
// left ones. The brightness follows the phase: full at 0, a third at pi^2. It takes no input.
class PlimsetWing : public juce::Component
{
public:
    PlimsetWing() { setInterceptsMouseClicks(false, false); }

    void paint(juce::Graphics&) override;

    // The outline of a wing of this kind fitted into a w x h area.
    static juce::Path outline(int kind, float w, float h);
    // The fill colour of a wing of this kind at a phase.
    static juce::Colour fillColour(int kind, float phase, bool highlighted);
    // 1 / (2 - cos(sqrt(phase))): the brightness factor.
    static float brightness(float phase) noexcept;

    int kind = 0;
    float phase = 0.0f;
    bool highlighted = false;
};

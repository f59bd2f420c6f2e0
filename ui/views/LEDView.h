#pragma once

#include "ui/views/UIView.h"

#include <vector>

// A column of round lamps, top to bottom, whose brightness follows levels that the owning
// container writes each tick (40 % at level 0, full at level 1). Message thread.
class LEDView : public UIView
{
public:
    LEDView() = default;

    // n lamps (at least 0), all dark.
    void setLampCount(int n);
    // Where lamp i is drawn: centred across, in its own slot of height / count.
    juce::Rectangle<float> lampBounds(int i) const;
    // The alpha byte of a lamp at a level: 102 at 0, 255 at 1 and above.
    static juce::uint8 lampAlpha(float level) noexcept;

    void paint(juce::Graphics&) override;

    // The kernel's display values, one per lamp; null until the container's attach.
    float* levelSource = nullptr;
    // Decay mode: a published trigger lights its lamp, is consumed and fades over a few ticks.
    bool decay = false;
    std::vector<float> levels { 0.0f };
    int count = 1;
};

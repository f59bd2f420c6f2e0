#pragma once

#include "ui/lookandfeel/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Parameter;

// Settings every look of the container framework shares. The owner copies its colour and
// inactive state in whenever they change; every paint reads them.
class CommonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CommonLookAndFeel() = default;
    ~CommonLookAndFeel() override = default;

    juce::Colour accentColour { Palette::accent };
    // Formats the value text of a slider look; not owned, may be null.
    Parameter* parameter = nullptr;
    // Greyed out: accent-coloured parts drawn at alpha 102.
    bool inactive = false;

    static constexpr std::uint8_t inactiveAlpha = 102;
};

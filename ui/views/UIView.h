#pragma once

#include "ui/lookandfeel/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Base of every view a container places in its body. The owning container pushes in the
// inactive flag and the accent colour; setting either repaints nothing by itself.
class UIView : public juce::Component
{
public:
    UIView() = default;

    void paint(juce::Graphics&) override {}
    void resized() override {}

    bool inactive = false;
    juce::Colour colour { Palette::accent };
};

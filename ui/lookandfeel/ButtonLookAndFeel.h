#pragma once

#include "ui/lookandfeel/CommonLookAndFeel.h"

#include <array>

// Draws the editor's switch-like controls: on/off and radio toggles, push buttons, page
// tabs and the power switch of a section header. One look serves one container; the owner
// keeps it alive while buttons use it.
class ButtonLookAndFeel : public CommonLookAndFeel
{
public:
    ButtonLookAndFeel() = default;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // The text a toggle shows: its own text, else onText / offText, cut to maxTextLength.
    juce::String toggleText(const juce::ToggleButton& button) const;

    // The named icons drawn when drawIcon is set, in a face of sw x sh from the top-left
    // corner; lineThickness is the editor's line thickness. Returns false for a text that
    // names no icon. Filled parts (dots, arrow heads) go into fill.
    static bool buildNamedIcon(const juce::String& name, float sw, float sh, float lineThickness,
                               juce::Path& stroke, juce::Path& fill);
    static const juce::StringArray& iconNames();

    juce::String onText { "ON" };
    juce::String offText { "OFF" };
    bool useCustomColours = false;
    // Text on, text off, face on, face off.
    std::array<juce::Colour, 4> customColours { juce::Colour(Palette::black), juce::Colour(Palette::black),
                                                juce::Colour(Palette::black), juce::Colour(Palette::black) };
    bool squareShape = false;
    bool powerIcon = false;
    bool recordIcon = false;
    bool drawIcon = false;
    bool outlineWhenOff = true;
    bool gradientWhenOff = false;
    bool fontFromButtonHeight = false;
    int maxTextLength = -1;
};

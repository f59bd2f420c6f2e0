#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The flat look of the editor's chrome (header, browser, dialogs, about box). It keeps no
// colours of its own: every colour comes from the button's TextButton colour ids, which the
// owner sets per button (face, face when on, toggle outline, text-button outline).
class PresetButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    juce::Font getLabelFont(juce::Label&) override;
};

// The header's product-name button: the name at the top-left, "v" and the version under it.
class AppNameButtonLookAndFeel : public PresetButtonLookAndFeel
{
public:
    static constexpr const char* productName = "Vantor Multiband Compressor";
    static constexpr const char* version = "1.1.0";

    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};

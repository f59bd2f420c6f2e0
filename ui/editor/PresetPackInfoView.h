#pragma once

#include "ui/framework/LeftClickButton.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PresetDirectory;
struct PackInfo;

// Describes the directory or pack of the selected preset: artwork, name, number of
// presets, description, and a button that opens the pack's web page.
class PresetPackInfoView : public juce::Component
{
public:
    PresetPackInfoView();
    ~PresetPackInfoView() override;

    // Shows directory (never null).
    void update(PresetDirectory* directory);

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::ImageComponent artwork;
    juce::Label nameLabel;
    juce::Label countLabel;
    juce::Label descriptionLabel;
    LeftClickButton<juce::ImageButton> linkButton;
    PresetButtonLookAndFeel buttonLook;
    juce::URL webUrl;
    PackInfo* packInfo = nullptr;
};

#pragma once

#include "ui/lookandfeel/CommonLookAndFeel.h"

// The drop-down list's look: the closed box draws nothing (its container draws the chosen
// item's text and the arrows); the pop-up is dark with a tint of menuColour, rows filled in
// their own colour (or menuColour) and white text. One column more for every 20 items.
class ComboBoxLookAndFeel : public CommonLookAndFeel
{
public:
    ComboBoxLookAndFeel() = default;

    // The row fill of an item: base colour (the item's own, else menuColour) at alpha 178;
    // brightened when highlighted, halved when neither highlighted nor ticked.
    juce::Colour rowColour(const juce::Colour* itemColour, bool highlighted, bool ticked) const;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override {}
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox&, juce::Label&) override;

    juce::Colour menuColour { Palette::accent };
    bool largeMenuFont = false;
};

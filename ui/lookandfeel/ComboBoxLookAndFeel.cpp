/*
 * Styles combo boxes and their popup menus. Menu rows are tinted from the item's colour or
 * menuColour and drawn at a fixed alpha with white centred text. The menu background is a
 * menuColour gradient over the palette background. Menu text uses the custom font at 22 units, or
 * 46 units with largeMenuFont, and the box itself uses 20 units. Long item lists are split into
 * extra columns.
 */
#include "ui/lookandfeel/ComboBoxLookAndFeel.h"

#include "ui/lookandfeel/CustomFont.h"

juce::Colour ComboBoxLookAndFeel::rowColour(const juce::Colour* itemColour, bool highlighted, bool ticked) const
{
    // A row's own colour wins over menuColour.
    auto c = itemColour != nullptr ? *itemColour : menuColour;
    // Ticked rows keep the full colour. A highlighted row moves each channel a sixth of the way to
    // white (100 becomes 125), and every other row halves it (100 becomes 50).
    if (!ticked)
    {
        if (highlighted)
        {
            const auto up = [](juce::uint8 v) { return static_cast<juce::uint8>(255.0f - (255.0f - static_cast<float>(v)) * 0.8333333f); };
            c = juce::Colour(up(c.getRed()), up(c.getGreen()), up(c.getBlue()), c.getAlpha());
        }
        else
        {
            c = juce::Colour(static_cast<juce::uint8>(c.getRed() / 2), static_cast<juce::uint8>(c.getGreen() / 2),
                             static_cast<juce::uint8>(c.getBlue() / 2), c.getAlpha());
        }
    }
    // Every row ends at alpha 178, whatever the input alpha.
    return c.withAlpha(static_cast<juce::uint8>(178));
}

void ComboBoxLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int height)
{
    g.fillAll(juce::Colour(Palette::background));
    // The tint fades from alpha 0x40 at the top to 0x0d at the bottom, over an opaque background.
    g.setGradientFill(juce::ColourGradient(menuColour.withAlpha(static_cast<juce::uint8>(0x40)), 0.0f, 0.0f,
                                           menuColour.withAlpha(static_cast<juce::uint8>(0x0d)), 0.0f,
                                           static_cast<float>(height), false));
    g.fillAll();
}

void ComboBoxLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                            bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                            const juce::String&, const juce::Drawable* icon,
                                            const juce::Colour* textColour)
{
    g.setColour(rowColour(textColour, isHighlighted, isTicked));
    g.fillRect(area);
    const auto local = area.withZeroOrigin().toFloat();
    // An icon replaces the text, drawn centred in a zero-origin copy of the row area.
    if (icon != nullptr)
    {
        icon->drawWithin(g, local, juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    g.setFont(getPopupMenuFont());
    g.setColour(juce::Colours::white);
    g.drawText(text, area, juce::Justification::centred, true);
}

void ComboBoxLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont(getPopupMenuFont());
    g.setColour(juce::Colours::white);
    g.drawText(sectionName, area, juce::Justification::centredLeft, true);
}

juce::Font ComboBoxLookAndFeel::getPopupMenuFont()
{
    return getCustomFontBase().withHeight(largeMenuFont ? 46.0f : 22.0f);
}

juce::Font ComboBoxLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return getCustomFontBase().withHeight(20.0f);
}

juce::PopupMenu::Options ComboBoxLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    // One column per 20 items, plus one: 19 items give one column, 45 give three.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label).withMaximumNumColumns(box.getNumItems() / 20 + 1);
}

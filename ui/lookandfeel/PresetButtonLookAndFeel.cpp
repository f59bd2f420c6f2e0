/*
 * Paints the editor's flat buttons, toggles and labels with the custom font, sized from each
 * component's height, and the product-name button's two lines of text. Only the toggle opens a
 * metrics scope from the button, so its font follows its own editor's metrics; the text-button and
 * label fonts depend on height alone.
 */
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
// True when the component or any of its ancestors reports itself disabled.
bool disabledHere(const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (!p->isEnabled())
            return true;
    return false;
}
} // namespace

void PresetButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool highlighted, bool down)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    auto face = button.findColour(down ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    // Hover brightens only while not pressed, so a pressed button keeps its on colour exactly.
    if (!down && highlighted)
        face = face.brighter(0.08f);
    // Integer division: the corner radius is a quarter of the height rounded down; for example,
    // height 30 gives 7.
    const auto corner = static_cast<float>(h / 4);
    const juce::Rectangle<float> area { 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h) };
    g.setColour(face);
    g.fillRoundedRectangle(area, corner);

    auto outline = button.findColour(juce::TextButton::textColourOnId);
    // A disabled button keeps its face colour; only the outline darkens.
    if (disabledHere(button))
        outline = outline.darker(0.4f);
    g.setColour(outline);
    g.drawRoundedRectangle(area, corner, 2.0f);
}

juce::Font PresetButtonLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return customFontAt(0.7f * static_cast<float>(buttonHeight));
}

void PresetButtonLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const ScopedEditorMetrics metrics { button };
    auto face = button.findColour(button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                          : juce::TextButton::buttonColourId);
    if (highlighted)
        face = face.brighter(0.08f);
    // Inset by 2 pixels on the left and right and 1 on the top and bottom, clamped at zero so a
    // tiny button never gets a negative size.
    const int innerW = std::max(0, button.getWidth() - 4);
    const int innerH = std::max(0, button.getHeight() - 2);
    const juce::Rectangle<int> area { 2, 1, innerW, innerH };
    // Half the inner height gives rounded ends; for example, an inner height of 21 gives radius
    // 10.
    const auto corner = static_cast<float>(innerH / 2);
    g.setColour(face);
    g.fillRoundedRectangle(area.toFloat(), corner);

    const auto outline = button.findColour(juce::TextButton::textColourOffId);
    // A default-constructed colour (all zero) as the outline colour means no outline is drawn.
    if (outline != juce::Colour())
    {
        g.setColour(outline);
        g.drawRoundedRectangle(area.toFloat(), corner, 0.04f * static_cast<float>(innerH));
    }

    auto font = getCustomFont();
    // The metrics font is capped at 60% of the inner height, then kept within JUCE's height range,
    // so a short toggle still fits its text.
    font.setHeight(juce::jlimit(0.1f, 10000.0f, std::min(font.getHeight(), 0.6f * static_cast<float>(innerH))));
    g.setFont(font);
    g.setColour(juce::Colours::white);
    g.drawFittedText(button.getButtonText(), area, juce::Justification::centred, 2, 0.0f);
}

juce::Font PresetButtonLookAndFeel::getLabelFont(juce::Label& label)
{
    return customFontAt(0.8f * static_cast<float>(label.getHeight()));
}

void AppNameButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const int innerW = std::max(0, button.getWidth() - 4);
    const int innerH = std::max(0, button.getHeight() - 4);
    const juce::Rectangle<int> area { 2, 2, innerW, innerH };
    const auto h = static_cast<float>(innerH);

    // The name takes 72% of the inner height at the top-left and the version 42% at the
    // bottom-left, so both lines share one box; each may wrap to two lines.
    g.setFont(customFontAt(0.72f * h));
    g.setColour(juce::Colours::white);
    g.drawFittedText(productName, area, juce::Justification::topLeft, 2, 0.0f);

    g.setFont(customFontAt(0.42f * h));
    g.setColour(juce::Colour(Palette::accent));
    g.drawFittedText(juce::String("v") + version, area, juce::Justification::bottomLeft, 2, 0.0f);
}

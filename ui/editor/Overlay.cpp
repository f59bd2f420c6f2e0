#include "ui/editor/Overlay.h"

#include "ui/lookandfeel/Palette.h"

Overlay::Overlay(float alpha) : panelAlpha(alpha) {}

void Overlay::mouseDown(const juce::MouseEvent& e)
{
    // Presses on children reach the children; only the dimmed surround closes the overlay.
    if (!panelBounds.contains(e.getPosition()))
        setVisible(false);
}

void Overlay::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(Palette::background).withAlpha(panelAlpha));
    const auto panel = panelBounds.toFloat();
    g.fillRoundedRectangle(panel, panel.getHeight() * 0.015f);
}

void Overlay::resized() { panelBounds = getLocalBounds(); }

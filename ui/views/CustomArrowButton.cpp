/*
 * Builds a unit triangle rotated by direction once, at construction. Each paint scales it into a
 * square of side width - 10, inset 5 pixels from the left and centred vertically, then draws a
 * black shadow under it and fills it in arrowColour.
 */
#include "ui/views/CustomArrowButton.h"

CustomArrowButton::CustomArrowButton(const juce::String& name, float direction, juce::Colour initialColour)
    : LeftClickButton<juce::ArrowButton>(name, direction, initialColour), arrowColour(initialColour)
{
    arrowPath.addTriangle(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    // The turn is about the unit square's centre, so direction 0.25 makes a quarter turn and the
    // arrow points down.
    arrowPath.applyTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::twoPi * direction, 0.5f, 0.5f));
}

void CustomArrowButton::setArrowColour(juce::Colour newColour)
{
    arrowColour = newColour;
    repaint();
}

juce::Path CustomArrowButton::arrowShape(bool pressed) const
{
    // Pressing moves the triangle one pixel right and down; paintButton also shrinks the shadow
    // radius from 4 to 2.
    const float d = pressed ? 1.0f : 0.0f;
    const float s = static_cast<float>(getWidth()) - 10.0f;
    juce::Path shape { arrowPath };
    // A side of zero or less leaves the path at unit size. paintButton already returns before this
    // for widths of 10 or less.
    if (s > 0.0f)
        shape.applyTransform(shape.getTransformToScaleToFit(5.0f + d, (static_cast<float>(getHeight()) - s) * 0.5f + d, s, s, false));
    return shape;
}

void CustomArrowButton::paintButton(juce::Graphics& g, bool, bool down)
{
    if (getWidth() <= 10)
        return;
    const auto shape = arrowShape(down);
    juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(76)), down ? 2 : 4, {}).drawForPath(g, shape);
    g.setColour(arrowColour);
    g.fillPath(shape);
}

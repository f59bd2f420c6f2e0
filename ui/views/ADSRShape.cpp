/*
 * Builds a closed attack-decay-sustain-release outline from the four position fields over the
 * component's current size, then fills it with the light palette colour at low alpha and strokes
 * it in a darker shade of that colour; it never takes mouse clicks.
 */
#include "ui/views/ADSRShape.h"

#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

ADSRShape::ADSRShape() { setInterceptsMouseClicks(false, false); }

juce::Path ADSRShape::outline() const
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // Attack, decay and the sustain plateau each get at most a quarter of the width, and release
    // scales whatever is left. Example: w = 200, attack 0.5, decay 1 puts the peak at 25, the
    // sustain start at 75 and the plateau end at 125.
    const float q = w / 4.0f;
    const float peakX = q * attack;
    const float sustainX = q * decay + peakX;
    // Sustain 1 puts the plateau on the top edge and 0 puts it on the bottom edge.
    const float sustainY = (1.0f - sustain) * h;
    const float plateauEnd = sustainX + q;
    juce::Path path;
    path.startNewSubPath(0.0f, h);
    path.lineTo(peakX, 0.0f);
    path.lineTo(sustainX, sustainY);
    path.lineTo(plateauEnd, sustainY);
    path.lineTo(plateauEnd + (w - plateauEnd) * release, h);
    path.closeSubPath();
    return path;
}

void ADSRShape::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const auto light = juce::Colour(Palette::light);
    const auto path = outline();
    g.setColour(light.withAlpha(static_cast<juce::uint8>(51)));
    g.fillPath(path);
    // Scales each of red, green and blue by 0.7692308 and truncates the result, keeping alpha, so
    // the stroke is darker than the fill.
    const auto dim = [](juce::uint8 c) { return static_cast<juce::uint8>(static_cast<float>(c) * 0.7692308f); };
    g.setColour(juce::Colour(dim(light.getRed()), dim(light.getGreen()), dim(light.getBlue()), light.getAlpha()));
    g.strokePath(path, juce::PathStrokeType(getLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

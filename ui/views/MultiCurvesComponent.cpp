/*
 * Animates layers of sine curves. update feeds elapsed time to advance, resized fixes the point
 * spacing, and paint strokes every curve of every layer through curvePath over a ground tinted by
 * level. curvePath reads the fields resized sets, so its paths are usable only after the first
 * resized.
 */
#include "ui/views/MultiCurvesComponent.h"

#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

MultiCurvesComponent::MultiCurvesComponent()
{
    // Each palette colour becomes one curve's colour list: the base colour for layer 0, and a copy
    // with darkened red for each further layer.
    for (const auto argb : { Palette::accent, Palette::green, Palette::orange, Palette::red })
    {
        const juce::Colour base { argb };
        const auto back = juce::Colour(static_cast<juce::uint8>(static_cast<float>(base.getRed()) * 0.7142857f), base.getGreen(),
                                       base.getBlue(), base.getAlpha());
        std::vector<juce::Colour> layers { base, back };
        layers.resize(static_cast<std::size_t>(layerCount), back);
        colours.push_back(std::move(layers));
    }
    setOpaque(false);
    setFramesPerSecond(60);
}

void MultiCurvesComponent::advance(int milliseconds) noexcept
{
    if (!paused && milliseconds > 0)
        elapsed += static_cast<float>(milliseconds);
}

void MultiCurvesComponent::resized()
{
    centreY = static_cast<float>(getHeight() / 2);
    xStep = static_cast<float>(getWidth()) / pointCount;
    // pointCount segments span 4π of phase, so two full sine periods fit across the width.
    phaseStep = 4.0f * pi / pointCount;
}

float MultiCurvesComponent::backgroundFactor() const noexcept
{
    // At level 1 this is 1 / 3.9 ≈ 0.26; it reaches 1 at level 30.
    return 1.0f / ((30.0f - level) / 10.0f + 1.0f);
}

juce::Colour MultiCurvesComponent::backgroundColour() const noexcept
{
    const juce::Colour accent { Palette::accent };
    const float k = backgroundFactor();
    auto tint = [k](juce::uint8 v) {
        const int dark = static_cast<int>(static_cast<float>(v) * 0.7142857f);
        // Each channel moves from white towards its darkened value by k, so a small k keeps the
        // ground near white.
        return static_cast<juce::uint8>(juce::jlimit(0, 255, static_cast<int>(255.0f - (255.0f - static_cast<float>(dark)) * k)));
    };
    return juce::Colour(tint(accent.getRed()), tint(accent.getGreen()), tint(accent.getBlue()), static_cast<juce::uint8>(13));
}

juce::Path MultiCurvesComponent::curvePath(int n, int c) const
{
    // The drift grows with the square root of speed and with elapsed time, shifting the wave along
    // x.
    const float t = std::sqrt(speed) / 30.0f * elapsed * 0.4f;
    // Layer 1, or every layer when allFrontAmplitude is set, swings by frontAmplitude times half
    // the height.
    const float w = (n == 1 || allFrontAmplitude) ? frontAmplitude : backAmplitude;
    const float phase = 2.0f * pi
                      * (-layerPhaseSpread * static_cast<float>(n) * 0.5f
                         - curvePhaseSpread * static_cast<float>(c) * 0.5f / static_cast<float>(curvesPerLayer));
    juce::Path path;
    path.startNewSubPath(0.0f, centreY);
    const int points = static_cast<int>(pointCount);
    for (int k = 0; k <= points; ++k)
    {
        const float y = std::sin(phase + (static_cast<float>(k) - t) * phaseStep) * centreY * w + centreY;
        path.lineTo(static_cast<float>(k) * xStep, y);
    }
    path.lineTo(static_cast<float>(getWidth()), centreY);
    return path;
}

void MultiCurvesComponent::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float line = getLineThickness();
    g.fillAll(backgroundColour());
    const juce::PathStrokeType stroke { (lineWeight + 1.0f) * line };
    // Layers and curves are drawn from last to first, so layer 0 and curve 0 end up on top; the
    // modulo keeps colour lookups in range.
    for (int n = layerCount - 1; n >= 0; --n)
        for (int c = curvesPerLayer - 1; c >= 0; --c)
        {
            const auto& layers = colours[static_cast<std::size_t>(c) % colours.size()];
            g.setColour(layers[static_cast<std::size_t>(n) % layers.size()]);
            g.strokePath(curvePath(n, c), stroke);
        }
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds(), static_cast<int>(line));
}

/*
 * Projects points of a pinhole space onto a component's area and draws a perspective floor grid
 * and the grains with it. The background keeps its grid in floorGrid and rebuilds it on the next
 * paint after resized() clears it. Each grain is stroked from its near end to the point its
 * progress has reached, with opacity taken from its near depth and width taken from its envelope.
 */
#include "ui/views/ZorvaneViews.h"

#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

juce::Point<float> projectGrainPoint(float x, float y, float z, float w, float h) noexcept
{
    if (z == 0.0f)
        return { -1.0f, -1.0f };
    // x / z from -1 to 1 maps to 0 .. w, e.g. x = 1, z = 2 gives 0.75 w; sy is flipped so that
    // positive y lies above the middle.
    const float sx = (x / z + 1.0f) * 0.5f * w;
    const float sy = (1.0f - (y / z + 1.0f) * 0.5f) * h;
    if (std::isnan(sx) || std::isnan(sy))
        return { -1.0f, -1.0f };
    return { sx, sy };
}

juce::Path ZorvaneViewBackground::buildFloorGrid(float w, float h)
{
    juce::Path grid;
    // i from -8 to 8 gives 17 lines at x = -24 .. 24 in steps of 3, on the floor at y = -4,
    // running from depth 0.1 to 14.
    for (int i = -8; i <= 8; ++i)
    {
        const float x = 3.0f * static_cast<float>(i);
        grid.startNewSubPath(projectGrainPoint(x, -4.0f, 0.1f, w, h));
        grid.lineTo(projectGrainPoint(x, -4.0f, 14.0f, w, h));
    }
    // c = 2, 4, ... 14 gives the 7 cross lines, each spanning x = -24 .. 24.
    for (int c = 2; c <= 14; c += 2)
    {
        const float z = static_cast<float>(c);
        grid.startNewSubPath(projectGrainPoint(-24.0f, -4.0f, z, w, h));
        grid.lineTo(projectGrainPoint(24.0f, -4.0f, z, w, h));
    }
    return grid;
}

void ZorvaneViewBackground::paint(juce::Graphics& g)
{
    if (floorGrid.isEmpty())
        floorGrid = buildFloorGrid(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    const juce::Colour accent { Palette::accent };
    // Scales each colour channel by about five sevenths, truncating, and keeps the alpha.
    const auto darken = [](juce::uint8 v) { return static_cast<juce::uint8>(static_cast<float>(v) * 0.71428573f); };
    g.setColour(juce::Colour(darken(accent.getRed()), darken(accent.getGreen()), darken(accent.getBlue()), accent.getAlpha()));
    g.strokePath(floorGrid, juce::PathStrokeType(0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

std::uint8_t GrainsComponent::alphaForDepth(float depth) noexcept
{
    const float z1 = depth / 10000.0f + 0.1f;
    // Depth 0 gives 255, depth 50000 gives z1 = 5.1, a = 0.5 and 128, and depth 100000 or more
    // gives 0.
    const float a = std::clamp(1.0f - (z1 - 0.1f) / 10.0f, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(a * 255.0f));
}

float GrainsComponent::envelope(const Grain& grain) noexcept
{
    const float pi = juce::MathConstants<float>::pi;
    // f is the share of life spent fading in and out. Fade 0 gives f = 0.5, a raised cosine over
    // the whole life. Fade 1 with span 2000 or more gives 1 / 22.
    const float f = 1.0f / (2.0f * (grain.fade * std::min(std::sqrt(std::max(grain.span, 0.0f) / 2000.0f), 1.0f) * 10.0f + 1.0f));
    if (grain.progress < f)
        return 1.0f + std::cos(pi + pi * grain.progress / f);
    if (grain.progress > 1.0f - f)
        return 1.0f + std::cos(pi + pi * (1.0f - grain.progress) / f);
    return 2.0f;
}

void GrainsComponent::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float line = getLineThickness();
    for (const auto& grain : grains)
    {
        // A grain whose colour the list does not hold is not drawn.
        if (grain.colourIndex < 0 || static_cast<std::size_t>(grain.colourIndex) >= grainColours.size())
            continue;
        const float x = 0.1f * grain.x;
        const float y = (grain.y - 0.5f) * 0.2f + 0.01f;
        const float z1 = grain.depth / 10000.0f + 0.1f;
        // The stroke lengthens with progress, towards the viewer when reversed.
        const float d = grain.span / 10000.0f * grain.progress;
        const float z2 = grain.reversed ? z1 - d : z1 + d;
        juce::Path stroke;
        stroke.startNewSubPath(projectGrainPoint(x, y, z1, w, h));
        stroke.lineTo(projectGrainPoint(x, y, z2, w, h));
        const float thickness = envelope(grain) * grain.thickness * 3.0f * line;
        // Skips zero, negative, NaN or infinite widths.
        if (!(thickness > 0.0f) || !std::isfinite(thickness))
            continue;
        g.setColour(grainColours[static_cast<std::size_t>(grain.colourIndex)].withAlpha(alphaForDepth(grain.depth)));
        g.strokePath(stroke, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds(), static_cast<int>(line));
}

#include "ui/views/PlimsetWing.h"

#include "ui/lookandfeel/Palette.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
// A point of an outline on the 1000 x 1000 design grid, and whether the segment that ends at
// it is straight.
struct OutlinePoint
{
    float x, y;
    bool straight = false;
};

// The wings' end points, each reached from the previous one; the outline closes with a
// straight line back to the first point.
const std::vector<OutlinePoint>& upperWing()
{
    static const std::vector<OutlinePoint> points { { 0.0f, 410.6f },   { 19.9f, 383.8f },  { 624.5f, 211.7f },
                                                    { 793.2f, 211.7f }, { 911.1f, 271.5f }, { 903.2f, 357.4f },
                                                    { 532.5f, 492.8f }, { 36.1f, 477.7f },  { 0.0f, 431.6f } };
    return points;
}

const std::vector<OutlinePoint>& lowerWing()
{
    static const std::vector<OutlinePoint> points { { 3.2f, 547.2f },         { 31.5f, 522.0f },  { 154.7f, 546.9f },
                                                    { 233.1f, 557.5f },       { 591.3f, 584.3f, true },
                                                    { 755.4f, 639.9f },       { 738.4f, 754.5f }, { 564.8f, 789.7f },
                                                    { 129.2f, 778.2f },       { 13.5f, 651.5f } };
    return points;
}

// Curved segments pass smoothly through the end points: at each point the curve runs
// parallel to the line between its neighbours, and each control point lies a third of its
// segment's length away, so that short segments next to long ones do not overshoot.
juce::Path designOutline(const std::vector<OutlinePoint>& points)
{
    const auto n = points.size();
    auto at = [&](std::size_t i) { return juce::Point<float>(points[i % n].x, points[i % n].y); };
    auto direction = [&](std::size_t i) {
        const auto d = at(i + 1) - at(i + n - 1);
        const float length = d.getDistanceFromOrigin();
        return length > 0.0f ? d / length : juce::Point<float>();
    };
    juce::Path path;
    path.startNewSubPath(at(0));
    for (std::size_t i = 1; i <= n; ++i)
    {
        const bool closing = i == n;
        if (closing || points[i].straight)
        {
            path.lineTo(at(i));
            continue;
        }
        const auto start = at(i - 1), end = at(i);
        const float third = start.getDistanceFrom(end) / 3.0f;
        path.cubicTo(start + direction(i - 1) * third, end - direction(i) * third, end);
    }
    path.closeSubPath();
    return path;
}
} // namespace

juce::Path PlimsetWing::outline(int kind, float w, float h)
{
    auto path = designOutline(kind < 2 ? upperWing() : lowerWing());
    auto fit = juce::AffineTransform::scale(w * 0.001f, h * 0.001f).translated(w * 0.015f, 0.0f);
    if (kind == 0 || kind == 2)
        fit = fit.followedBy(juce::AffineTransform(-1.0f, 0.0f, w, 0.0f, 1.0f, 0.0f));
    path.applyTransform(fit);
    return path;
}

float PlimsetWing::brightness(float phase) noexcept
{
    const float p = std::isfinite(phase) ? std::max(phase, 0.0f) : 0.0f;
    return 1.0f / (2.0f - std::cos(std::sqrt(p)));
}

juce::Colour PlimsetWing::fillColour(int kind, float phase, bool highlighted)
{
    const juce::Colour base { kind < 2 ? (highlighted ? Palette::green : Palette::accent) : Palette::white };
    const float b = brightness(phase);
    auto scaled = [b](juce::uint8 v) { return static_cast<juce::uint8>(static_cast<float>(v) * b); };
    return juce::Colour(scaled(base.getRed()), scaled(base.getGreen()), scaled(base.getBlue()), base.getAlpha());
}

void PlimsetWing::paint(juce::Graphics& g)
{
    g.setColour(fillColour(kind, phase, highlighted));
    g.fillPath(outline(kind, static_cast<float>(getWidth()), static_cast<float>(getHeight())));
}

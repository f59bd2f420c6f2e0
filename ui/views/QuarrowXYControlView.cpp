/*
 * Extends the plain XY pad with a hold-to-engage gesture and extra drawing. A press opens an undo
 * step, sets x and y from the pointer and writes 1 to the engage parameter; the matching release
 * writes 0 and moves the position to (0, 0) without writing it. paint layers a pulsing background,
 * a centred square, the time read-out, a curve preview while engage is exactly 1, and the emblem
 * clipped to a pie sector of progress. The emblem path is cached: resized clears it, and the next
 * paint rebuilds and scales it.
 */
#include "ui/views/QuarrowXYControlView.h"
#include "engine/processor/UndoSteps.h"

#include "ui/framework/HostParameterWrite.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

QuarrowXYControlView::QuarrowXYControlView()
    : upperLabel(std::make_unique<juce::Label>()), lowerLabel(std::make_unique<juce::Label>())
{
    showHandle = false;
    for (auto* label : { upperLabel.get(), lowerLabel.get() })
    {
        // The labels lie on the pad: presses on them are presses on the pad.
        label->setInterceptsMouseClicks(false, false);
        label->setBorderSize({});
        label->setJustificationType(juce::Justification::centredLeft);
        label->setColour(juce::Label::textColourId, juce::Colour(Palette::white));
        addAndMakeVisible(*label);
    }
}

QuarrowXYControlView::~QuarrowXYControlView() = default;

float QuarrowXYControlView::engageValue() const
{
    return engageParameter != nullptr ? plainValueOf(*engageParameter) : 0.0f;
}

juce::String QuarrowXYControlView::readoutText() const
{
    if (engageValue() == 0.0f)
        return {};
    // y maps linearly onto 50 .. 2000 ms and the cast truncates: y = 0.5 gives 0.5 * 1950 + 50 =
    // 1025 ms.
    return juce::String(static_cast<int>(positionY * 1950.0f + 50.0f)) + "ms";
}

float QuarrowXYControlView::curveExponent(float x) noexcept
{
    // e spans -4 .. 4; the two branches meet at e = 0 with 1. For example x = 0.75 gives e = 2 and
    // 1 / 1.6 = 0.625, and x = 0 gives 1 + 4 = 5.
    const float e = (2.0f * x - 1.0f) * 4.0f;
    return e > 0.0f ? 1.0f / (0.3f * e + 1.0f) : 1.0f - e;
}

juce::Path QuarrowXYControlView::makeEmblem()
{
    // A spiral band of one turn around (52, 52): its inner edge runs counter-clockwise from
    // (49.8, 20.27) outward to radius 40 at the top, its outer edge 6 units further out
    // back clockwise; 24 cubic segments per edge, each matching the spiral's tangent.
    constexpr float cx = 52.0f, cy = 52.0f, width = 6.0f;
    constexpr int segments = 24;
    const float startX = 49.8f - cx, startY = 20.27f - cy;
    // About 31.8 units from the centre, so the radius grows by about 8.2 over the turn.
    const float startRadius = std::hypot(startX, startY);
    const float startAngle = std::atan2(startY, startX);
    const float turn = juce::MathConstants<float>::twoPi;
    const auto radius = [&](float phi, bool outer) {
        return startRadius + (40.0f - startRadius) * phi / turn + (outer ? width : 0.0f);
    };
    const auto point = [&](float phi, bool outer) {
        const float r = radius(phi, outer), a = startAngle - phi;
        return juce::Point<float>(cx + r * std::cos(a), cy + r * std::sin(a));
    };
    // r = startRadius + dr * phi and the angle falls by phi, so differentiating r * cos and r *
    // sin gives these terms.
    const auto tangent = [&](float phi, bool outer) {  // d point / d phi
        const float dr = (40.0f - startRadius) / turn, r = radius(phi, outer), a = startAngle - phi;
        return juce::Point<float>(dr * std::cos(a) + r * std::sin(a), dr * std::sin(a) - r * std::cos(a));
    };
    const auto edge = [&](juce::Path& path, float from, float to, bool outer) {
        const float step = (to - from) / static_cast<float>(segments);
        for (int i = 0; i < segments; ++i)
        {
            const float a = from + step * static_cast<float>(i), b = a + step;
            // Hermite-to-Bezier conversion: control points a third of a step along the tangent.
            // With a negative step on the way back, they still point along the travel.
            const auto c1 = point(a, outer) + tangent(a, outer) * (step / 3.0f);
            const auto c2 = point(b, outer) - tangent(b, outer) * (step / 3.0f);
            path.cubicTo(c1, c2, point(b, outer));
        }
    };
    juce::Path path;
    path.startNewSubPath(point(0.0f, false));
    edge(path, 0.0f, turn, false);
    // Joins the inner edge's end to the outer edge at the same angle, 6 units out; closeSubPath
    // later makes the same join at the start.
    path.lineTo(point(turn, true));
    edge(path, turn, 0.0f, true);
    path.closeSubPath();
    return path;
}

void QuarrowXYControlView::mouseDown(const juce::MouseEvent& e)
{
    // When the gesture refuses the press, no undo step opens and no value is written.
    if (!gesture.begin(e))
        return;
    // Opened before the position and engage writes that follow.
    if (state != nullptr)
        UndoSteps::beginNew(*state);
    dragging = true;
    setFromMouse(e);
    if (engageParameter != nullptr)
        writePlainValue(*engageParameter, 1.0f);
}

void QuarrowXYControlView::mouseUp(const juce::MouseEvent&)
{
    // The drag flag is cleared and the gesture ended on every release; the reset below needs both
    // to succeed.
    const bool wasDragging = std::exchange(dragging, false);
    if (!gesture.end() || !wasDragging)
        return;
    if (engageParameter != nullptr)
        writePlainValue(*engageParameter, 0.0f);
    positionX = 0.0f;
    positionY = 0.0f;
    repaint();
}

void QuarrowXYControlView::repaintIfDirty()
{
    if (!dirty && !animating)
        return;
    repaint();
    // Counts every repaint, dirty or animated; paint derives the pulse phase from it.
    ++frameCount;
    dirty = false;
}

void QuarrowXYControlView::resized()
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Dropped so the next paint rebuilds it at the new size.
    emblemPath.clear();
    // Example: for 300 x 200, labels are 20 high and 96 wide. The upper label sits at y = 155, and
    // the lower at y = 175, 4.5 above the bottom.
    labelHeight = h * 0.1f;
    labelWidth = w * 0.16f;
    labelMargin = w * 0.015f;
    upperLabel->setBounds(0, static_cast<int>(h - 2.0f * labelHeight - labelMargin), static_cast<int>(2.0f * labelWidth),
                          static_cast<int>(labelHeight));
    lowerLabel->setBounds(0, static_cast<int>(h - labelHeight - labelMargin), static_cast<int>(2.0f * labelWidth),
                          static_cast<int>(labelHeight));
    const auto font = [](float height) {
        // The clamp keeps the font height valid while the component still has zero size.
        return fontFromTypeface(getCustomFontBase().getTypefacePtr()).withHeight(std::clamp(height, 0.1f, 10000.0f));
    };
    upperLabel->setFont(font(0.7f * labelHeight));
    lowerLabel->setFont(font(0.8f * labelHeight));
}

void QuarrowXYControlView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    XYControlView::paint(g);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float line = getLineThickness();
    const auto white = juce::Colour(Palette::white);
    const float engage = engageValue();

    if (animating)
    {
        // Alpha swings between 0.2 and 0.6, one cycle about every 15.7 frames.
        g.setColour(white.withAlpha((std::cos(0.4f * static_cast<float>(frameCount)) + 1.0f) * 0.2f + 0.2f));
        g.fillAll();
    }

    // Engaging enlarges the square: for h = 360 the side grows from 100 to about 105.9; corners
    // are rounded by a tenth of the side.
    const float side = h / (engage != 0.0f ? 3.4f : 3.6f);
    g.setColour(inactive ? white.withAlpha(static_cast<juce::uint8>(0x66)) : white);
    g.fillRoundedRectangle((w - side) * 0.5f, (h - side) * 0.5f, side, side, 0.1f * side);

    upperLabel->setText(readoutText(), juce::dontSendNotification);

    // Only an engage value of exactly 1 shows the preview, while any non-zero value already
    // enlarges the square.
    if (engage == 1.0f)
    {
        const float left = labelMargin, right = labelMargin + labelWidth;
        const float bottom = h - labelMargin, top = h - labelHeight - labelMargin;
        juce::Path preview;
        // The box is traced first and ends at its lower left. The curve's first point, the upper
        // left, then retraces the left side.
        preview.startNewSubPath(left, bottom);
        preview.lineTo(right, bottom);
        preview.lineTo(right, top);
        preview.lineTo(left, top);
        preview.lineTo(left, bottom);
        const float k = curveExponent(positionX);
        for (int m = 0; m <= 40; ++m)
        {
            const float t = static_cast<float>(m) / 40.0f;
            // y = top + labelHeight * t^k runs from the box's upper left to its lower right. k = 1
            // is the diagonal, and k below 1 drops early.
            preview.lineTo(t * labelWidth + labelMargin, h - labelHeight + labelHeight * std::pow(t, k) - labelMargin);
        }
        g.setColour(white);
        g.strokePath(preview, juce::PathStrokeType(1.5f * line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Undoes the clip reduction below when paint returns.
    juce::Graphics::ScopedSaveState saved { g };
    juce::Path sector;
    // Angles start at twelve o'clock; the default progress of -1 sweeps a full turn, so the whole
    // emblem shows.
    sector.addPieSegment(0.0f, 0.0f, w, h, 0.0f, progress * juce::MathConstants<float>::twoPi, 0.0f);
    g.reduceClipRegion(sector);
    if (emblemPath.isEmpty())
    {
        emblemPath = makeEmblem();
        // The 100-unit grid is scaled to the height and centred across the width: 300 x 200 gives
        // scale 2, shifted right by 50.
        emblemPath.applyTransform(juce::AffineTransform::scale(h / 100.0f).translated((w - h) * 0.5f, 0.0f));
    }
    // 102 of 255 alpha, the same dimming as the square's 0x66.
    g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(102)) : colour);
    g.fillPath(emblemPath);
}

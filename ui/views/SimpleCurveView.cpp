/*
 * Draws a bend parameter as its transfer curve and lets the mouse edit it. paint strokes the curve
 * of the parameter's current value, a fainter curve of displayValue when the two differ, a dot for
 * each reported position and a frame. It only reads the snapshot fields, which the owner fills. A
 * press opens an undo step and stores the start point and value; a drag writes that value plus the
 * diagonal movement; a double click writes defaultValue.
 */
#include "ui/views/SimpleCurveView.h"
#include "engine/processor/UndoSteps.h"

#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
float limitedAmount(float a) noexcept
{
    // NaN gives 0, a straight line. Other values are held to ±largestAmount.
    if (std::isnan(a))
        return 0.0f;
    return std::clamp(a, -SimpleCurveView::largestAmount, SimpleCurveView::largestAmount);
}

using Palette::alphaByte;
} // namespace

float SimpleCurveView::curve(float h, float amount) noexcept
{
    const float a = limitedAmount(amount);
    // |h| makes the curve odd. For example, a = 0.5 at h = 0.5 gives 0.25 / 1 = 0.25, and
    // inverse(0.25, 0.5) gives 0.375 / 0.75 = 0.5 back.
    return h * (1.0f - a) / (1.0f + a - 2.0f * a * std::abs(h));
}

float SimpleCurveView::inverse(float y, float amount) noexcept
{
    const float a = limitedAmount(amount);
    return y * (1.0f + a) / (1.0f - a + 2.0f * a * std::abs(y));
}

float SimpleCurveView::currentValue() const
{
    return parameter != nullptr ? plainValueOf(*parameter) : 0.0f;
}

juce::Path SimpleCurveView::curvePath(juce::Rectangle<float> bounds, float amount) const
{
    const float x0 = bounds.getX(), y0 = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // In bipolar mode t is mapped to -1..1 and the curve fills the height at half scale, so u = -1
    // lands on the bottom and u = 1 on the top.
    const float s = bipolar ? 0.5f : 1.0f;
    juce::Path path;
    path.startNewSubPath(x0, h);
    // Only t from 0 to 0.99 is sampled; the final lineTo adds the top right, where both forms end
    // because curve(1) = 1.
    for (int i = 0; i < 100; ++i)
    {
        const float t = static_cast<float>(i) / 100.0f;
        const float u = bipolar ? 2.0f * t - 1.0f : t;
        path.lineTo(w * t + x0, (1.0f - curve(u, amount)) * s * h + y0);
    }
    path.lineTo(x0 + w, y0);
    return path;
}

void SimpleCurveView::drawCurve(juce::Graphics& g, float amount, float alpha, bool emphasise) const
{
    const float line = getLineThickness();
    g.setColour(colour.withAlpha(inactive ? static_cast<juce::uint8>(26) : alphaByte(alpha)));
    // The thicker stroke appears only for the emphasised curve while the mouse is over the view.
    const float thickness = emphasise && hovered ? line * 2.2f : line * 1.8f;
    g.strokePath(curvePath(getLocalBounds().toFloat(), amount),
                 juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SimpleCurveView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float line = getLineThickness();
    const float value = currentValue();

    drawCurve(g, value, 0.5f, true);
    // The faint curve is left out only when it equals the current value exactly.
    if (displayValueSource != nullptr && !(displayValue == value))
        drawCurve(g, displayValue, 0.2f, false);

    if (pointSource != nullptr)
    {
        g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(102)) : colour);
        const float d = 5.0f * line;
        const std::size_t n = std::min(pointCount, pointSnapshots.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            const float v = pointSnapshots[i];
            // The negated test also skips NaN.
            if (!(v >= -1.0f && v <= 1.0f))
                continue;
            // A value equal to an earlier one is skipped, so repeated positions draw one dot.
            if (std::find(pointSnapshots.begin(), pointSnapshots.begin() + static_cast<std::ptrdiff_t>(i), v)
                != pointSnapshots.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
            // x is found by inverting the curve, which puts the dot on the drawn line. For
            // example, v = 0.25 with value 0.5 gives x = 0.5, drawn at half the width and three
            // quarters of the height down.
            float x = inverse(v, value), y = v;
            if (bipolar)
            {
                x = x * 0.5f + 0.5f;
                y = y * 0.5f + 0.5f;
            }
            g.fillEllipse(w * x - 0.5f * d, (1.0f - y) * h - 0.5f * d, d, d);
        }
    }

    g.setColour(juce::Colours::white.withAlpha(inactive ? static_cast<juce::uint8>(102) : static_cast<juce::uint8>(255)));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), 0.5f * line);
}

void SimpleCurveView::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    dirty = true;
}

void SimpleCurveView::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    dirty = true;
}

void SimpleCurveView::mouseDown(const juce::MouseEvent& e)
{
    // When the gesture does not begin, no undo step is opened and no start is stored, so later
    // drags are ignored as well.
    if (!gesture.begin(e))
        return;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    dragStart = e.getEventRelativeTo(this).getPosition();
    valueAtDragStart = currentValue();
}

void SimpleCurveView::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesture.continues(e) || parameter == nullptr)
        return;
    const auto p = e.getEventRelativeTo(this).getPosition();
    // The movement is projected onto the down-right diagonal. In a 200×200 view, moving 100 right
    // and 100 down gives d ≈ 141.4, the half diagonal, so the value rises by 1.
    const float d = 0.7071f * static_cast<float>(p.x + p.y) - 0.7071f * static_cast<float>(dragStart.x + dragStart.y);
    const float halfDiagonal = 0.5f * std::sqrt(static_cast<float>(getWidth() * getWidth() + getHeight() * getHeight()));
    // A view of zero size writes nothing.
    if (halfDiagonal > 0.0f)
        writePlainValue(*parameter, d / halfDiagonal + valueAtDragStart);
}

void SimpleCurveView::mouseUp(const juce::MouseEvent&) { gesture.end(); }

void SimpleCurveView::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Only a left-button double click on a bound view restores the default.
    if (LeftButtonGesture::isLeftButtonPress(e) && parameter != nullptr)
        writePlainValue(*parameter, defaultValue);
}

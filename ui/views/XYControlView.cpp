/*
 * Runs the XY pad. It maps the pointer to two 0..1 positions, writes them as plain parameter
 * values through each range, and draws fills and a handle from those positions. Positions come
 * back through parameterChanged, which scales plain values into 0..1, or through
 * updatePositionsFromParameters. Changes that only affect the look set dirty, and repaintIfDirty
 * turns them into at most one repaint per tick, while pointer moves repaint directly. A drag runs
 * mouseDown, mouseDrag, mouseUp, and the release writes the rest position unless hold is on.
 */
#include "ui/views/XYControlView.h"
#include "engine/processor/UndoSteps.h"

#include "ui/framework/HostParameterWrite.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>
#include <utility>

XYControlView::XYControlView() = default;
XYControlView::~XYControlView() = default;

void XYControlView::repaintIfDirty()
{
    if (!dirty)
        return;
    repaint();
    // Cleared after the repaint, so a change flagged later is picked up on the next tick.
    dirty = false;
}

void XYControlView::setParameterValue(float normalised, juce::RangedAudioParameter* parameter, const ParameterRange* range)
{
    if (parameter == nullptr || range == nullptr)
        return;
    // Normalised 0.25 over a range of 20 .. 100 writes 40.
    writePlainValue(*parameter, range->minimum + normalised * (range->maximum - range->minimum));
}

void XYControlView::valueToPosition(float value, float& position, const ParameterRange* range) const
{
    // A flat range would divide by zero, so the position is left as it is. A value that gives a
    // non-finite ratio is skipped below for the same reason.
    if (range == nullptr || !(range->maximum != range->minimum))
        return;
    // Value 120 on 20 .. 100 gives 1.25 and is held at 1.
    const float p = (value - range->minimum) / (range->maximum - range->minimum);
    if (std::isfinite(p))
        position = std::clamp(p, 0.0f, 1.0f);
}

void XYControlView::setFromMouse(const juce::MouseEvent& e)
{
    // Only a drag this pad started moves the handle; the size check guards the divisions.
    if (!dragging || getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto p = e.getEventRelativeTo(this).getPosition();
    positionX = std::clamp(static_cast<float>(p.x) / static_cast<float>(getWidth()), 0.0f, 1.0f);
    // Screen y grows downwards, so it is flipped: the top edge gives 1.
    positionY = std::clamp(1.0f - static_cast<float>(p.y) / static_cast<float>(getHeight()), 0.0f, 1.0f);
    setParameterValue(positionX, parameterObjectX, rangeX);
    setParameterValue(positionY, parameterObjectY, rangeY);
    repaint();
}

void XYControlView::setHold(bool flag)
{
    hold = flag;
    // Only the position and the dirty flag change here; the repaint waits for repaintIfDirty.
    if (!hold)
    {
        positionX = restX;
        positionY = restY;
        dirty = true;
    }
}

void XYControlView::writeRestPosition()
{
    positionX = restX;
    positionY = restY;
    setParameterValue(positionX, parameterObjectX, rangeX);
    setParameterValue(positionY, parameterObjectY, rangeY);
    repaint();
}

void XYControlView::updatePositionsFromParameters()
{
    // getValue is the host's normalised 0..1 value and is used directly as the position, without
    // going through the ranges.
    if (parameterObjectX != nullptr)
        positionX = parameterObjectX->getValue();
    if (parameterObjectY != nullptr)
        positionY = parameterObjectY->getValue();
}

void XYControlView::parameterChanged(const juce::String& parameterId, float value)
{
    // An id that matches neither range is ignored, and X is checked first if both match.
    if (rangeX != nullptr && parameterId == juce::StringRef(rangeX->parameterId.c_str()))
        valueToPosition(value, positionX, rangeX);
    else if (rangeY != nullptr && parameterId == juce::StringRef(rangeY->parameterId.c_str()))
        valueToPosition(value, positionY, rangeY);
}

void XYControlView::mouseEnter(const juce::MouseEvent&)
{
    // Only the handle size depends on hover, so the repaint waits for the next tick.
    hovered = true;
    dirty = true;
}

void XYControlView::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    dirty = true;
}

void XYControlView::mouseDown(const juce::MouseEvent& e)
{
    if (!gesture.begin(e))
        return;  // a right press is the container's (the control editor)
    if (state != nullptr)
        UndoSteps::beginNew(*state);
    // Set before setFromMouse, which ignores events while dragging is false.
    dragging = true;
    setFromMouse(e);
}

void XYControlView::mouseDrag(const juce::MouseEvent& e)
{
    if (gesture.continues(e))
        setFromMouse(e);
}

void XYControlView::mouseUp(const juce::MouseEvent&)
{
    // Only the release of a drag this pad started returns the handle.
    const bool wasDragging = std::exchange(dragging, false);
    // gesture.end() is evaluated first, so the gesture is closed on every release, and dragging
    // was already cleared above.
    if (!gesture.end() || hold || !wasDragging)
        return;
    writeRestPosition();
}

void XYControlView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float t = getLineThickness();

    // With contentOnlyWhileDragging set, an idle pad shows only its frame.
    if (!contentOnlyWhileDragging || dragging)
    {
        if (showFills)
        {
            // The accent fill grows with x and the white fill with y, each up to 70 % opacity: at
            // x 0.5 the accent alpha is 0.35.
            g.setColour(colour.withAlpha(std::clamp(0.7f * positionX, 0.0f, 1.0f)));
            g.fillAll();
            g.setColour(juce::Colours::white.withAlpha(std::clamp(0.7f * positionY, 0.0f, 1.0f)));
            g.fillAll();
        }
        if (showHandle)
        {
            const float d = t * (hovered ? 14.0f : 12.0f);
            const float r = 0.5f * d;
            // The centre is held r inside each edge. The max keeps the upper bound from falling
            // below r when the pad is narrower than the handle.
            const float cx = std::clamp(w * positionX, r, std::max(r, w - r));
            const float cy = std::clamp((1.0f - positionY) * h, r, std::max(r, h - r));
            if (!showFills)
            {
                g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(76)));
                g.fillRect(juce::Rectangle<float>(cx - 0.5f * t, 0.0f, t, h));
                g.fillRect(juce::Rectangle<float>(0.0f, cy - 0.5f * t, w, t));
            }
            g.setColour(juce::Colours::white);
            g.fillEllipse(cx - r, cy - r, d, d);
            // The inner disc is 90 % of the outer one, which leaves a white ring of 5 % of d on
            // each side.
            const float inner = 0.9f * d;
            g.setColour(colour);
            g.fillEllipse(cx - 0.5f * inner, cy - 0.5f * inner, inner, inner);
        }
    }
    g.setColour(juce::Colours::white);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), 0.5f * t);
}

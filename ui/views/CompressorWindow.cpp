/*
 * Paints a compressor's transfer curve from the snapshot array over a dashed unity diagonal, and
 * turns left-button drags into writes to two parameters. Painting reads only snapshots, never the
 * parameters. mouseDown opens an undo step and records the press position and both parameters'
 * normalised values. mouseDrag adds offsets measured along and across the diagonal to those start
 * values, so movements never accumulate. mouseUp ends the gesture.
 */
#include "ui/views/CompressorWindow.h"
#include "engine/processor/UndoSteps.h"

#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

float CompressorWindow::levelBarProportion(float value) noexcept
{
    // Value 100 gives s = 0 and a full bar, and value 60 gives s = 0.75 and a bar a quarter wide.
    // From about 46.7 down, s clamps to 1 and nothing is drawn.
    const double s = std::clamp((1.0 - (static_cast<double>(value) - 20.0) / 80.0) * 1.5, 0.0, 1.0);
    const double u = 1.0 - s;
    return u > 0.01 ? static_cast<float>(u) : 0.0f;
}

juce::Path CompressorWindow::transferCurve(float w, float h) const
{
    // e is the threshold as a fraction of the 60 dB span, so -30 dB gives 0.5. The knee runs from
    // e - f to e + f, with f being the knee width over 60.
    const float e = (snapshots[threshold] + 60.0f) / 60.0f;
    const float f = snapshots[kneeWidth] / 60.0f;
    const float s = snapshots[slope];
    const float b = h * snapshots[outputOffset] / 60.0f;
    juce::Path curve;
    curve.startNewSubPath(0.0f, h - b);
    // Below the knee the curve follows the diagonal, raised by the output offset b.
    curve.lineTo(w * (e - f), h * (1.0f - (e - f)) - b);
    curve.quadraticTo(w * e, h * (1.0f - e) - b, w * (e + f), h * ((1.0f - e) - f * s) - b);
    // Above the knee the rise is scaled by slope. Slope 1 ends at the top-right corner (less b),
    // and slope 0 stays level at the threshold height.
    curve.lineTo(w, h * ((1.0f - e) - (1.0f - e) * s) - b);
    return curve;
}

void CompressorWindow::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float line = getLineThickness();

    juce::Path diagonal;
    diagonal.startNewSubPath(0.0f, h);
    diagonal.lineTo(w, 0.0f);
    juce::Path dashed;
    const float dashes[] = { 5.0f * line, 5.0f * line };
    juce::PathStrokeType(getHalfLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke(dashed, diagonal, dashes, 2);
    g.setColour(juce::Colours::white);
    g.fillPath(dashed);

    // Snapshots that are not numbers draw no curve.
    const bool drawable = std::all_of(snapshots.begin(), snapshots.end(), [](float v) { return std::isfinite(v); });
    auto curve = transferCurve(w, h);
    if (drawable)
    {
        g.setColour(colour);
        g.strokePath(curve, juce::PathStrokeType(line, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds().toFloat(), getHalfLineThickness());
    if (!drawable)
        return;

    // Closing the curve down to the bottom edge turns it into a clip region, so the level bar
    // shows only under the curve.
    curve.lineTo(w, h);
    curve.lineTo(0.0f, h);
    curve.closeSubPath();
    g.reduceClipRegion(curve);
    if (const float u = levelBarProportion(snapshots[level]); u > 0.0f)
    {
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x33)));
        g.fillRect(0.0f, 0.0f, w * u, h);
    }
}

void CompressorWindow::mouseDown(const juce::MouseEvent& e)
{
    // Cleared first so that a refused gesture or a missing parameter leaves mouseDrag doing
    // nothing.
    dragging = false;
    if (!gesture.begin(e))
        return;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    dragStart = e.getPosition();
    // Without both parameters there is nothing to drag.
    if (firstParameter == nullptr || secondParameter == nullptr)
        return;
    auto normalised = [](const juce::RangedAudioParameter& p) {
        // Snapping the current value to the range before normalising keeps each start value a
        // legal point of the 0..1 range.
        return p.convertTo0to1(p.getNormalisableRange().snapToLegalValue(plainValueOf(p)));
    };
    normalisedAtDragStart = { normalised(*firstParameter), normalised(*secondParameter) };
    dragging = true;
}

void CompressorWindow::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesture.continues(e) || !dragging || firstParameter == nullptr || secondParameter == nullptr)
        return;
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float diagonal = std::sqrt(w * w + h * h);
    if (!(diagonal > 0.0f))
        return;
    const auto p = e.getPosition();
    // Both offsets are projections onto the diagonal's two 45-degree directions. along is scaled
    // by the whole diagonal and across by half of it. Example: in a 100 x 100 window a drag 50
    // pixels right gives along 0.25 and across 0.5.
    const float along = 0.7071f * static_cast<float>((p.x - p.y) - (dragStart.x - dragStart.y)) / diagonal;
    const float across = 0.7071f * static_cast<float>((p.x + p.y) - (dragStart.x + dragStart.y)) / (0.5f * diagonal);
    auto write = [](juce::RangedAudioParameter& parameter, float normalised) {
        // Clamping before conversion keeps every write inside the parameter's range, however far
        // the drag goes.
        writePlainValue(parameter, parameter.convertFrom0to1(std::clamp(normalised, 0.0f, 1.0f)));
    };
    write(*firstParameter, normalisedAtDragStart[0] + along);
    write(*secondParameter, normalisedAtDragStart[1] + across);
}

void CompressorWindow::mouseUp(const juce::MouseEvent&)
{
    // Runs for every release, so any drag in progress stops even if the gesture did not end.
    gesture.end();
    dragging = false;
}

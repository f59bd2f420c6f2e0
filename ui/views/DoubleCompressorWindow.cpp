/*
 * Draws a two-threshold transfer curve over a 60 dB square from the fields ending in Shown: an
 * upper threshold with its slope and, when belowShown is set, a lower threshold with its own
 * slope. The area under the curve is clipped for a level fill. mouseDown opens an undo step and
 * records the click height and each threshold's start proportion in dragList. mouseDrag passes
 * these, together with the current height, to dragThresholds. mouseUp clears dragList once the
 * gesture ends.
 */
#include "ui/views/DoubleCompressorWindow.h"
#include "engine/processor/UndoSteps.h"

#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>

namespace
{
// Maps -60 dB to 0, -30 dB to 0.5 and 0 dB to 1.
float proportion(float db) noexcept { return (db + 60.0f) / 60.0f; }
} // namespace

float DoubleCompressorWindow::levelFillProportion(float levelDb) noexcept
{
    // Levels under 1% of the span, about -59.4 dB, draw no fill.
    const float p = std::clamp(proportion(levelDb), 0.0f, 1.0f);
    return p > 0.01f ? p : 0.0f;
}

juce::Path DoubleCompressorWindow::transferCurve(float W, float H) const
{
    const float pA = proportion(aboveThresholdShown);
    const float k = kneeShown / 60.0f;
    const float sA = aboveSlopeShown;
    // Without the lower threshold, pB = 0 and sB = 1, so the curve starts at the bottom-left
    // corner on the diagonal.
    const float pB = belowShown ? proportion(belowThresholdShown) : 0.0f;
    const float sB = belowShown ? belowSlopeShown : 1.0f;

    juce::Path curve;
    // Below the lower threshold the curve rises with slope sB and meets the diagonal at pB.
    // Example: pB = 0.5 and sB = 0.5 start it at 0.75 H.
    curve.startNewSubPath(0.0f, H * (1.0f - pB * (1.0f - sB)));
    curve.lineTo((pB - k) * W, (1.0f - pB + k * sB) * H);
    const juce::Point<float> e1 { (pB + k) * W, (1.0f - pB - k) * H };
    const juce::Point<float> s2 { (pA - k) * W, (1.0f - pA + k) * H };
    // m is the midpoint between the lower knee's end and the upper knee's start. The min and max
    // stop each knee at m when the thresholds are closer than two knee widths.
    const auto m = (e1 + s2) * 0.5f;
    curve.quadraticTo(pB * W, (1.0f - pB) * H, std::min(e1.x, m.x), std::max(e1.y, m.y));
    curve.lineTo(std::max(s2.x, m.x), std::min(s2.y, m.y));
    curve.quadraticTo(pA * W, (1.0f - pA) * H, (pA + k) * W, (1.0f - pA - k * sA) * H);
    // Above the upper threshold the rise scales by sA, so sA = 1 ends at the top-right corner.
    curve.lineTo(W, (1.0f - pA) * (1.0f - sA) * H);
    return curve;
}

void DoubleCompressorWindow::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float t = getLineThickness();
    // While inactive, the diagonal and the frame are white at alpha 0.4 and the curve is at half
    // alpha.
    const auto white = juce::Colours::white.withAlpha(inactive ? 0.4f : 1.0f);

    juce::Path diagonal;
    diagonal.startNewSubPath(0.0f, H);
    diagonal.lineTo(W, 0.0f);
    juce::Path dashed;
    const float dashes[] = { 5.0f * t, 5.0f * t };
    juce::PathStrokeType(0.5f * t).createDashedStroke(dashed, diagonal, dashes, 2);
    g.setColour(white);
    g.fillPath(dashed);

    auto curve = transferCurve(W, H);
    g.setColour(colour.withMultipliedAlpha(inactive ? 0.5f : 1.0f));
    g.strokePath(curve, juce::PathStrokeType(t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    curve.lineTo(W, H);
    curve.lineTo(0.0f, H);
    curve.closeSubPath();

    const juce::Rectangle<float> outline { 0.0f, 0.0f, W, H };
    g.setColour(white);
    g.drawRect(outline, getHalfLineThickness());

    // The saved state drops the clip after paint. The frame is drawn once before the clip and
    // again inside it, so the fill cannot cover the frame.
    const juce::Graphics::ScopedSaveState saved { g };
    g.reduceClipRegion(curve);
    const float p = levelFillProportion(levelShown);
    // The fill is drawn only when showLevel is set and true and the proportion is above zero.
    if (showLevel != nullptr && showLevel->load(std::memory_order_relaxed) && p > 0.0f)
    {
        g.setColour(colour.withAlpha(0.2f));
        g.fillRect(0.0f, 0.0f, p * W, H);
    }
    g.setColour(white);
    g.drawRect(outline, getHalfLineThickness());
}

void DoubleCompressorWindow::mouseDown(const juce::MouseEvent& e)
{
    // A zero height is refused because the click height is divided by it.
    if (!gesture.begin(e) || getHeight() <= 0)
        return;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    // The click height is 0 at the bottom edge and 1 at the top.
    clickProportion = 1.0f - e.position.y / static_cast<float>(getHeight());
    auto start = [this](const juce::RangedAudioParameter* p) {
        // Example: dbRange 60 and a threshold at -30 dB give 0.5. A null parameter starts at 0.
        return p == nullptr ? 0.0f : std::clamp((plainValueOf(*p) + dbRange) / dbRange, 0.0f, 1.0f);
    };
    // dragList pairs each threshold parameter, which may be null, with its start proportion.
    dragList = { { aboveThreshold, start(aboveThreshold) }, { belowThreshold, start(belowThreshold) } };
}

void DoubleCompressorWindow::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesture.continues(e) || getHeight() <= 0)
        return;
    dragThresholds(dragList, clickProportion, 1.0f - e.position.y / static_cast<float>(getHeight()), dbRange,
                   aboveThreshold, belowThreshold);
}

void DoubleCompressorWindow::mouseUp(const juce::MouseEvent&)
{
    // dragList is cleared only when the gesture reports its end.
    if (gesture.end())
        dragList.clear();
}

/*
 * Draws one or two meter bars, each a faint background area plus a filled rectangle sized from the
 * published value for that bar.
 */
#include "ui/views/PeakMeterView.h"

#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

float PeakMeterView::fractionFor(float value) const noexcept
{
    if (dbScale)
        return std::clamp(1.5f * (1.0f - (value - 20.0f) / 80.0f), 0.0f, 1.0f);
    // Without dbScale the value is a plain fraction, limited to 0..1, or to -1..1 when bipolar.
    return std::clamp(value, bipolar ? -1.0f : 0.0f, 1.0f);
}

juce::Rectangle<float> PeakMeterView::barArea(int i, int n, float W, float H) const noexcept
{
    // A narrow vertical meter uses 60 % of the width, floored and centred by a whole-pixel offset;
    // bars are separated by two line thicknesses.
    const float b = narrow && !horizontal ? std::floor(W * 0.6f) : W;
    const float g = 2.0f * getLineThickness();
    const float w = (b - static_cast<float>(n - 1) * g) / static_cast<float>(n);
    const float x = (w + g) * static_cast<float>(i) + static_cast<float>((static_cast<int>(W) - static_cast<int>(b)) / 2);
    return { x, 0.0f, w, H };
}

juce::Rectangle<float> PeakMeterView::barRectangle(int i, int n, float value, float W, float H) const noexcept
{
    const auto area = barArea(i, n, W, H);
    const float x = area.getX(), w = area.getWidth();
    const float v = fractionFor(value);
    if (horizontal)
        return { x, 0.0f, w * v, H };
    if (bipolar)
    {
        const float half = H * 0.5f;
        // Bipolar bars grow up from mid-height for positive fractions and down from it for
        // negative ones.
        return { x, v > 0.0f ? half - half * v : half, w, half * std::abs(v) };
    }
    if (fromBottom)
        return { x, v * H, w, (1.0f - v) * H };
    return { x, 0.0f, w, v * H };
}

float PeakMeterView::shownValue(int i) const noexcept
{
    return loadShared(values + std::clamp(i, 0, valueCount - 1));
}

void PeakMeterView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const int n = stereo ? 2 : 1;
    for (int i = 0; i < n; ++i)
    {
        if (pulse)
            g.setColour(juce::Colours::white.withAlpha(
                (std::cos(static_cast<float>(pulseCounter) * 0.016f) + 1.0f) * 0.2f + 0.2f));
        else
            g.setColour(colour.withAlpha(0.15f));
        g.fillRect(barArea(i, n, W, H));
        if (values == nullptr || valueCount <= 0)
            continue;
        g.setColour(colour.withAlpha(inactive ? 0.4f : 1.0f));
        g.fillRect(barRectangle(i, n, shownValue(i), W, H));
    }
}

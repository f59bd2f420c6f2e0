/*
 * Draws count lamps as circles down the view, each with an alpha taken from its level.
 */
#include "ui/views/LEDView.h"

#include <algorithm>
#include <cmath>

void LEDView::setLampCount(int n)
{
    count = std::max(0, n);
    levels.assign(static_cast<std::size_t>(count), 0.0f);
}

juce::Rectangle<float> LEDView::lampBounds(int i) const
{
    if (count < 1)
        return {};
    const float w = static_cast<float>(getWidth());
    const float slot = static_cast<float>(getHeight()) / static_cast<float>(count);
    // The lamp diameter is the smaller of 60 % of the width and the slot height.
    const float d = std::min(0.6f * w, slot);
    return { (w - d) * 0.5f, static_cast<float>(i) * slot + (slot - d) * 0.5f, d, d };
}

juce::uint8 LEDView::lampAlpha(float level) noexcept
{
    // Level 0 gives 0.4 (alpha 102) and level 1 gives 1.0 (alpha 255); a NaN, or a level at or
    // below -2/3, gives 0.
    const float b = level * 0.6f + 0.4f;
    if (!(b > 0.0f))
        return 0;
    if (b >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(std::lround(b * 255.0f));
}

void LEDView::paint(juce::Graphics& g)
{
    const int n = std::min(count, static_cast<int>(levels.size()));
    for (int i = 0; i < n; ++i)
    {
        g.setColour(colour.withAlpha(lampAlpha(levels[static_cast<std::size_t>(i)])));
        g.fillEllipse(lampBounds(i));
    }
}

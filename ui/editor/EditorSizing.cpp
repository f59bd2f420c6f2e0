/*
 * Works out the scaled window limits of a design and the size and metrics it first opens at, which
 * shrink to fit a display but never below the minimum scale.
 */
#include "ui/editor/EditorSizing.h"

#include <algorithm>

// Truncating casts: a 600×360 design with scales 0.5 to 2 gives 300×180 up to 1200×720.
EditorSizing::Limits EditorSizing::limits(int designWidth, int designHeight, float minScale, float maxScale)
{
    return { static_cast<int>(minScale * static_cast<float>(designWidth)),
             static_cast<int>(minScale * static_cast<float>(designHeight)),
             static_cast<int>(maxScale * static_cast<float>(designWidth)),
             static_cast<int>(maxScale * static_cast<float>(designHeight)) };
}

EditorSizing EditorSizing::firstOpening(int designWidth, int designHeight, float minScale, float maxScale,
                                        std::optional<int> userAreaWidth, bool hasPageSelector, bool hasBottomStrip)
{
    const auto W0 = static_cast<float>(designWidth);
    const auto H0 = static_cast<float>(designHeight);
    EditorSizing s;
    s.width = W0;
    if (userAreaWidth.has_value())
        s.width = std::min(W0, 0.8f * static_cast<float>(*userAreaWidth));
    s.height = s.width * H0 / W0;

    const auto l = limits(designWidth, designHeight, minScale, maxScale);
    // Below the minimum scale, both dimensions snap to the minimum size.
    if (s.width < static_cast<float>(l.minWidth))
    {
        s.width = static_cast<float>(l.minWidth);
        s.height = static_cast<float>(l.minHeight);
    }
    // The opening height becomes the metrics' reference height, so it draws at scale 1.
    s.metrics = EditorMetrics::forReferenceHeight(s.height, hasPageSelector, hasBottomStrip);
    return s;
}

#pragma once

#include "ui/editor/EditorMetrics.h"

#include <optional>

// The size an editor opens at and the metrics of its first opening.
//
// The design size is kept unless the main display's user area is narrower: then the width
// is 0.8 x that area's width, at the design's aspect ratio. A display so small that this
// falls under the minimum limits opens at the minimum size instead, with metrics from that
// reference height, so the editor never opens outside its own limits.
struct EditorSizing
{
    float width = 0.0f;   // floats: the reference height keeps its fraction
    float height = 0.0f;
    EditorMetrics metrics;

    struct Limits
    {
        int minWidth, minHeight, maxWidth, maxHeight;
    };

    // userAreaWidth: the main display's user-area width, none without a display.
    static EditorSizing firstOpening(int designWidth, int designHeight, float minScale, float maxScale,
                                     std::optional<int> userAreaWidth, bool hasPageSelector, bool hasBottomStrip);
    // Each product formed in single precision and truncated.
    static Limits limits(int designWidth, int designHeight, float minScale, float maxScale);
};

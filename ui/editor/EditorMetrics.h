#pragma once

// Editor-wide scale values. The editor writes them when it is built and on every resize;
// containers, sections, views and looks only read them. With the layout unit
// U = referenceHeight / 360:
//   scale s          = currentHeight / referenceHeight
//   layoutScale      = s * contentFraction * thickLineUnit
//   line thickness   = max(1, s * contentFraction * lineUnit)
//   font height      = s * contentFraction * fontUnit
struct EditorMetrics
{
    float currentHeight = 360.0f;    // the editor's current height
    float referenceHeight = 360.0f;  // the editor's height when it was built
    float contentFraction = 1.0f;    // share of the reference height below header, page selector and bottom strip
    float thickLineUnit = 2.2f;      // 2.2 U
    float lineUnit = 1.5f;           // 1.5 U
    float fontUnit = 20.0f;          // 20 U
};

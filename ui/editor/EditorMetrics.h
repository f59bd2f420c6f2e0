#pragma once

// Editor-wide scale values. Each editor owns one record: it writes the record when it is
// built and on every resize; its containers, sections, views and looks only read it (see
// ui/lookandfeel/Metrics.h for how a component finds the record of its own editor). With
// the layout unit U = referenceHeight / 360:
//   scale s          = currentHeight / referenceHeight * contentFraction
//   layoutScale      = s * thickLineUnit
//   line thickness   = max(1, s * lineUnit)
//   font height      = s * fontUnit
// A default record is the design at 360 pixels: s = 1, font height 20.
struct EditorMetrics
{
    float currentHeight = 360.0f;    // the editor's current height
    float referenceHeight = 360.0f;  // the editor's height when it was first laid out
    float contentFraction = 1.0f;    // share of the reference height below header, page selector and bottom strip
    float thickLineUnit = 2.2f;      // 2.2 U
    float lineUnit = 1.5f;           // 1.5 U
    float fontUnit = 20.0f;          // 20 U
    float headerHeight = 35.0f;      // 35 U
    float pageSelectorHeight = 0.0f; // 25 U with two or more pages
    float bottomStripHeight = 0.0f;  // 50 U when the processor asks for the strip

    // Every field for an editor first laid out at referenceHeight pixels (and shown at it).
    static EditorMetrics forReferenceHeight(float referenceHeight, bool hasPageSelector, bool hasBottomStrip) noexcept
    {
        EditorMetrics m;
        const float unit = referenceHeight / 360.0f;
        m.referenceHeight = referenceHeight;
        m.currentHeight = referenceHeight;
        m.lineUnit = 1.5f * unit;
        m.fontUnit = 20.0f * unit;
        m.thickLineUnit = 2.2f * unit;
        m.headerHeight = 35.0f * unit;
        m.pageSelectorHeight = hasPageSelector ? 25.0f * unit : 0.0f;
        m.bottomStripHeight = hasBottomStrip ? 50.0f * unit : 0.0f;
        m.contentFraction = (referenceHeight - m.headerHeight - m.pageSelectorHeight - m.bottomStripHeight) / referenceHeight;
        return m;
    }

    // The one place where the content share is applied: s.
    float drawingScale() const noexcept { return currentHeight / referenceHeight * contentFraction; }
};

#pragma once

#include "ui/editor/EditorMetrics.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Which editor's metrics a drawing or layout call uses.
//
// Every editor owns its own EditorMetrics, so two editors of different sizes in one host
// process each lay out and draw at their own size. The free functions below read the
// "current" record of the calling thread: the innermost ScopedEditorMetrics, or the
// default record when there is none. Components of the framework open a scope from
// themselves at every entry point (resized, paint, the looks' draw calls); the scope finds
// the record of the component's own editor by walking up the parent chain to the first
// EditorMetricsSource.

// Implemented by an editor (or any top-level component) that owns a metrics record.
class EditorMetricsSource
{
public:
    virtual ~EditorMetricsSource() = default;
    virtual const EditorMetrics& getEditorMetrics() const = 0;
};

// The record of the nearest EditorMetricsSource at or above component; null when none.
const EditorMetrics* findEditorMetrics(const juce::Component* component) noexcept;

// Makes a record current on this thread for its lifetime; nests.
class ScopedEditorMetrics
{
public:
    explicit ScopedEditorMetrics(const EditorMetrics& metrics) noexcept;
    explicit ScopedEditorMetrics(EditorMetrics&&) = delete;  // the record must outlive the scope
    // The record of the component's editor; keeps the current record when it has none.
    explicit ScopedEditorMetrics(const juce::Component& component) noexcept;
    ~ScopedEditorMetrics();
    ScopedEditorMetrics(const ScopedEditorMetrics&) = delete;
    ScopedEditorMetrics& operator=(const ScopedEditorMetrics&) = delete;

private:
    const EditorMetrics* previous;
};

// The record in effect on this thread.
const EditorMetrics& currentEditorMetrics() noexcept;

// s = currentHeight / referenceHeight * contentFraction.
float getDrawingScale() noexcept;
// s * thickLineUnit: the unit of margins, separator ticks and section insets.
float getLayoutScale() noexcept;
// max(1, layoutScale), in double precision like the margins.
float getMarginUnit() noexcept;
float getLineThickness() noexcept;
float getHalfLineThickness() noexcept;
float getThickLineThickness() noexcept;
// The custom font at s * fontUnit.
juce::Font getCustomFont();

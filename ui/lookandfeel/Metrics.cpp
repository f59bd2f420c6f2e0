/*
 * Keeps a per-thread pointer to the metrics record in effect and derives every scale, line
 * thickness and font size from it. ScopedEditorMetrics saves the pointer it replaces and restores
 * it on destruction, so scopes must end in reverse order of opening. With no scope open, the
 * default-constructed record is used.
 */
#include "ui/lookandfeel/Metrics.h"

#include "ui/lookandfeel/CustomFont.h"

#include <algorithm>

namespace
{
const EditorMetrics defaultMetrics {};
// Each thread starts with no scope, and a scope opened on one thread does not change the record
// seen by another.
thread_local const EditorMetrics* currentMetrics = nullptr;
} // namespace

const EditorMetrics* findEditorMetrics(const juce::Component* component) noexcept
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* source = dynamic_cast<const EditorMetricsSource*>(c))
            return &source->getEditorMetrics();
    return nullptr;
}

ScopedEditorMetrics::ScopedEditorMetrics(const EditorMetrics& metrics) noexcept : previous(currentMetrics)
{
    currentMetrics = &metrics;
}

ScopedEditorMetrics::ScopedEditorMetrics(const juce::Component& component) noexcept : previous(currentMetrics)
{
    // When the component has no source above it, the outer record stays current; the destructor
    // restores previous all the same.
    if (auto* found = findEditorMetrics(&component))
        currentMetrics = found;
}

ScopedEditorMetrics::~ScopedEditorMetrics()
{
    currentMetrics = previous;
}

const EditorMetrics& currentEditorMetrics() noexcept
{
    return currentMetrics != nullptr ? *currentMetrics : defaultMetrics;
}

float getDrawingScale() noexcept
{
    return currentEditorMetrics().drawingScale();
}

float getLayoutScale() noexcept
{
    return getDrawingScale() * currentEditorMetrics().thickLineUnit;
}

float getMarginUnit() noexcept
{
    // Clamped to at least 1 so a small editor still gets a whole-pixel unit; for example, a layout
    // scale of 0.4 gives 1.
    return static_cast<float>(std::max(1.0, static_cast<double>(getLayoutScale())));
}

float getLineThickness() noexcept
{
    const auto& m = currentEditorMetrics();
    const float x = (m.currentHeight / m.referenceHeight) * (m.contentFraction * m.lineUnit);
    // Like getDrawingScale times lineUnit, but clamped to at least 1.
    return static_cast<float>(std::max(1.0, static_cast<double>(x)));
}

float getHalfLineThickness() noexcept
{
    return 0.5f * getLineThickness();
}

float getThickLineThickness() noexcept
{
    const auto& m = currentEditorMetrics();
    const float x = (m.currentHeight / m.referenceHeight) * (m.contentFraction * m.thickLineUnit);
    // The clamp comes before the doubling, so a thick line is at least 2.
    return 2.0f * static_cast<float>(std::max(1.0, static_cast<double>(x)));
}

juce::Font getCustomFont()
{
    const auto& m = currentEditorMetrics();
    auto font = getCustomFontBase();
    font.setHeight((m.currentHeight / m.referenceHeight) * (m.contentFraction * m.fontUnit));
    return font;
}

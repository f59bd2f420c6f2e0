/*
 * Edits a compressor band's two thresholds on a vertical dB scale and draws them with their zones,
 * ratio lines and the band's levels. dbToProportion and dbAt convert between dB and height. zoneAt
 * decides which threshold a pointer grabs, and drives both the hover highlight and the drag set.
 * mouseDown records each grabbed parameter's starting proportion in dragList, mouseDrag hands the
 * list to dragThresholds, and mouseUp clears it.
 */
#include "ui/views/MultibandCompressorBandView.h"
#include "engine/processor/UndoSteps.h"

#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

MultibandCompressorBandView::MultibandCompressorBandView(Flags f)
    : dimmedLevelColour(juce::Colour(Palette::light).darker(0.4f)),
      aboveZoneColour(colour.darker(0.4f)),
      belowZoneColour(colour.brighter(0.4f)),
      displayFlags(f)
{
}

float MultibandCompressorBandView::valueOf(const juce::RangedAudioParameter* p, float fallback) const
{
    return p != nullptr ? plainValueOf(*p) : fallback;
}

float MultibandCompressorBandView::dbToProportion(float db) const noexcept
{
    // -dbRange maps to 0 and 0 dB maps to 1; with dbRange 60, -30 dB gives 0.5.
    return std::clamp((dbRange + db) / dbRange, 0.0f, 1.0f);
}

float MultibandCompressorBandView::dbAt(float y) const noexcept
{
    // A height of at least 1 avoids dividing by zero before layout.
    const float h = static_cast<float>(std::max(1, getHeight()));
    return std::clamp((1.0f - y / h) * dbRange - dbRange, -dbRange, 0.0f);
}

MultibandCompressorBandView::Zone MultibandCompressorBandView::zoneAt(float y) const noexcept
{
    const float d = dbAt(y);
    const float a = valueOf(aboveThreshold, 0.0f);
    const float b = valueOf(belowThreshold, -dbRange);
    // Example with above at -10 dB and below at -40 dB: a pointer at -11 dB grabs above, one at
    // -38 dB grabs below, and one at -25 dB lies between.
    if (d > a || std::abs(d - a) < 3.0f)
        return Zone::above;
    if (d < b || std::abs(d - b) < 3.0f)
        return Zone::below;
    return Zone::between;
}

void MultibandCompressorBandView::mouseMove(const juce::MouseEvent& e)
{
    const auto zone = zoneAt(e.position.y);
    // Between the lines, both hover flags are set, so both lines thicken.
    const bool above = zone != Zone::below;
    const bool below = zone != Zone::above;
    if (above != hoverAbove || below != hoverBelow)
    {
        hoverAbove = above;
        hoverBelow = below;
        repaint();
    }
}

void MultibandCompressorBandView::mouseExit(const juce::MouseEvent&)
{
    if (std::exchange(hoverAbove, false))
        repaint();
    if (std::exchange(hoverBelow, false))
        repaint();
}

void MultibandCompressorBandView::mouseDown(const juce::MouseEvent& e)
{
    if (!gesture.begin(e) || getHeight() <= 0)
        return;
    // A new undo step is opened before the drag writes any parameter.
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    // The press is stored as a proportion from the bottom, the same measure dbToProportion gives,
    // so the drag works in proportion differences.
    clickProportion = 1.0f - e.position.y / static_cast<float>(getHeight());
    const float a = dbToProportion(valueOf(aboveThreshold, 0.0f));
    const float b = dbToProportion(valueOf(belowThreshold, -dbRange));
    dragList.clear();
    switch (zoneAt(e.position.y))
    {
        case Zone::above: dragList.push_back({ aboveThreshold, a }); break;
        case Zone::below: dragList.push_back({ belowThreshold, b }); break;
        // From between the lines, both thresholds move together and keep their gap until one
        // reaches a limit.
        case Zone::between:
            dragList.push_back({ aboveThreshold, a });
            dragList.push_back({ belowThreshold, b });
            break;
    }
}

void MultibandCompressorBandView::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesture.continues(e) || getHeight() <= 0)
        return;
    dragThresholds(dragList, clickProportion, 1.0f - e.position.y / static_cast<float>(getHeight()), dbRange,
                   aboveThreshold, belowThreshold);
}

void MultibandCompressorBandView::mouseUp(const juce::MouseEvent&)
{
    if (gesture.end())
        dragList.clear();
}

void dragThresholds(const std::vector<MultibandCompressorBandView::DragEntry>& dragList, float clickProportion,
                    float proportion, float dbRange, juce::RangedAudioParameter* above, juce::RangedAudioParameter* below)
{
    for (const auto& entry : dragList)
    {
        if (entry.parameter == nullptr)
            continue;
        // Each parameter moves by the pointer's travel since the press. With dbRange 60, a
        // threshold starting at -30 dB (0.5), pressed at 0.5 and dragged to 0.6, becomes 0.6 × 60
        // − 60 = −24 dB.
        const float v = std::clamp((proportion - clickProportion + entry.startProportion) * dbRange - dbRange, -dbRange, 0.0f);
        writePlainValue(*entry.parameter, v);
        if (above == nullptr || below == nullptr)
            continue;
        const float a = plainValueOf(*above);
        const float b = plainValueOf(*below);
        // The threshold just written pushes the other one along, so a below raised past above
        // lifts above to the same value, and the reverse. Both are re-read on each pass, so the
        // second entry sees the first one's write.
        if (entry.parameter == above && b > a)
            writePlainValue(*below, a);
        else if (entry.parameter == below && b > a)
            writePlainValue(*above, b);
    }
}

void MultibandCompressorBandView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float t = getLineThickness();
    auto line = [&](float y, float thickness) {
        juce::Path p;
        p.startNewSubPath(0.0f, y);
        p.lineTo(w, y);
        g.strokePath(p, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    // The flag pointers are read without a null check, so each one paint reaches must point at a
    // live atomic.
    const bool dimZones = displayFlags.dimZones->load(std::memory_order_relaxed);
    const bool ratioLines = displayFlags.showRatioLines->load(std::memory_order_relaxed);
    const float alpha = dimZones ? dimmedZoneAlpha : zoneAlpha;
    const auto lineColour = juce::Colours::white.withAlpha(inactive ? 0.5f : 1.0f);
    const auto ratioColour = juce::Colour(Palette::light);
    const float ratioAlpha = dimZones ? 0.4f : 0.8f;

    if (displayFlags.showThresholds->load(std::memory_order_relaxed))
    {
        if (displayFlags.showAboveZone->load(std::memory_order_relaxed))
        {
            const float yA = (1.0f - dbToProportion(valueOf(aboveThreshold, 0.0f))) * h;
            g.setColour(aboveZoneColour.withAlpha(alpha));
            g.fillRect(0.0f, 0.0f, w, yA);
            g.setColour(lineColour);
            line(yA, hoverAbove && !inactive ? 2.0f * t : t);
            const float ratio = valueOf(aboveRatio, 1.0f);
            if (ratioLines && ratio > 0.0f)
            {
                // Lines are spaced yA / ratio apart above the threshold and fade as 1 / i; with
                // ratio 4, the fourth line reaches the top edge and later ones fall outside the
                // view.
                const float d = yA / ratio;
                for (int i = 1; static_cast<float>(i) < ratioLineCount + 1.0f; ++i)
                {
                    g.setColour(ratioColour.withAlpha(ratioAlpha / static_cast<float>(i)));
                    line(yA - static_cast<float>(i) * d, 0.25f * t);
                }
            }
        }
        if (displayFlags.showBelowZone->load(std::memory_order_relaxed))
        {
            const float p = dbToProportion(valueOf(belowThreshold, -dbRange));
            const float yB = (1.0f - p) * h;
            g.setColour(belowZoneColour.withAlpha(alpha));
            g.fillRect(0.0f, yB, w, p * h);
            g.setColour(lineColour);
            line(yB, hoverBelow && !inactive ? 2.0f * t : t);
            const float ratio = valueOf(belowRatio, 1.0f);
            if (ratioLines && ratio > 0.0f)
            {
                const float d = (h - yB) / ratio;
                for (int i = 1; static_cast<float>(i) < ratioLineCount + 1.0f; ++i)
                {
                    g.setColour(ratioColour.withAlpha(ratioAlpha / static_cast<float>(i)));
                    line(yB + static_cast<float>(i) * d, 0.25f * t);
                }
            }
        }
    }

    if (!inactive)
    {
        const bool dimLevels = displayFlags.dimLevels->load(std::memory_order_relaxed);
        // The level bar is eight line thicknesses wide, centred, and rises from the bottom to
        // levelAfter.
        const float b = 8.0f * t;
        const float x = (w - b) * 0.5f;
        float p = dbToProportion(levelAfter);
        g.setColour(dimLevels ? dimmedLevelColour : levelColour);
        g.fillRect(x, (1.0f - p) * h, b, p * h);
        p = dbToProportion(levelBefore);
        g.setColour(juce::Colour(Palette::orange).withAlpha(dimLevels ? 0.5f : 1.0f));
        // levelBefore is drawn as a short orange marker whose top edge sits at that level.
        g.fillRect(x, (1.0f - p) * h, b, 2.0f * t);
    }

    g.setColour(juce::Colours::white);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), 0.5f * t);
}

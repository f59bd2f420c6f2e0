/*
 * Draws a table waveshaper's transfer curves and turns left presses into parameter writes. Three
 * cached paths (grid, stacked curves, current curve) are cleared whenever their inputs change, by
 * resized, setThreeD or refresh, and paint rebuilds only the empty ones, so a path is built once
 * per change rather than on every frame. refresh is the polling side: it compares the owner's
 * shared flags and values with the window's snapshots and repaints only when one of them differs.
 * A press opens one undo step, and each press or drag writes both parameters directly from the
 * pointer position.
 */
#include "ui/views/TableWaveshaperWindow.h"
#include "engine/processor/UndoSteps.h"

#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/TableCurve.h"

#include <cmath>

void TableWaveshaperWindow::resized()
{
    // All three paths hold pixel coordinates for the old size, so each must be rebuilt by the next
    // paint.
    grid.clear();
    stackCurves.clear();
    currentCurve.clear();
}

void TableWaveshaperWindow::setThreeD(bool on)
{
    // Raising the owner's flag makes the next refresh re-read the table count as well, not only
    // rebuild the curves.
    threeD = on;
    if (tablesChanged != nullptr)
        *tablesChanged = true;
    stackCurves.clear();
    currentCurve.clear();
    repaint();
}

void TableWaveshaperWindow::refresh()
{
    bool due = false;
    if (tablesChanged != nullptr && *tablesChanged)
    {
        stackCurves.clear();
        currentCurve.clear();
        const double count = tableCountSource != nullptr ? *tableCountSource : 1.0;
        // A count that is not a number, or below 1, is one table.
        tableCount = count >= 1.0 && count < 1.0e9 ? static_cast<std::int64_t>(count) : 1;
        // At most maxTablesShown rows are stacked: with 12 tables and a limit of 5, tablesShown is
        // 5, while 3 tables give 3.
        tablesShown = std::min(tableCount, maxTablesShown);
        *tablesChanged = false;
        due = true;
    }
    // A NaN value never equals the snapshot, so it counts as a change on every tick.
    if (positionSource != nullptr)
        if (const float v = loadShared(positionSource); !(v == positionSnapshot))
        {
            currentCurve.clear();
            positionSnapshot = v;
            due = true;
        }
    // Unlike a position change, a horizontal change also drops the stacked curves.
    if (horizontalSource != nullptr)
        if (const float v = loadShared(horizontalSource); !(v == horizontalSnapshot))
        {
            currentCurve.clear();
            stackCurves.clear();
            horizontalSnapshot = v;
            due = true;
        }
    // The owner's request is consumed here by resetting its flag, so each request causes one
    // rebuild.
    if (redrawRequest != nullptr && *redrawRequest)
    {
        stackCurves.clear();
        currentCurve.clear();
        *redrawRequest = false;
        due = true;
    }
    if (due)
        repaint();
}

void TableWaveshaperWindow::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float line = getLineThickness();
    const juce::PathStrokeType thin { getHalfLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    // Counts are raised to at least 1, and the length to at least 0, before the unsigned cast, so
    // a negative member cannot wrap to a huge size_t.
    const auto rows = static_cast<std::size_t>(std::max<std::int64_t>(tableCount, 1));
    const auto shown = static_cast<std::size_t>(std::max<std::int64_t>(tablesShown, 1));
    const auto length = static_cast<std::size_t>(std::max<std::int64_t>(pointsPerTable, 0));
    const bool hasTables = tableData != nullptr && tableCountSource != nullptr;

    if (threeD && hasTables)
    {
        if (stackCurves.isEmpty())
            for (std::size_t i = 0; i < rows; ++i)
            {
                // Spreads the rows evenly over 0..1: 5 rows sit at 0, 0.25, 0.5, 0.75 and 1. A
                // single row sits at 0, which avoids dividing by rows - 1 = 0.
                const float p = rows == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(rows - 1);
                addTableCurve(stackCurves, tableData, length, rows, shown, p, true, w, h);
            }
        g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(102)) : colour);
        g.strokePath(stackCurves, juce::PathStrokeType(line, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    // The quarter grid is drawn only in 2D; in 3D the stack takes its place.
    if (!threeD)
    {
        if (grid.isEmpty())
        {
            for (const float x : { w / 2.0f, w / 4.0f, 3.0f * w / 4.0f })
            {
                grid.startNewSubPath(x, 0.0f);
                grid.lineTo(x, h);
            }
            for (const float y : { h / 2.0f, h / 4.0f, 3.0f * h / 4.0f })
            {
                grid.startNewSubPath(0.0f, y);
                grid.lineTo(w, y);
            }
        }
        g.setColour(juce::Colour(Palette::grey));
        g.strokePath(grid, thin);
    }
    if (hasTables)
    {
        // The bold curve uses the snapshot that refresh last compared, not a fresh read of the
        // source, so it matches what triggered the repaint.
        if (currentCurve.isEmpty())
            addTableCurve(currentCurve, tableData, length, rows, shown, positionSnapshot, threeD, w, h);
        g.setColour(juce::Colours::white);
        g.strokePath(currentCurve, juce::PathStrokeType(1.5f * line, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    g.setColour(juce::Colours::white);
    g.strokePath([&] {
        juce::Path frame;
        frame.addRectangle(0.0f, 0.0f, w, h);
        return frame;
    }(), thin);
}

void TableWaveshaperWindow::setFromMouse(const juce::MouseEvent& e)
{
    // Guards the divisions by width and height below.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto p = e.position;
    // The top edge writes 100 and the bottom 0; the left edge writes -100 and the right 100, so a
    // pointer at a quarter of the width writes -50.
    if (verticalParameter != nullptr)
        writePlainValue(*verticalParameter, (1.0f - p.y / static_cast<float>(getHeight())) * 100.0f);
    if (horizontalParameter != nullptr)
        writePlainValue(*horizontalParameter, p.x * 200.0f / static_cast<float>(getWidth()) - 100.0f);
}

void TableWaveshaperWindow::mouseDown(const juce::MouseEvent& e)
{
    // A press the gesture rejects neither opens an undo step nor writes a value.
    if (!gesture.begin(e))
        return;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    setFromMouse(e);
}

void TableWaveshaperWindow::mouseDrag(const juce::MouseEvent& e)
{
    if (gesture.continues(e))
        setFromMouse(e);
}

void TableWaveshaperWindow::mouseUp(const juce::MouseEvent&) { gesture.end(); }

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// Where a table of rows (curves of rowLength values, stored one after another) is read and
// drawn at a position 0 .. 1 through it: between which two rows, how far between them, and
// at which height and scale the curve sits in the window.
struct TableCurveGeometry
{
    std::size_t lowerRow = 0;
    std::size_t upperRow = 0;
    float fraction = 0.0f;   // share of the upper row
    float baseline = 0.5f;   // share of the height
    float amplitude = 0.45f; // share of the height per unit value

    // rowCount >= 1 rows of which rowsShown are stacked in 3D; in 2D the curve is centred.
    // A position outside 0 .. 1 is held at the nearer end; one that is not a number reads 0.
    static TableCurveGeometry at(float position, std::size_t rowCount, std::size_t rowsShown, bool threeD) noexcept;
};

// Adds the curve at position to path over a w x h area: rowLength points, the first at the
// left edge, each further one rowLength-th of the width to the right.
void addTableCurve(juce::Path& path, const float* table, std::size_t rowLength, std::size_t rowCount,
                   std::size_t rowsShown, float position, bool threeD, float w, float h);

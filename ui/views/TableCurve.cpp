/*
 * Draws one row of a table of curves, blended between two neighbouring rows by a position from 0
 * to 1. TableCurveGeometry::at turns the position into the two row indices, a blend fraction and,
 * in 3D, a baseline and amplitude that addTableCurve applies to every sample.
 */
#include "ui/views/TableCurve.h"

#include <algorithm>
#include <cmath>

TableCurveGeometry TableCurveGeometry::at(float position, std::size_t rowCount, std::size_t rowsShown, bool threeD) noexcept
{
    TableCurveGeometry g;
    // A row count of 0 is treated as 1, and a NaN position as 0.
    const std::size_t n = std::max<std::size_t>(rowCount, 1);
    const float b = static_cast<float>(n - 1);
    const float p = b * (std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f));
    g.lowerRow = std::min(static_cast<std::size_t>(std::floor(p)), n - 1);
    g.upperRow = std::min(static_cast<std::size_t>(std::ceil(p)), n - 1);
    g.fraction = p - static_cast<float>(g.lowerRow);
    // For example, 5 rows at position 0.6 give p = 2.4, rows 2 and 3, a fraction of 0.4 and a
    // depth of 0.4.
    const float depth = n == 1 ? 0.5f : 1.0f - p / b;
    if (threeD)
    {
        const float shown = static_cast<float>(std::max<std::size_t>(rowsShown, 1));
        // With 10 rows shown and a depth of 0.4, the baseline is 5/12 ≈ 0.417 and the amplitude is
        // 0.038.
        g.baseline = (shown * depth + 1.0f) / (shown + 2.0f);
        g.amplitude = 0.38f / shown;
    }
    return g;
}

void addTableCurve(juce::Path& path, const float* table, std::size_t rowLength, std::size_t rowCount, std::size_t rowsShown,
                   float position, bool threeD, float w, float h)
{
    if (table == nullptr || rowLength == 0)
        return;
    const auto g = TableCurveGeometry::at(position, rowCount, rowsShown, threeD);
    const float* lower = table + g.lowerRow * rowLength;
    const float* upper = table + g.upperRow * rowLength;
    for (std::size_t i = 0; i < rowLength; ++i)
    {
        float value = (1.0f - g.fraction) * lower[i] + g.fraction * upper[i];
        // A value that is not a number sits on the baseline; far-off values are held just
        // outside the window.
        if (!std::isfinite(value))
            value = 0.0f;
        // x stops one step short of w, at w·(rowLength−1)/rowLength.
        const float x = static_cast<float>(i) / static_cast<float>(rowLength) * w;
        const float y = std::clamp((g.baseline - g.amplitude * value) * h, -h, 2.0f * h);
        if (i == 0)
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
    }
}

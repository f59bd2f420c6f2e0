/*
 * Draws a wavetable through addTableCurve and caches the stacked waves and the selected wave in
 * two paths. clearPaths drops them on a resize or a mode change, and paint rebuilds whichever path
 * is empty. Without the table and its count source only the frame is drawn.
 */
#include "ui/views/WavetableWindow.h"

#include "ui/lookandfeel/Metrics.h"
#include "ui/views/TableCurve.h"

void WavetableWindow::clearPaths()
{
    stackPath.clear();
    wavePath.clear();
}

void WavetableWindow::setThreeD(bool on)
{
    threeD = on;
    // Raising the owner's flag lets the owner see that the view changed as well as the paths.
    if (tableChangedFlag != nullptr)
        *tableChangedFlag = true;
    clearPaths();
    repaint();
}

void WavetableWindow::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float line = getLineThickness();
    if (table != nullptr && waveCountSource != nullptr)
    {
        if (threeD)
        {
            if (stackPath.isEmpty())
            {
                // A wavesShown of 0 is drawn as a single wave at position 0.
                const std::size_t shown = wavesShown == 0 ? 1 : wavesShown;
                for (std::size_t i = 0; i < shown; ++i)
                {
                    // Positions are spread evenly: with 6 waves shown they step by 0.2 from 0 to
                    // 1.
                    const float x = shown == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(shown - 1);
                    addTableCurve(stackPath, table, samplesPerWave, waveCount, wavesShown, x, true, w, h);
                }
            }
            g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(102)) : colour);
            g.strokePath(stackPath, juce::PathStrokeType(line));
        }
        // The selected wave is drawn on top in both modes and uses the same geometry as the stack,
        // so in 3D it lines up with its row.
        if (wavePath.isEmpty())
            addTableCurve(wavePath, table, samplesPerWave, waveCount, wavesShown, position, threeD, w, h);
        g.setColour(juce::Colours::white);
        g.strokePath(wavePath, juce::PathStrokeType(1.5f * line));
    }
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds().toFloat(), 0.5f * line);
}

#pragma once

#include "ui/framework/LeftButtonGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The transfer curves of a table waveshaper: in 3D every table stacked (the first lowest),
// in 2D only the current one over a quarter grid; the current table (chosen by the published
// position 0 .. 1) is drawn bold. The owner of the tables hands over the data, the table
// count and two flags; without them the window draws its frame (and grid) only. A press or
// drag sets the vertical parameter from the height (0 .. 100) and the horizontal one from the
// width (-100 .. 100). Message thread.
class TableWaveshaperWindow : public juce::Component
{
public:
    TableWaveshaperWindow() = default;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // Every editor tick: picks up a changed table, position or horizontal value; repaints
    // only when something changed.
    void refresh();
    // The toggle's action: the mode, both curves rebuilt, and the owner told through its flag.
    void setThreeD(bool on);

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool inactive = false;
    juce::Colour colour { 0xff00b8f8 };
    juce::RangedAudioParameter* verticalParameter = nullptr;
    juce::RangedAudioParameter* horizontalParameter = nullptr;
    const float* positionSource = nullptr;
    const float* horizontalSource = nullptr;
    float positionSnapshot = 0.0f;
    float horizontalSnapshot = 0.0f;
    const float* tableData = nullptr;  // tables one after another, pointsPerTable values each
    const double* tableCountSource = nullptr;
    bool* tablesChanged = nullptr;
    bool* redrawRequest = nullptr;
    std::int64_t pointsPerTable = 400;
    std::int64_t maxTablesShown = 5;
    std::int64_t tableCount = 2;
    std::int64_t tablesShown = 2;
    bool threeD = false;
    juce::Path grid, stackCurves, currentCurve;

private:
    void setFromMouse(const juce::MouseEvent&);

    LeftButtonGesture gesture;
};

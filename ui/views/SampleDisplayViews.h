#pragma once

#include "ui/views/UIView.h"

#include <cstddef>
#include <memory>
#include <vector>

// A cursor reports a move to its control view.
class SampleCursorDelegate
{
public:
    virtual ~SampleCursorDelegate() = default;
    virtual void cursorMoved(int index, float position) = 0;
};

// The control view reports cursor moves (positions 0 .. 1 of the sample) to its owner.
class SampleControlViewDelegate
{
public:
    virtual ~SampleControlViewDelegate() = default;
    virtual void startCursorMoved(float position) = 0;
    virtual void endCursorMoved(float position) = 0;
    virtual void thirdCursorMoved(float position) = 0;
};

// One channel's waveform as an envelope of 800 points over the visible part of the sample:
// a min/max band where several samples fall on a point, an interpolated line where fewer
// than two do; highlighted between the selection cursors. In reversed mode the sample is
// read backwards from the end. The samples belong to the owner.
class SampleWaveform : public UIView
{
public:
    SampleWaveform();

    // Recomputes the envelope from the samples, the visible range and the mode; nothing
    // while there are no samples.
    void recompute();
    void resized() override;
    void paint(juce::Graphics&) override;
    // The envelope over a w x h area.
    juce::Path buildPath(float w, float h) const;

    const float* samples = nullptr;
    std::size_t sampleCount = 0;
    float gain = 1.0f;
    bool reversed = false;
    std::size_t pointCount = 800;
    std::vector<float> positions, upper, lower;
    bool interpolated = false;
    float viewStart = 0.0f, viewEnd = 1.0f;
    float selectionStart = 0.0f, selectionEnd = 1.0f;
    juce::Path path;
    bool repaintPending = false;
    bool pathDirty = true;
};

// Playback position lines across the whole height and per-channel dots, from lists an owner
// fills.
class SampleReadHeadsView : public UIView
{
public:
    SampleReadHeadsView() { setInterceptsMouseClicks(false, false); }

    void resized() override { repaint(); }
    void paint(juce::Graphics&) override;

    struct Line
    {
        float position = 0.0f;  // share of the width
        float alpha = 1.0f;
    };
    struct Dot
    {
        int channel = 0;
        float position = 0.0f;  // share of the width
        float value = 0.0f;     // -1 .. 1 within the channel's row
        float alpha = 1.0f;
    };

    std::size_t channelCount = 2;
    std::vector<Line> lines;
    std::vector<Dot> dots;
};

// One draggable bracket handle at a position of its parent's width: kind 0 lies to the right
// of its position, kind 1 to the left, so both stay inside the view at the ends.
class SampleCursor : public UIView
{
public:
    SampleCursor(int index, int kind, juce::Colour colour, SampleCursorDelegate* delegate);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    int kind = 0;
    float position = 0.0f;
    int index = 0;
    SampleCursorDelegate* delegate = nullptr;
    bool pressed = false;
};

// The cursor layer: three cursors (selection start, selection end, a third one), the shaded
// region from the third cursor to the end cursor and, while zooming, the zoom anchor line.
class SampleControlView : public UIView, public SampleCursorDelegate
{
public:
    explicit SampleControlView(SampleControlViewDelegate* delegate);
    ~SampleControlView() override;

    void cursorMoved(int index, float position) override;
    void resized() override;
    void paint(juce::Graphics&) override;
    // The shaded region over a w x h area (empty unless shown).
    juce::Path regionShape(float w, float h) const;

    SampleControlViewDelegate* delegate = nullptr;
    float zoomAnchor = 0.0f;
    bool showZoomAnchor = false;
    int cursorCount = 3;
    std::vector<std::unique_ptr<SampleCursor>> cursors;
    float cursorWidthFactor = 7.0f;
    bool showRegion = false;
    float regionTaper = 0.0f;
};

#pragma once

#include "ui/views/UIView.h"

// Moves and stretches one content component with the mouse: a vertical drag zooms (down
// in, up out, 1 .. maxZoom times the view's width) around the point pressed, a horizontal
// drag pans; the content always covers the view. Subclasses hear where the visible part of
// the content lies. Message thread.
class ZoomAndPanView : public UIView
{
public:
    ZoomAndPanView();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void resized() override { updateZoom(); }

    virtual void dragStarted() {}
    virtual void dragEnded() {}
    // The visible part of the content (shares of its width) and the content point the drag
    // zooms around.
    virtual void visibleRangeChanged(float start, float end, float anchor)
    {
        (void) start;
        (void) end;
        (void) anchor;
    }

    // Applies the drag so far to the offset and zoom and places the content.
    void updateZoom();

    float maxZoom = 10.0f;
    float zoomSpeed = 3.0f;
    juce::Component* content = nullptr;
    juce::Point<float> dragStart, dragCurrent;  // shares of the view's width and height
    juce::Point<float> offset { 0.0f, 0.0f };   // x: the content's left edge, 1 - zoom .. 0
    juce::Point<float> zoom { 1.0f, 1.0f };     // x: the content's width, 1 .. maxZoom
    juce::Point<float> savedMousePosition;
};

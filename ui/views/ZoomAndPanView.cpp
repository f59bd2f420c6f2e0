/*
 * Turns a left drag into zoom and pan of a content component along x: vertical movement zooms and
 * horizontal movement pans. mouseDown reads the content's current offset and width as fractions of
 * the view. updateZoom then applies each pointer step to them, sets the content's bounds and
 * reports the visible range. The pointer is hidden during the drag and put back at its press
 * height on release.
 */
#include "ui/views/ZoomAndPanView.h"

#include <algorithm>

ZoomAndPanView::ZoomAndPanView()
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void ZoomAndPanView::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;
    dragStarted();
    setMouseCursor(juce::MouseCursor::NoCursor);
    // Stored in scaled screen units so that mouseUp can divide by the same factor.
    savedMousePosition = e.source.getScreenPosition() * juce::Desktop::getInstance().getGlobalScaleFactor();
    const juce::Point<float> size { static_cast<float>(getWidth()), static_cast<float>(getHeight()) };
    dragStart = dragCurrent = { e.position.x / size.x, e.position.y / size.y };
    if (content != nullptr)
    {
        offset = { static_cast<float>(content->getX()) / size.x, 0.0f };
        // Both are fractions of the view width: content twice as wide as the view gives zoom 2.
        zoom = { static_cast<float>(content->getWidth()) / size.x, 1.0f };
    }
    updateZoom();
}

void ZoomAndPanView::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;
    dragCurrent = { e.position.x / static_cast<float>(getWidth()), e.position.y / static_cast<float>(getHeight()) };
    updateZoom();
}

void ZoomAndPanView::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    dragEnded();
    // The pointer returns to the height it was pressed at, so a zoom can go on.
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    auto source = e.source;
    source.setScreenPosition({ source.getScreenPosition().x, savedMousePosition.y / scale });
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void ZoomAndPanView::updateZoom()
{
    if (content == nullptr || getWidth() <= 0)
        return;
    const float a = offset.x, z = zoom.x;
    // anchor is the content fraction under the drag start. Adding anchor × dz to the shift keeps
    // that point still while zooming.
    const float anchor = (dragStart.x - a) / z;
    const float previousStartX = dragStart.x;
    dragStart.x = dragCurrent.x;
    // Moving up zooms in. dz ≤ z − 1 keeps newZoom at least 1, and dz ≥ z − maxZoom keeps it at
    // most maxZoom.
    const float dz = std::clamp((dragStart.y - dragCurrent.y) * z * zoomSpeed, z - maxZoom, z - 1.0f);
    const float newZoom = z - dz;
    // Keeps the new offset between 1 − newZoom and 0, so the content always covers the view.
    const float shift = std::clamp((dragCurrent.x - previousStartX) + anchor * dz, 1.0f - newZoom - a, -a);
    const float newOffset = a + shift;
    offset = { newOffset, 0.0f };
    zoom = { newZoom, 1.0f };
    const float w = static_cast<float>(getWidth());
    content->setBounds(static_cast<int>(w * newOffset), 0, static_cast<int>(w * newZoom), getHeight());
    // Reports the visible start and end as content fractions: offset -0.5 with zoom 2 shows 0.25
    // .. 0.75.
    visibleRangeChanged(-newOffset / newZoom, (1.0f - newOffset) / newZoom, anchor);
}

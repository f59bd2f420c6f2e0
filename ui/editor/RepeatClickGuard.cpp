#include "ui/editor/RepeatClickGuard.h"

RepeatClickGuard::RepeatClickGuard() : now([] { return juce::Time::getMillisecondCounter(); })
{
    // A press it takes moves the keyboard nowhere: the browser's list keeps it.
    setMouseClickGrabsKeyboardFocus(false);
    setInterceptsMouseClicks(true, false);
}

void RepeatClickGuard::clicked(juce::Rectangle<int> area)
{
    clickedArea = area;
    clickedAt = now();
}

bool RepeatClickGuard::hitTest(int x, int y)
{
    // Unsigned: the difference stays right when the millisecond counter wraps.
    return clickedArea.contains(x, y) && now() - clickedAt < holdMs;
}

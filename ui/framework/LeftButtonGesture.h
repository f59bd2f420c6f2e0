#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// Whether the mouse gesture under way is one a control acts on: a press of the left button
// alone, as for the editor's buttons (LeftClickButton). A right press belongs to the control
// editor, a middle press to nothing; the drags and the release of such a press change
// nothing either. A view that drags keeps one and asks it in each mouse handler.
class LeftButtonGesture
{
public:
    static bool isLeftButtonPress(const juce::MouseEvent& e) noexcept
    {
        return e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown() && !e.mods.isMiddleButtonDown()
            && !e.mods.isPopupMenu();
    }

    // mouseDown: true when this press starts a gesture to act on.
    bool begin(const juce::MouseEvent& e) noexcept
    {
        active = isLeftButtonPress(e);
        return active;
    }

    // mouseDrag: true while the gesture is one to act on and the left button is still the
    // only one down.
    bool continues(const juce::MouseEvent& e) const noexcept
    {
        return active && !e.mods.isRightButtonDown() && !e.mods.isMiddleButtonDown() && !e.mods.isPopupMenu();
    }

    // mouseUp: true when the gesture that ends was one to act on.
    bool end() noexcept { return std::exchange(active, false); }

private:
    bool active = false;
};

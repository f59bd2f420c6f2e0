#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// A button of the editor: it acts on the left mouse button only (a right click belongs to
// the control editor, or to nothing) and never takes the keyboard, so that Return or space
// after a click cannot press it again unseen. ButtonType is any JUCE button; the arguments
// go to its constructor.
template <typename ButtonType>
class LeftClickButton : public ButtonType
{
public:
    template <typename... Arguments>
    explicit LeftClickButton(Arguments&&... arguments) : ButtonType(std::forward<Arguments>(arguments)...)
    {
        this->setWantsKeyboardFocus(false);
        this->setMouseClickGrabsKeyboardFocus(false);
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        pressedWithLeftButton = isLeftButtonPress(e);
        if (pressedWithLeftButton)
            ButtonType::mouseDown(e);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (pressedWithLeftButton)
            ButtonType::mouseDrag(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (std::exchange(pressedWithLeftButton, false))
            ButtonType::mouseUp(e);
    }

    static bool isLeftButtonPress(const juce::MouseEvent& e)
    {
        return e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown() && !e.mods.isPopupMenu();
    }

private:
    bool pressedWithLeftButton = false;
};

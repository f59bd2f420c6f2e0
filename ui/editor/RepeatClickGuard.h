#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Lies over the preset browser's lists and buttons and takes no press, except for a moment
// after a click on a button of one of its dialogs: a press on that button's spot then is the
// rest of the same click (the second click of a double click, or the click repeated in
// haste), and it goes to nothing instead of acting on whatever the closed dialog uncovered.
// Its owner keeps it above everything but the dialogs.
class RepeatClickGuard : public juce::Component
{
public:
    // Longer than the slowest double click a desktop lets a user set.
    static constexpr juce::uint32 holdMs = 1000;

    RepeatClickGuard();

    // A click on a dialog's button covering area (in this component's coordinates).
    void clicked(juce::Rectangle<int> area);

    bool hitTest(int x, int y) override;

    // Milliseconds on a steady clock; tests replace it.
    std::function<juce::uint32()> now;

private:
    juce::Rectangle<int> clickedArea;
    juce::uint32 clickedAt = 0;
};

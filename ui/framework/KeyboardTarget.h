#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The parts of the editor that take the keyboard (text fields, the preset list) derive from
// KeyboardTarget, which keeps the keyboard with the one the user chose last.
//
// Why: a JUCE window that regains the system's focus hands the keyboard back to the
// component that held it when the window lost the focus, without telling the component that
// holds it now. In a host window under X11 the window manager moves the focus to the host's
// top-level window on every click and the host then moves it back into the plug-in's window,
// so a field the user has just clicked (or a dialog's field that has just opened) loses the
// keyboard, silently, to the one that held it before the click: typed text would go there.
class KeyboardTargets
{
public:
    // Message thread. A target that gains the keyboard while another one still holds it
    // (it gained the keyboard and was never told it lost it) took it by such a hand-back:
    // the keyboard goes back to the holder while that is still shown.
    static void gained(juce::Component& target);
    static void lost(juce::Component& target);

    // The target that holds the keyboard, null when none does.
    static juce::Component* holder();
};

template <typename ComponentType>
class KeyboardTarget : public ComponentType
{
public:
    using ComponentType::ComponentType;

    void focusGained(juce::Component::FocusChangeType cause) override
    {
        ComponentType::focusGained(cause);
        KeyboardTargets::gained(*this);
    }

    void focusLost(juce::Component::FocusChangeType cause) override
    {
        KeyboardTargets::lost(*this);
        ComponentType::focusLost(cause);
    }
};

// Keyboard navigation as JUCE's, except for the part that takes the keyboard when a
// component asks for it without the user having chosen one (a dialog closes, a hidden field
// hands it on): `preferred` while it is shown inside the asking component, otherwise none
// (JUCE's own choice would be the first field from the top).
class PreferredFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    explicit PreferredFocusTraverser(juce::Component* preferredTarget) : preferred(preferredTarget) {}

    juce::Component* getDefaultComponent(juce::Component* parent) override;

private:
    juce::Component::SafePointer<juce::Component> preferred;
};

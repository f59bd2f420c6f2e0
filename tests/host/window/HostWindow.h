#pragma once

#include "HostFixture.h"

#include <juce_gui_extra/juce_gui_extra.h>

// The host's window: a resizable document window with the module's editor as its content.
namespace vantor::hosttest
{
class HostWindow : public juce::DocumentWindow
{
public:
    // topLeft: where the host places its window (several windows side by side).
    explicit HostWindow(juce::Component& content, juce::Point<int> topLeft = { 40, 40 })
        : DocumentWindow("host", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar(true);
        // Whenever this JUCE gives the window the keyboard focus (on each focus gain it handles
        // from the window manager), the focus passes on to the one child that wants it: the
        // component that embeds the module's window.
        setWantsKeyboardFocus(false);
        setContentNonOwned(&content, true);
        setResizable(true, false);
        setTopLeftPosition(topLeft);
        setVisible(true);
    }

    // JUCE 7.0.5's XEmbedComponent answers a window move with a callAsync that holds a plain
    // `this`: what it posted runs first, while the embedding editor still lives, since nothing
    // dispatches between this window going and the editor going.
    ~HostWindow() override
    {
        pumpMessages(20);
        clearContentComponent();
    }

    // What a user's drag of the window edge does: the content asks the module, which answers
    // with its nearest allowed size.
    juce::Rectangle<int> resizeContentTo(int width, int height)
    {
        setContentComponentSize(width, height);
        pumpMessages(20);
        return getContentComponent()->getLocalBounds();
    }

    // A host that embeds a module's window keeps its own keyboard focus on the component that
    // embeds it. JUCE's XEmbedComponent then answers the window manager's focus request on
    // every click (WM_TAKE_FOCUS) with the module's window; otherwise it answers with the
    // host's key proxy, which can win over the module's own request and take every later key.
    // Works once the window manager has focused the host's window; true when the focus is there.
    bool holdKeyboardOnEmbeddedModule()
    {
        auto* embedding = embeddingComponent();
        if (embedding == nullptr)
            return false;
        if (!embedding->hasKeyboardFocus(false))
            embedding->grabKeyboardFocus();
        return embedding->hasKeyboardFocus(false);
    }

    bool embeddedModuleHoldsKeyboard() const
    {
        auto* embedding = embeddingComponent();
        return embedding != nullptr && embedding->hasKeyboardFocus(false);
    }

    void closeButtonPressed() override {}

private:
    juce::Component* embeddingComponent() const
    {
        if (auto* content = getContentComponent())
            for (auto* child : content->getChildren())
                if (dynamic_cast<juce::XEmbedComponent*>(child) != nullptr)
                    return child;
        return nullptr;
    }
};
} // namespace vantor::hosttest

#pragma once

#include "HostFixture.h"

// The host's window: a resizable document window with the module's editor as its content.
namespace vantor::hosttest
{
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow(juce::Component& content)
        : DocumentWindow("host", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar(true);
        setContentNonOwned(&content, true);
        setResizable(true, false);
        setTopLeftPosition(40, 40);
        setVisible(true);
    }

    ~HostWindow() override { clearContentComponent(); }

    // What a user's drag of the window edge does: the content asks the module, which answers
    // with its nearest allowed size.
    juce::Rectangle<int> resizeContentTo(int width, int height)
    {
        setContentComponentSize(width, height);
        pumpMessages(20);
        return getContentComponent()->getLocalBounds();
    }

    void closeButtonPressed() override {}
};
} // namespace vantor::hosttest

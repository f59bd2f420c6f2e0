#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel over the editor's content area below the header that dims what lies under it.
// The base paints the panel and hides the overlay on a press outside it.
class Overlay : public juce::Component
{
public:
    explicit Overlay(float panelAlpha);
    ~Overlay() override = default;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    juce::Rectangle<int> panelBounds;
    float panelAlpha;
};

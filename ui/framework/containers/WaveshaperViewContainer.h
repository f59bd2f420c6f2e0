#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/WaveshaperWindow.h"

#include <memory>
#include <string>

// A waveshaper's transfer curve that the user drags to change two parameters (the window's
// vertical and horizontal ones). Nothing is polled: the window repaints on its own events.
class WaveshaperViewContainer : public UIContainer
{
public:
    WaveshaperViewContainer(Parameter* parameter, std::string label);
    ~WaveshaperViewContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;

    std::unique_ptr<WaveshaperWindow> window;
};

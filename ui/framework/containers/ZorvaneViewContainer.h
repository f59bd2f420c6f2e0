#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/ZorvaneViews.h"

#include <memory>
#include <string>

class ParameterUI;

// Frames the animated grain display: the perspective floor with the grains on top. Bound to
// a display-only slot for its title and right click; it reads no value, so it is never
// refreshed and draws nothing of its own.
class ZorvaneViewContainer : public UIContainer
{
public:
    ZorvaneViewContainer(ParameterUI* parameter, std::string label);
    ~ZorvaneViewContainer() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState&) override {}

    std::unique_ptr<ZorvaneViewBackground> background;
    std::unique_ptr<GrainsComponent> grains;
};

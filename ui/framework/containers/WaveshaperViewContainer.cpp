/*
 * Shows a WaveshaperWindow over the container's margin area and passes the accent colour and
 * inactive flag straight on to it. On attach it stores the value tree state in the window and
 * looks up the window's vertical and horizontal parameter objects by the names in their
 * descriptions.
 */
#include "ui/framework/containers/WaveshaperViewContainer.h"

#include "engine/parameters/Parameter.h"

WaveshaperViewContainer::WaveshaperViewContainer(Parameter* p, std::string label)
    : UIContainer(p, std::move(label)), window(std::make_unique<WaveshaperWindow>())
{
    addAndMakeVisible(*window);
}

WaveshaperViewContainer::~WaveshaperViewContainer()
{
    // Destroys the window in the body, before the UIContainer base destructor runs.
    window.reset();
}

void WaveshaperViewContainer::resized()
{
    UIContainer::resized();
    // The window lies over the title row.
    window->setBounds(marginBounds());
}

void WaveshaperViewContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    window->valueTreeState = &state;
    // Without both descriptions the window keeps the state pointer but gets no parameter objects.
    if (window->verticalParameterDesc == nullptr || window->horizontalParameterDesc == nullptr)
        return;
    window->verticalParameter = state.getParameter(juce::String(window->verticalParameterDesc->name));
    window->horizontalParameter = state.getParameter(juce::String(window->horizontalParameterDesc->name));
}

void WaveshaperViewContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    window->colour = colour;
}

void WaveshaperViewContainer::setInactive(bool flag)
{
    inactive = flag;
    // Marks the container's own styling for redraw; the window gets only the flag.
    styleDirty = true;
    window->inactive = flag;
}

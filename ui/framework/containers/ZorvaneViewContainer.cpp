/*
 * Stacks a floor background and a grain animation in the same body area. The grains are added
 * second, so they draw on top of the background. They get four palette colours, are not opaque and
 * run at 30 frames per second.
 */
#include "ui/framework/containers/ZorvaneViewContainer.h"

#include "engine/parameters/Parameter.h"
#include "ui/lookandfeel/Palette.h"

ZorvaneViewContainer::ZorvaneViewContainer(ParameterUI* p, std::string label)
    : UIContainer(p, std::move(label)), background(std::make_unique<ZorvaneViewBackground>()),
      grains(std::make_unique<GrainsComponent>())
{
    grains->grainColours = { juce::Colour(Palette::red), juce::Colour(Palette::green), juce::Colour(Palette::yellow),
                             juce::Colour(Palette::accent) };
    // Not opaque, so the background shows through between the grains.
    grains->setOpaque(false);
    grains->setFramesPerSecond(30);
    addAndMakeVisible(*background);
    addAndMakeVisible(*grains);
}

ZorvaneViewContainer::~ZorvaneViewContainer()
{
    // Destroys the components in the reverse order of their creation.
    grains.reset();
    background.reset();
}

void ZorvaneViewContainer::resized()
{
    UIContainer::resized();
    const auto body = bodyBounds();
    background->setBounds(body);
    grains->setBounds(body);
}

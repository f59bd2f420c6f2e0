/*
 * Wraps a text button that shows the container's label, reports each click to the click delegate,
 * and copies colour and inactive state into its own look, which the button draws with; resized
 * fills the margins with the button.
 */
#include "ui/framework/containers/SimpleButtonContainer.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/LeftClickButton.h"

SimpleButtonContainer::SimpleButtonContainer(Parameter* p, std::string label)
    : UIContainer(p, label), button(std::make_unique<LeftClickButton<juce::TextButton>>())
{
    addAndMakeVisible(*button);
    button->setLookAndFeel(&look);
    button->setButtonText(juce::String(label));
    // The lambda captures this; the button is destroyed in the destructor, before the container's
    // other members.
    button->onClick = [this] { buttonClicked(button.get()); };
    // The look starts from the container's current colour and inactive state.
    look.accentColour = accentColour;
    look.inactive = inactive;
    hideTitle();
}

SimpleButtonContainer::~SimpleButtonContainer()
{
    // look is declared after button and so is destroyed first; detaching it and destroying the
    // button here keeps the button from using a deleted look.
    button->setLookAndFeel(nullptr);
    button.reset();
}

void SimpleButtonContainer::buttonClicked(juce::Button*)
{
    if (clickDelegate != nullptr)
        clickDelegate->buttonClicked(this);
}

void SimpleButtonContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    look.accentColour = colour;
    button->repaint();
}

void SimpleButtonContainer::setInactive(bool flag)
{
    inactive = flag;
    styleDirty = true;
    look.inactive = flag;
    button->repaint();
}

void SimpleButtonContainer::resized()
{
    UIContainer::resized();
    const float l = leftMargin(), r = rightMargin(), t = topMargin(), b = bottomMargin();
    button->setBounds(static_cast<int>(l), static_cast<int>(t), static_cast<int>(static_cast<float>(getWidth()) - l - r),
                      static_cast<int>(static_cast<float>(getHeight()) - t - b));
}

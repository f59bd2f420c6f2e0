#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include <memory>
#include <string>

class SimpleButtonContainer;

// What an owner of a push button hears of its clicks.
class SimpleButtonContainerDelegate
{
public:
    virtual ~SimpleButtonContainerDelegate() = default;
    virtual void buttonClicked(SimpleButtonContainer* button) = 0;
};

// A push button reading the container's label as given (not upper-cased), without a title
// row; bound to no parameter: each click is reported once to its delegate.
class SimpleButtonContainer : public UIContainer, public juce::Button::Listener
{
public:
    SimpleButtonContainer(Parameter* parameter, std::string label);
    ~SimpleButtonContainer() override;

    void attach(juce::AudioProcessorValueTreeState&) override {}
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void resized() override;

    void buttonClicked(juce::Button*) override;
    void buttonStateChanged(juce::Button*) override {}

    // Not owned; a member of its own, apart from the right-click delegate of every container.
    SimpleButtonContainerDelegate* clickDelegate = nullptr;
    std::unique_ptr<juce::TextButton> button;
    ButtonLookAndFeel look;
};

#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/SimpleButtonContainer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A block of switch containers laid out as a grid below the title row, filled row by row
// (two columns; an odd last item spans the rest of its row). Colour, inactive state,
// attach and refresh reach every switch.
class OnOffGroupContainerBase : public UIContainer
{
public:
    // The first parameter is the group's own (its title and right click); options are the
    // subclass's to use.
    OnOffGroupContainerBase(std::vector<ParameterBase*> parameters, std::string name, std::vector<std::string> options);
    ~OnOffGroupContainerBase() override;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;
    void resized() override;

    // An optional button laid out after the switches; it gets colour and inactive state only.
    std::unique_ptr<SimpleButtonContainer> extraButton;
    std::vector<std::unique_ptr<UIContainer>> children;
    std::size_t columns = 2;
    std::size_t itemCountOverride = 0;  // 0: as many cells as components

protected:
    // Adds a switch: visible, unnamed, its title hidden, no margins.
    void addSwitch(std::unique_ptr<OnOffContainer> child);
};

// One on/off switch per parameter (the group's own first, then the description's extra
// parameters), each reading its option text when there is one.
class OnOffGroupContainer : public OnOffGroupContainerBase
{
public:
    OnOffGroupContainer(std::vector<Parameter*> parameters, std::string label, std::vector<std::string> options);
};

// A switch over one bit of an integer-valued parameter: on while (rounded value AND mask)
// is not 0; a click asks for the opposite of what the switch shows in that bit of the
// truncated value, in a new undo transaction.
class BitFlagsContainer : public OnOffContainer
{
public:
    using OnOffContainer::OnOffContainer;
    ~BitFlagsContainer() override;

    void parameterChanged(const juce::String& parameterId, float newValue) override;
    void toggle() override;

    int bitMask = 1;
};

// One switch per bit of one integer-valued parameter: floor(log2(maximum + 1)) switches,
// switch i for bit i. As the delegate of a push button it sets all bits, or clears them
// when all are set (no undo transaction of its own).
class BitFlagsGroupContainer : public OnOffGroupContainerBase, public SimpleButtonContainerDelegate
{
public:
    BitFlagsGroupContainer(Parameter* parameter, std::string label, std::vector<std::string> options);

    // The number of switches for a parameter maximum (none below 0, at most 24).
    static int bitCount(float maximum) noexcept;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void buttonClicked(SimpleButtonContainer*) override;

    juce::RangedAudioParameter* stateParameter = nullptr;
};

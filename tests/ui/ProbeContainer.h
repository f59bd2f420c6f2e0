#pragma once

#include "ui/framework/UIContainer.h"

#include <map>
#include <memory>

// A container with no widget: what sections and rules do to containers, nothing else.
class ProbeContainer : public UIContainer
{
public:
    explicit ProbeContainer(int id) : UIContainer(nullptr, "probe " + std::to_string(id)) {}
    void attach(juce::AudioProcessorValueTreeState&) override {}
    juce::Colour colour() const { return accentColour; }
};

// One probe container per control id.
struct ProbeSet
{
    explicit ProbeSet(std::initializer_list<int> ids)
    {
        for (const int id : ids)
        {
            owned[id] = std::make_unique<ProbeContainer>(id);
            map[id] = owned[id].get();
        }
    }
    ProbeContainer& operator[](int id) { return *owned.at(id); }

    std::map<int, std::unique_ptr<ProbeContainer>> owned;
    std::map<int, UIContainer*> map;
};

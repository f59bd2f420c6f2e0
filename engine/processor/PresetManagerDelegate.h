#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ParameterList;

// What the preset manager may ask of the processor that owns it.
class PresetManagerDelegate
{
public:
    virtual ~PresetManagerDelegate() = default;

    // Takes over a new parameter state tree (a preset load or a host restore).
    virtual void replaceState(const juce::ValueTree& newState) = 0;
    // Keeps the favourites text durably; false when it could not be kept (nothing changes
    // then in what recallFavourites hands over).
    virtual bool storeFavourites(const juce::String& text) = 0;
    // Reads the kept favourites text back and hands it to the preset manager.
    virtual void recallFavourites() = 0;
    virtual ParameterList* getParameterList() = 0;
    // A deep copy of the current parameter state tree.
    virtual juce::ValueTree copyState() = 0;
};

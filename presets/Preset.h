#pragma once

#include "presets/PresetObject.h"

#include <vector>

class PresetDirectory;

struct PresetKind
{
    enum : int
    {
        user = 1,
        defaultEntry = 2,  // the "DEFAULT" entry, and every preset until its builder sets a kind
        archive = 3,       // an entry of the factory archive
        packFile = 4       // a preset file in a pack folder
    };
};

// One entry of the preset browser. Registers itself with its directory while it lives.
class Preset : public PresetObject
{
public:
    Preset(juce::String presetName, PresetDirectory* owner, std::vector<juce::String> extraTags,
           std::vector<juce::String> presetCategories);
    Preset(const juce::File& file, juce::String presetName, PresetDirectory* owner,
           std::vector<juce::String> extraTags, std::vector<juce::String> presetCategories);
    ~Preset() override;

    // The "DEFAULT" entry: kind defaultEntry, tag "ALL" only, listed in no directory's presets.
    static Preset* createDefaultEntry(PresetDirectory* allDirectory);

    // Adds or removes the "FAVOURITES" tag together with the mark.
    void setFavourite(bool on);

    int kind = PresetKind::defaultEntry;
    PresetDirectory* directory = nullptr;  // never null after construction; not owned
    bool favourite = false;
    std::vector<juce::String> tags;        // "ALL", the extra tags, "FAVOURITES" while marked
    std::vector<juce::String> categories;  // lower case, as the preset file gives them
    int zipEntryIndex = -1;                // archive entry of an archive preset

private:
    struct Unregistered {};
    Preset(Unregistered, juce::String presetName, PresetDirectory* owner);
};

// A preset read from the user's presets folder (tags "ALL", "USER"); the caller owns it.
Preset* createUserPreset(const juce::File& file, const juce::String& presetName, PresetDirectory* userDirectory,
                         std::vector<juce::String> presetCategories);

/*
 * Each Preset adds its own pointer to its directory's presets list in the main constructor and
 * removes it in the destructor, so that list follows the living presets without owning them. The
 * file constructor delegates to the main one and then sets the kind and path. createUserPreset
 * builds on the file constructor and replaces the kind. The default entry uses a private
 * constructor that skips the registration. Tags always start with "ALL".
 */
#include "presets/Preset.h"

#include "presets/PresetDirectory.h"

#include <algorithm>

namespace
{
const juce::String favouritesTag { "FAVOURITES" };
}

Preset::Preset(juce::String presetName, PresetDirectory* owner, std::vector<juce::String> extraTags,
               std::vector<juce::String> presetCategories)
    : PresetObject(std::move(presetName)), directory(owner), categories(std::move(presetCategories))
{
    jassert(directory != nullptr);
    // One slot for "ALL" plus one per extra tag; {"USER"} reserves 2.
    tags.reserve(extraTags.size() + 1);
    tags.emplace_back("ALL");
    for (auto& tag : extraTags)
        tags.push_back(std::move(tag));
    directory->presets.push_back(this);
}

Preset::Preset(const juce::File& file, juce::String presetName, PresetDirectory* owner,
               std::vector<juce::String> extraTags, std::vector<juce::String> presetCategories)
    : Preset(std::move(presetName), owner, std::move(extraTags), std::move(presetCategories))
{
    // Set after delegation, because the main constructor leaves the kind at defaultEntry.
    kind = PresetKind::packFile;
    filePath = file.getFullPathName();
}

// Not added to owner->presets, yet the directory is kept, so the destructor's erase finds nothing
// to remove.
Preset::Preset(Unregistered, juce::String presetName, PresetDirectory* owner)
    : PresetObject(std::move(presetName)), directory(owner), tags { "ALL" }
{
}

Preset* Preset::createDefaultEntry(PresetDirectory* allDirectory)
{
    return new Preset(Unregistered {}, "DEFAULT", allDirectory);
}

Preset::~Preset()
{
    if (directory != nullptr)
    {
        auto& list = directory->presets;
        // Removes every copy of this pointer from the list.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Preset::setFavourite(bool on)
{
    favourite = on;
    // Calling with true twice adds the tag twice; false removes every copy.
    if (on)
        tags.push_back(favouritesTag);
    else
        tags.erase(std::remove(tags.begin(), tags.end(), favouritesTag), tags.end());
}

Preset* createUserPreset(const juce::File& file, const juce::String& presetName, PresetDirectory* userDirectory,
                         std::vector<juce::String> presetCategories)
{
    auto* preset = new Preset(file, presetName, userDirectory, { "USER" }, std::move(presetCategories));
    // Replaces the packFile kind set by the file constructor.
    preset->kind = PresetKind::user;
    return preset;
}

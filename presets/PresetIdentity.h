#pragma once

#include <juce_core/juce_core.h>

class Preset;

// Which one preset of the list is meant. A name alone may be shared: a user preset may carry
// a factory preset's name, and packs may repeat each other's names.
struct PresetIdentity
{
    juce::String name;  // as the list shows it (upper case)
    juce::String kind;  // "factory", "user", "pack" or "default"; empty when only the name is known
    juce::String pack;  // the directory of a factory or pack preset; empty for the others

    static PresetIdentity of(const Preset& preset);

    bool isEmpty() const { return name.isEmpty(); }
    bool isUserPreset() const { return kind == "user"; }

    // The preset of this name (compared under the name rule, PresetName), kind and pack. Without a kind (a state from an earlier
    // version) or with a kind this version does not know, any preset of the name.
    bool matches(const Preset& preset) const;
    // The same, but any pack: a later version may have renamed the pack a preset came in.
    bool matchesInAnyPack(const Preset& preset) const;
    // Whether other names the same preset: the same kind and pack, and a name equal under the
    // name rule, as a re-read of the folder may find a preset's name in another spelling.
    bool isSamePresetAs(const PresetIdentity& other) const;

    bool operator==(const PresetIdentity&) const = default;
};

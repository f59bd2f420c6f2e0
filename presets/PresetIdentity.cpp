/*
 * An identity holds a preset's name, its kind as text, and its directory's name for archive and
 * pack-file presets. matchesInAnyPack compares the name, exactly or through PresetName::same, and
 * the kind. matches also compares the pack. isSamePresetAs compares two identities the same way.
 */
#include "presets/PresetIdentity.h"

#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "presets/PresetName.h"

namespace
{
juce::String kindText(int kind)
{
    switch (kind)
    {
        case PresetKind::user: return "user";
        case PresetKind::defaultEntry: return "default";
        case PresetKind::archive: return "factory";
        case PresetKind::packFile: return "pack";
        default: return {};
    }
}

// Kind text outside these four, such as empty text, matches a preset of any kind.
bool isKnownKind(const juce::String& text)
{
    return text == "user" || text == "default" || text == "factory" || text == "pack";
}

bool hasPack(int kind)
{
    return kind == PresetKind::archive || kind == PresetKind::packFile;
}
} // namespace

PresetIdentity PresetIdentity::of(const Preset& preset)
{
    PresetIdentity identity;
    identity.name = preset.name;
    identity.kind = kindText(preset.kind);
    if (hasPack(preset.kind) && preset.directory != nullptr)
        identity.pack = preset.directory->name;
    return identity;
}

bool PresetIdentity::matchesInAnyPack(const Preset& preset) const
{
    if (preset.name != name && ! PresetName::same(preset.name, name))
        return false;
    return ! isKnownKind(kind) || kindText(preset.kind) == kind;
}

bool PresetIdentity::matches(const Preset& preset) const
{
    if (! matchesInAnyPack(preset))
        return false;
    // Kinds without a pack skip the pack comparison; a pack-kind preset with no directory never
    // matches.
    return ! isKnownKind(kind) || ! hasPack(preset.kind) || (preset.directory != nullptr && preset.directory->name == pack);
}

bool PresetIdentity::isSamePresetAs(const PresetIdentity& other) const
{
    // Kind and pack must be equal exactly; only the name may differ within PresetName::same.
    return kind == other.kind && pack == other.pack && (name == other.name || PresetName::same(name, other.name));
}

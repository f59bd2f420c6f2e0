#pragma once

#include "presets/PresetFileRemoval.h"
#include "presets/PresetIdentity.h"
#include "ui/editor/PresetActionResult.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class Preset;
class PresetObject;

// What a question of the browser is about: the preset the processor's values belong to (by
// identity, which outlives its list entry and its file), and how many times those values
// were replaced (preset loads, host restores) up to then.
struct PresetInUse
{
    PresetIdentity preset;
    std::uint32_t replacements = 0;

    // The same preset with the same values: a re-read of the folder that only respells its
    // name (another file of that name now listed for it) leaves it the same.
    bool isSameAs(const PresetInUse& other) const
    {
        return replacements == other.replacements && preset.isSamePresetAs(other.preset);
    }
};

// What the preset browser asks of its owner (the header); message thread.
class PresetBrowserDelegate
{
public:
    virtual ~PresetBrowserDelegate() = default;
    virtual void directorySelected(PresetObject* directory) = 0;
    virtual void presetSelected(PresetObject* preset) = 0;
    // The overwrite confirmation was accepted.
    virtual PresetActionResult savePreset() = 0;
    // Whether SAVE for the preset in use would write over a file the folders hold now (its own,
    // or another of its name): asked first then. Read from the folder as it is, not from the
    // list, which may be older.
    virtual bool saveWritesOverAFile() = 0;
    virtual PresetActionResult savePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
    // What a delete confirmation opened now is about: the bytes of the file the preset in use
    // is listed from, as it stands.
    virtual PresetFileRemoval::Asked deleteQuestion() = 0;
    // The delete confirmation was accepted; done when the preset is gone. asked: what
    // deleteQuestion gave as the confirmation opened; a file is removed only while it holds
    // those bytes, also the one asked about.
    virtual PresetActionResult deletePreset(const PresetFileRemoval::Asked& asked) = 0;
    // The whole selection, lower case.
    virtual void categoriesChanged(std::vector<juce::String> categories) = 0;
    virtual void searchTextChanged(juce::String text) = 0;
    // The preset's mark has already changed.
    virtual void favouritesChanged(PresetObject* preset) = 0;
    // The preset's categories, read safely against the background category scan.
    virtual std::vector<juce::String> categoriesOf(const Preset* preset) = 0;
    // Whether saving under name would replace a user preset (asked before a save-as).
    virtual bool overwritesUserPreset(const juce::String& name) = 0;
    // The preset in use now: a dialog acts only while it is still the one it was opened on.
    virtual PresetInUse presetInUse() = 0;
};

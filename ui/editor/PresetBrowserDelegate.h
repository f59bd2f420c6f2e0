#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class Preset;
class PresetObject;

// What the preset browser asks of its owner (the header); message thread.
class PresetBrowserDelegate
{
public:
    virtual ~PresetBrowserDelegate() = default;
    virtual void directorySelected(PresetObject* directory) = 0;
    virtual void presetSelected(PresetObject* preset) = 0;
    // The overwrite confirmation was accepted.
    virtual void savePreset() = 0;
    virtual void savePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
    // The delete confirmation was accepted; true when the preset is gone.
    virtual bool deletePreset() = 0;
    // The whole selection, lower case.
    virtual void categoriesChanged(std::vector<juce::String> categories) = 0;
    virtual void searchTextChanged(juce::String text) = 0;
    // The preset's mark has already changed.
    virtual void favouritesChanged(PresetObject* preset) = 0;
    // The preset's categories, read safely against the background category scan.
    virtual std::vector<juce::String> categoriesOf(const Preset* preset) = 0;
    // Whether saving under name would replace a user preset (asked before a save-as).
    virtual bool overwritesUserPreset(const juce::String& name) = 0;
};

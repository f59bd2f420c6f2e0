#pragma once

#include "presets/PresetFileRemoval.h"
#include "ui/editor/PresetActionResult.h"

#include <juce_core/juce_core.h>

#include <vector>

class Preset;
class PresetDirectory;

// What the header asks of the editor; message thread.
class PluginHeaderDelegate
{
public:
    virtual ~PluginHeaderDelegate() = default;
    virtual void directorySelected(PresetDirectory* directory) = 0;
    virtual void presetSelected(Preset* preset) = 0;
    virtual PresetActionResult savePreset(Preset* preset) = 0;
    virtual PresetActionResult savePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
    // asked: what the confirmation was about as it opened (PresetManager::deleteQuestion).
    virtual PresetActionResult deletePreset(Preset* preset, const PresetFileRemoval::Asked& asked) = 0;
    virtual void categoriesChanged(std::vector<juce::String> categories) = 0;
    virtual void searchTextChanged(juce::String text) = 0;
    virtual void favouritesChanged() = 0;
    virtual void randomiseParameters() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // The browser was opened: the list may be out of date with the presets folder.
    virtual void presetBrowserOpened() = 0;
    virtual void presetBrowserClosed() = 0;
    // The previous/next arrows found nothing to step to: the list may be out of date with the
    // presets folder. Hands the header the list read again.
    virtual void rereadUserPresets() = 0;
};

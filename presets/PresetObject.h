#pragma once

#include <juce_core/juce_core.h>

// Common base of the preset tree's two node kinds (directories and presets).
class PresetObject
{
public:
    explicit PresetObject(juce::String objectName);
    virtual ~PresetObject() = default;

    PresetObject(const PresetObject&) = delete;
    PresetObject& operator=(const PresetObject&) = delete;

    // The form in which names of presets and packs are shown and compared: every letter that
    // has a capital in its capital ("café_ü" reads "CAFÉ_Ü"), one letter for one, whatever
    // locale the host runs in. Any thread.
    static juce::String upperCaseName(const juce::String& text);

    juce::String name;       // upper case (upperCaseName) for every node the product builds
    int isDirectory = 0;     // 1 for a PresetDirectory, 0 for a Preset
    juce::String filePath;   // preset file or pack folder; empty when the node has none
};

#pragma once

#include "ui/editor/Overlay.h"

#include <vector>

class Preset;
class PresetDirectory;

// The panel the preset-name button opens. Until the browser's lists are built it is an
// empty overlay covering the content area that keeps what it is handed.
class PresetBrowser : public Overlay
{
public:
    PresetBrowser() : Overlay(0.95f) {}

    void setDirectories(std::vector<PresetDirectory*> list) { directories = std::move(list); }
    void setPresets(std::vector<Preset*> list) { presets = std::move(list); }
    void selectPreset(Preset* preset) { selectedPreset = preset; }

    std::vector<PresetDirectory*> directories;
    std::vector<Preset*> presets;
    Preset* selectedPreset = nullptr;
};

#pragma once

// The preset manager: owned by the processor, reached back through PresetManagerDelegate.
// For now only its lifetime is wired in; loading, browsing, saving, favourites and the
// flags that the processor and the editor poll are added to this class as they are built.
class PresetManager
{
public:
    PresetManager() = default;
    virtual ~PresetManager() = default;

    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;
};

#pragma once

class PresetDirectory;

// Told when a directory's pack state or contents change; may be called on a download thread.
class PresetDirectoryDelegate
{
public:
    virtual ~PresetDirectoryDelegate() = default;
    virtual void directoryUpdated(PresetDirectory* directory) = 0;
};

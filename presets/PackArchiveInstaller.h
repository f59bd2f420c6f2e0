#pragma once

#include <juce_core/juce_core.h>

// Unpacks a downloaded pack archive into the pack's folder, all or nothing: every entry is
// checked before anything is written (no absolute paths, no "..", no links, bounded size),
// the archive is unpacked into a staging folder beside the files, and only a complete
// unpack is moved into place.
class PackArchiveInstaller
{
public:
    struct Limits
    {
        int maxEntries = 10000;
        juce::int64 maxTotalBytes = 1024LL * 1024 * 1024;
    };

    static bool install(const juce::File& archive, const juce::File& packFolder, Limits limits);
    static bool install(const juce::File& archive, const juce::File& packFolder);

    // An entry name that stays inside the folder it is unpacked into.
    static bool isContainedEntryName(const juce::String& entryName);
};

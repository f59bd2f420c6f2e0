#pragma once

#include "presets/PresetFileSnapshot.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

// Which file a DELETE may remove. Its question is about the file the list showed the preset
// in use from when it opened. By the answer another program may have renamed that file
// (another case of its letters, say), removed it beside a file of its name spelled otherwise
// (by case, or by a character that draws nothing), or written another file in its place, and
// a reading of the folder meanwhile may have taken that other file for the preset. The very
// file asked about, still where it was, is removed as asked; any other file only while it
// holds the very bytes the file asked about held: a preset the user never saw is never
// taken for the one asked about.
class PresetFileRemoval
{
public:
    // The file a question is about, as it stood when the question opened.
    class Asked
    {
    public:
        // file as it is now; when its bytes cannot be read (gone already), those the preset's
        // values were loaded from stand for them.
        static Asked take(const juce::File& file, std::size_t maxBytes, PresetFileSnapshot loadedFrom);

    private:
        friend class PresetFileRemoval;
        juce::File file;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> identity;  // device and inode
        PresetFileSnapshot bytes;
    };

    enum class Outcome
    {
        removed,
        notTheFileAsked,  // gone, or another file holding other bytes: nothing removed
        notRemoved        // the folder refused (cannot be written now)
    };

    // Removes candidate (the file the list takes for the preset now) when it is the very file
    // asked about, or holds its bytes. Those are read right before removing, and the file is
    // removed only while its name still leads to the file read, unchanged.
    static Outcome remove(const juce::File& candidate, const Asked& asked, std::size_t maxBytes);
};

#pragma once

#include "presets/PresetFileSnapshot.h"

#include <juce_core/juce_core.h>

#include <cstddef>

// Which file a DELETE may remove. Its question is about the preset in the file the list
// showed the preset in use from when it opened: the bytes that file held. By the answer
// another program may have renamed that file (another case of its letters, say), removed it
// beside a file of its name spelled otherwise (by case, or by a character that draws
// nothing), written another file in its place or other bytes into it, and a reading of the
// folder meanwhile may have taken another file for the preset. Whichever file the list takes
// for it is removed only while it holds the very bytes asked about: which file it is (its
// name, device and inode) proves nothing, since a file rewritten in place keeps them and a
// file made anew may get a freed inode number back.
class PresetFileRemoval
{
public:
    // The bytes a question is about, as its file held them when the question opened.
    class Asked
    {
    public:
        // file's bytes as they are now; when they cannot be read (gone already), those the
        // preset's values were loaded from stand for them. Without either nothing is removed.
        static Asked take(const juce::File& file, std::size_t maxBytes, PresetFileSnapshot loadedFrom);

    private:
        friend class PresetFileRemoval;
        PresetFileSnapshot bytes;
    };

    enum class Outcome
    {
        removed,
        notTheFileAsked,  // gone, or holding other bytes (or none that can be read): nothing removed
        notRemoved        // the folder refused (cannot be written now)
    };

    // Removes candidate (the file the list takes for the preset now) when it holds the bytes
    // asked about. Those are read right before removing, and the file is removed only while
    // its name still leads to the file read, unchanged.
    static Outcome remove(const juce::File& candidate, const Asked& asked, std::size_t maxBytes);
};

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The bytes a preset file held when the values in use were loaded from it or saved to it,
// so that a later rewrite by another program or instance, or another file now listed under
// its name, shows: the values in use are then no longer that preset's. Preset files are
// small, and the bytes are compared only when the folder is read again.
class PresetFileSnapshot
{
public:
    // Reads the file (a regular file of at most maxBytes) and remembers its bytes; an empty
    // snapshot when it cannot be read.
    static PresetFileSnapshot take(const juce::File& file, std::size_t maxBytes);

    bool isEmpty() const noexcept { return ! taken; }
    const juce::MemoryBlock& bytes() const noexcept { return contents; }

    // Whether file holds the remembered bytes now, whatever its name or status (renamed,
    // copied or touched, it still holds the values); false for an empty snapshot.
    bool isStillHeldBy(const juce::File& file, std::size_t maxBytes) const;

private:
    juce::MemoryBlock contents;
    bool taken = false;
};

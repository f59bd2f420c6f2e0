#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reads files that come from outside (presets, pack info, pack images, the settings file,
// audio files dropped on a view) only when they are regular files, and never more than a
// limit: a link to a device such as /dev/zero would otherwise be read to its end and a named
// pipe would block the reader. The limit holds for what is read, not for the size the file
// system reports.
class OutsideFile
{
public:
    enum class Status
    {
        ok,
        missing,  // nothing at the path (a dangling link included)
        refused   // not a regular file, larger than the limit, or unreadable
    };

    struct Contents
    {
        Status status = Status::missing;
        juce::MemoryBlock data;
    };

    // True when the path names a regular file, following links.
    static bool isRegularFile(const juce::File& file);

    // The file's bytes when it is a regular file of at most maxBytes.
    static Contents read(const juce::File& file, std::size_t maxBytes);

    // A stream over the file when it is a regular file, following links; null otherwise. For
    // readers that take only part of a file; the caller bounds what it reads.
    static std::unique_ptr<juce::InputStream> open(const juce::File& file);
};

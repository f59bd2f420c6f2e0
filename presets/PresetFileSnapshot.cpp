/*
 * take reads the file through OutsideFile::read with a size limit and keeps the bytes and a taken
 * flag; isStillHeldBy reads again and compares the two byte for byte.
 */
#include "presets/PresetFileSnapshot.h"

#include "presets/OutsideFile.h"

PresetFileSnapshot PresetFileSnapshot::take(const juce::File& file, std::size_t maxBytes)
{
    PresetFileSnapshot snapshot;
    auto read = OutsideFile::read(file, maxBytes);
    if (read.status != OutsideFile::Status::ok)
        return snapshot;
    snapshot.contents.swapWith(read.data);
    // A read that succeeds with no bytes still counts as taken.
    snapshot.taken = true;
    return snapshot;
}

bool PresetFileSnapshot::isStillHeldBy(const juce::File& file, std::size_t maxBytes) const
{
    if (isEmpty())
        return false;
    const auto now = take(file, maxBytes);
    return ! now.isEmpty() && now.contents == contents;
}

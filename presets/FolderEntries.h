#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The entries of a folder, read with opendir/readdir in place of JUCE's directory iteration,
// which turns every name it meets into text unchecked (see engine/text/Utf8Text.h). A name
// that is not strict UTF-8 (a Latin-1 name another system left behind) is left out: the
// product neither lists, nor moves, nor writes under such a name. "." and ".." never appear.
namespace FolderEntries
{
enum class Hidden
{
    listed,
    skipped  // names that start with "."
};

// The names in the folder, in the order the file system gives them; none when it cannot be read.
std::vector<juce::String> namesIn(const juce::File& folder, Hidden hidden);

// Removes the folder and everything below it, whatever its entries are called, without
// following links. True when nothing of it is left.
bool removeRecursively(const juce::File& folder);
} // namespace FolderEntries

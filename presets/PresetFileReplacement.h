#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// How a save puts a preset file in place, through FileReplacement: a temporary file beside
// the target (beside the file a linked preset leads to) reaches the disk and then replaces
// it in one step, so that a save cut short, even by a power cut, leaves the earlier file
// whole. A target with no write bit is not replaced; a replaced one keeps its permissions.
// Once the new file has its name the save counts as done, whatever the folder's sync says.
// The temporary name is short and of one length whatever the target's
// (".qpzset-<16 hex digits>.tmp"): it fits beside any file whose own name fits, however long.
// (Earlier versions named it after the target, ".<name>.qpzset.<tag>.tmp", which a long file
// name pushed past the file system's 255 bytes.) Any thread.
namespace PresetFileReplacement
{
enum class Outcome
{
    written,
    nameTooLong,  // the folder's file system takes no name that long
    diskFull,
    diskError,  // the disk could not take the bytes (an I/O error, also while syncing them)
    readOnly,   // the target has no write bit: kept as it is
    tooLarge,   // past the largest file the system lets this program write
    linkLoop,   // the target's links go round in a loop or on past maxLinks
    linkedFolderNotWritable,  // the folder that the target's links lead to refused
    accessListNotKept,        // the target's ACL could not be read or given to the new file
    attributesNotKept,        // nor its extended attributes
    notWritable
};

Outcome write(const void* data, std::size_t size, const juce::File& target);

// A fresh temporary name beside target: hidden, never ending in the preset extension, and
// another one for each save, so that two instances saving at once never share one.
juce::File temporaryFileFor(const juce::File& target);
// What a save cut short may leave behind, in this form or the earlier one.
bool isTemporaryFile(const juce::File& file);

// Why a save did not happen, in a few words for the user; empty for a written file.
juce::String reasonFor(Outcome outcome);
} // namespace PresetFileReplacement

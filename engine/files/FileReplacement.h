#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Puts new bytes in place of a file so that a cut at any moment, even a power cut, leaves the
// old file or the new one whole: the bytes go to a temporary file beside it and reach the
// disk, that file is renamed over it in one step, then the folder reaches the disk too.
// Presets and the settings file are written so. Any thread.
//
// The path's symbolic links are followed (a relative one from the link's own folder, at
// most maxLinks of them): the file at the end of the chain is replaced and the links stay,
// so a preset or settings file linked in from a synced folder gets the new bytes there. A
// link whose file went is written where it points, when that folder is there. A hard link
// is a name of its own: the name given gets a new file, other names keep the old bytes.
//
// A file with no write bit is not replaced (ReplacedFileMode). A replaced file's permission
// bits, its access ACL (AccessControlList) and, where the system lets this user set it, its
// group carry over (where not, the bits and the ACL narrow so that the other group gains
// nothing), and the temporary file is never open to anyone the old file was not open to, not
// even for a moment: it is created with its owner's bits alone, which keep a folder's default
// ACL from reaching anyone, and has its group, its ACL (or none) and its bits before any byte
// goes in. Its user extended attributes carry over too (ExtendedAttributes). Where the ACL or
// the attributes cannot be kept, the file is not replaced. A new file takes the usual 0644
// narrowed by the umask (and the folder's default ACL).
namespace FileReplacement
{
// As many links as the system itself follows in one path.
constexpr int maxLinks = 40;

struct Result
{
    enum class Status
    {
        replaced,  // the file holds the new bytes
        readOnly,  // the file has no write bit: left as it is
        failed     // nothing changed: error says why
    };
    // Where a failure came from: following the links, carrying over the access ACL or the
    // extended attributes, or making, writing and renaming the file in its folder.
    enum class Step
    {
        links,
        accessList,
        attributes,
        file
    };
    Status status = Status::failed;
    int error = 0;  // the errno of the step that failed
    Step step = Step::file;
    // The links led into another folder than the path's own: that folder refused.
    bool elsewhere = false;
};

// target: an absolute path. temporaryName: a file name for the new bytes, made afresh for
// each call, so that two writers at once never share one (created beside the file that is
// replaced, never over an existing one).
Result replace(const juce::String& target, const void* data, std::size_t size, const juce::String& temporaryName);

// ".<kind>-<16 hex digits>.tmp", hidden, another one each time, also on threads drawing at
// once: a short name of one length that fits beside any file whose own name fits.
juce::String hiddenTemporaryName(const juce::String& kind);
} // namespace FileReplacement

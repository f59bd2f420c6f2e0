/*
 * write hands the target path, the bytes and a temporary name to FileReplacement::replace, then
 * maps its status. replaced becomes written, readOnly stays readOnly, and failed goes through
 * outcomeOf, which checks the system error first, then the failing step, then whether the failure
 * was behind a link. reasonFor turns each outcome into a short reason for the user.
 * temporaryFileFor and isTemporaryFile name and recognise the files a save leaves beside the
 * target.
 */
#include "presets/PresetFileReplacement.h"

#include "engine/files/FileReplacement.h"

#include <cerrno>

namespace
{
// isTemporaryFile checks for this ending.
constexpr const char* temporaryExtension = ".tmp";

PresetFileReplacement::Outcome outcomeOf(const FileReplacement::Result& result)
{
    using Outcome = PresetFileReplacement::Outcome;
    using Step = FileReplacement::Result::Step;
    // What the disk or the system says, wherever it came from, then what stopped the step.
    switch (result.error)
    {
        case ENAMETOOLONG: return Outcome::nameTooLong;
        case ENOSPC:
        // A used-up quota is reported the same as a full disk.
        case EDQUOT: return Outcome::diskFull;
        case EIO: return Outcome::diskError;
        case EFBIG: return Outcome::tooLarge;
        case ELOOP: return Outcome::linkLoop;
        default: break;
    }
    switch (result.step)
    {
        case Step::accessList: return Outcome::accessListNotKept;
        case Step::attributes: return Outcome::attributesNotKept;
        // Link and file steps have no outcome of their own; they fall to the elsewhere check.
        case Step::links:
        case Step::file: break;
    }
    return result.elsewhere ? Outcome::linkedFolderNotWritable : Outcome::notWritable;
}
} // namespace

PresetFileReplacement::Outcome PresetFileReplacement::write(const void* data, std::size_t size,
                                                            const juce::File& target)
{
    // Only the temporary file's name is passed, not its path.
    const auto result = FileReplacement::replace(target.getFullPathName(), data, size,
                                                 temporaryFileFor(target).getFileName());
    switch (result.status)
    {
        case FileReplacement::Result::Status::replaced: return Outcome::written;
        case FileReplacement::Result::Status::readOnly: return Outcome::readOnly;
        case FileReplacement::Result::Status::failed: break;
    }
    return outcomeOf(result);
}

juce::File PresetFileReplacement::temporaryFileFor(const juce::File& target)
{
    // The extension is passed without its dot: ".xml" becomes "xml"; a target with no extension
    // gives empty text.
    return target.getSiblingFile(FileReplacement::hiddenTemporaryName(target.getFileExtension().substring(1)));
}

bool PresetFileReplacement::isTemporaryFile(const juce::File& file)
{
    // ".a.tmp" matches; "a.tmp" does not, for want of the leading dot.
    return file.getFileName().startsWithChar('.') && file.getFileName().endsWith(temporaryExtension);
}

juce::String PresetFileReplacement::reasonFor(Outcome outcome)
{
    // notWritable, and any value not listed, falls to the general reason after the switch.
    switch (outcome)
    {
        case Outcome::written: return {};
        case Outcome::nameTooLong: return "the name is too long for the presets folder";
        case Outcome::diskFull: return "the disk is full";
        case Outcome::diskError: return "the disk reported an error";
        case Outcome::readOnly: return "the preset's file is read-only";
        case Outcome::tooLarge: return "the preset's file would be larger than the system allows";
        case Outcome::linkLoop: return "the preset's link goes round in a loop or through too many links";
        case Outcome::linkedFolderNotWritable: return "the folder the preset's link leads to cannot be written";
        case Outcome::accessListNotKept: return "the preset's access list (ACL) cannot be kept";
        case Outcome::attributesNotKept: return "the preset's extended attributes cannot be kept";
        case Outcome::notWritable: break;
    }
    return "the presets folder cannot be written";
}

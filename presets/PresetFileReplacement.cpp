#include "presets/PresetFileReplacement.h"

#include "presets/ReplacedFileMode.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* temporaryExtension = ".tmp";

PresetFileReplacement::Outcome outcomeOf(int error)
{
    switch (error)
    {
        case ENAMETOOLONG: return PresetFileReplacement::Outcome::nameTooLong;
        case ENOSPC:
        case EDQUOT: return PresetFileReplacement::Outcome::diskFull;
        case EIO: return PresetFileReplacement::Outcome::diskError;
        default: return PresetFileReplacement::Outcome::notWritable;
    }
}

// The error of writing all of data to fd, or 0.
int writeAll(int fd, const char* data, std::size_t size)
{
    for (std::size_t done = 0; done < size;)
    {
        const auto n = ::write(fd, data + done, size - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 ? errno : EIO;
    }
    return 0;
}

// The error of making the folder's entries durable, or 0: a rename reaches the disk only
// with its folder. A folder this user may not read, or a file system that syncs no
// folders (EINVAL), offers no way to do more.
int syncFolder(const juce::File& folder)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}
} // namespace

PresetFileReplacement::Outcome PresetFileReplacement::write(const void* data, std::size_t size,
                                                            const juce::File& target)
{
    const auto temporaryPath = temporaryFileFor(target).getFullPathName();
    const auto targetPath = target.getFullPathName();
    struct stat replaced {};
    const bool replacing = ::stat(targetPath.toRawUTF8(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    if (replacing && ReplacedFileMode::forbidsReplacing(replaced.st_mode))
        return Outcome::readOnly;

    const int fd = ::open(temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return outcomeOf(errno);
    int error = writeAll(fd, static_cast<const char*>(data), size);
    if (error == 0 && replacing && ::fchmod(fd, ReplacedFileMode::keptPermissions(replaced.st_mode)) != 0)
        error = errno;
    // The bytes reach the disk before the name moves over the old file: some file systems
    // (XFS, ext4 without auto_da_alloc) would otherwise leave an empty file after a power cut,
    // and the earlier preset with it.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Some file systems report a full disk only as the file closes.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporaryPath.toRawUTF8(), targetPath.toRawUTF8()) != 0)
        error = errno;
    if (error != 0)
    {
        ::unlink(temporaryPath.toRawUTF8());
        return outcomeOf(error);
    }
    // Moved in place: the file holds the new bytes whatever the folder's sync says, but a
    // save the disk may not keep is not reported as done.
    if (const int folderError = syncFolder(target.getParentDirectory()); folderError != 0)
        return outcomeOf(folderError);
    return Outcome::written;
}

juce::File PresetFileReplacement::temporaryFileFor(const juce::File& target)
{
    const auto tag = juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()).paddedLeft('0', 16);
    return target.getSiblingFile("." + target.getFileExtension().substring(1) + "-" + tag + temporaryExtension);
}

bool PresetFileReplacement::isTemporaryFile(const juce::File& file)
{
    return file.getFileName().startsWithChar('.') && file.getFileName().endsWith(temporaryExtension);
}

juce::String PresetFileReplacement::reasonFor(Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::written: return {};
        case Outcome::nameTooLong: return "the name is too long for the presets folder";
        case Outcome::diskFull: return "the disk is full";
        case Outcome::diskError: return "the disk reported an error";
        case Outcome::readOnly: return "the preset's file is read-only";
        case Outcome::notWritable: break;
    }
    return "the presets folder cannot be written";
}

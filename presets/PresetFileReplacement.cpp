#include "presets/PresetFileReplacement.h"

#include <cerrno>

#include <fcntl.h>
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
} // namespace

PresetFileReplacement::Outcome PresetFileReplacement::write(const void* data, std::size_t size,
                                                            const juce::File& target)
{
    const auto temporaryPath = temporaryFileFor(target).getFullPathName();
    const auto targetPath = target.getFullPathName();
    const int fd = ::open(temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return outcomeOf(errno);
    int error = writeAll(fd, static_cast<const char*>(data), size);
    // Some file systems report a full disk only as the file closes.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporaryPath.toRawUTF8(), targetPath.toRawUTF8()) != 0)
        error = errno;
    if (error == 0)
        return Outcome::written;
    ::unlink(temporaryPath.toRawUTF8());
    return outcomeOf(error);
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
        case Outcome::notWritable: break;
    }
    return "the presets folder cannot be written";
}

#include "presets/OutsideFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor(int descriptor) : fd(descriptor) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;

    const int fd;
};
} // namespace

bool OutsideFile::isRegularFile(const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    return path.isNotEmpty() && ::stat(path.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

OutsideFile::Contents OutsideFile::read(const juce::File& file, std::size_t maxBytes)
{
    Contents result;
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return result;

    // Looked at before opening, because opening some devices already does something...
    struct stat info {};
    if (::stat(path.toRawUTF8(), &info) != 0)
    {
        result.status = errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::refused;
        return result;
    }
    result.status = Status::refused;
    if (! S_ISREG(info.st_mode))
        return result;

    // ...and again after opening, since the path may have been replaced meanwhile. Without
    // O_NONBLOCK, opening a named pipe waits for a writer.
    const ScopedDescriptor descriptor(::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.fd < 0 || ::fstat(descriptor.fd, &info) != 0 || ! S_ISREG(info.st_mode))
        return result;

    // One byte more than allowed tells a file at the limit from a larger one.
    const auto wanted = maxBytes + 1;
    const auto expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : std::size_t { 0 };
    juce::MemoryBlock data(juce::jmin(wanted, juce::jmax(expected + 1, std::size_t { 4096 })));
    std::size_t used = 0;
    while (used < wanted)
    {
        if (used == data.getSize())
            data.setSize(juce::jmin(wanted, data.getSize() * 2));
        const auto got = ::read(descriptor.fd, static_cast<char*>(data.getData()) + used, data.getSize() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return result;
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > maxBytes)
        return result;

    data.setSize(used);
    result.data = std::move(data);
    result.status = Status::ok;
    return result;
}

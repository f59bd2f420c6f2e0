/*
 * Opens outside files only after showing they are regular files, then reads them through raw
 * descriptors. openRegular stats the path, opens it without blocking and checks the opened
 * descriptor again, reporting missing, refused or ok through its out parameter. read copies at
 * most maxBytes plus one byte into a growing block. open hands the descriptor to
 * RegularFileStream, which then owns and closes it. ScopedDescriptor closes the descriptor on
 * every early return until release passes it on.
 */
#include "presets/OutsideFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace
{
// Owns one descriptor, -1 meaning none; a move leaves the source at -1, so only one owner closes
// it.
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor(int descriptor) : fd(descriptor) {}
    ScopedDescriptor(ScopedDescriptor&& other) noexcept : fd(other.release()) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;

    // Gives the descriptor to the caller, who must close it from then on.
    int release() noexcept { return std::exchange(fd, -1); }

    // -1 when the open failed.
    int fd;
};

// Opens the file at the path for reading when it is a regular file; status says why not.
ScopedDescriptor openRegular(const juce::String& path, OutsideFile::Status& status, struct stat& info)
{
    // Starts as missing, so an empty path reports missing.
    status = OutsideFile::Status::missing;
    if (path.isEmpty())
        return ScopedDescriptor(-1);

    // Looked at before opening, because opening some devices already does something...
    if (::stat(path.toRawUTF8(), &info) != 0)
    {
        // stat follows links, so ENOENT or ENOTDIR also covers a dangling link; any other error,
        // such as a denied permission, is a refusal.
        if (errno != ENOENT && errno != ENOTDIR)
            status = OutsideFile::Status::refused;
        return ScopedDescriptor(-1);
    }
    // From here on the path exists, so every early return is a refusal.
    status = OutsideFile::Status::refused;
    if (! S_ISREG(info.st_mode))
        return ScopedDescriptor(-1);

    // ...and again after opening, since the path may have been replaced meanwhile. Without
    // O_NONBLOCK, opening a named pipe waits for a writer.
    ScopedDescriptor descriptor(::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // fstat checks the object that was actually opened, not whatever the path names now.
    if (descriptor.fd < 0 || ::fstat(descriptor.fd, &info) != 0 || ! S_ISREG(info.st_mode))
        return ScopedDescriptor(-1);
    status = OutsideFile::Status::ok;
    return descriptor;
}

// Reads an open regular file from where it is asked to.
class RegularFileStream : public juce::InputStream
{
public:
    // Takes ownership of the descriptor; total is the size fstat gave at open and does not follow
    // later changes to the file.
    RegularFileStream(int descriptor, juce::int64 bytes) : fd(descriptor), total(bytes) {}
    ~RegularFileStream() override { ::close(fd); }

    juce::int64 getTotalLength() override { return total; }
    // Compares against the size at open, not the current end of the file.
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition(juce::int64 newPosition) override
    {
        // A seek to the current position succeeds without a system call.
        if (newPosition == position)
            return true;
        // lseek accepts positions past the end; a read there returns 0 bytes.
        if (newPosition < 0 || ::lseek(fd, static_cast<off_t>(newPosition), SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

    int read(void* destination, int count) override
    {
        int done = 0;
        while (done < count)
        {
            // read may return fewer bytes than asked, so this loops; EINTR retries, while end of
            // file or an error stops with what was read so far.
            const auto got = ::read(fd, static_cast<char*>(destination) + done, static_cast<std::size_t>(count - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<int>(got);
        }
        // position advances only by the bytes read, so it stays in step with the descriptor's
        // offset.
        position += done;
        return done;
    }

private:
    const int fd;
    const juce::int64 total;
    juce::int64 position = 0;
};
} // namespace

bool OutsideFile::isRegularFile(const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    // stat follows links, so a link to a regular file counts.
    return path.isNotEmpty() && ::stat(path.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

OutsideFile::Contents OutsideFile::read(const juce::File& file, std::size_t maxBytes)
{
    Contents result;
    struct stat info {};
    const auto descriptor = openRegular(file.getFullPathName(), result.status, info);
    if (result.status != Status::ok)
        return result;
    // Reset so that every failure below, a read error or an oversize file, reports refused.
    result.status = Status::refused;

    // One byte more than allowed tells a file at the limit from a larger one.
    const auto wanted = maxBytes + 1;
    // A size of zero or less gives 0; the loop still reads until end of file.
    const auto expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : std::size_t { 0 };
    // Example: maxBytes 1000 and a 10-byte file give wanted 1001 and expected + 1 = 11, so the
    // 4096 floor is capped to 1001.
    juce::MemoryBlock data(juce::jmin(wanted, juce::jmax(expected + 1, std::size_t { 4096 })));
    std::size_t used = 0;
    while (used < wanted)
    {
        // Doubles when full, capped at wanted, so a file larger than its reported size is still
        // read only up to maxBytes + 1.
        if (used == data.getSize())
            data.setSize(juce::jmin(wanted, data.getSize() * 2));
        const auto got = ::read(descriptor.fd, static_cast<char*>(data.getData()) + used, data.getSize() - used);
        if (got < 0 && errno == EINTR)
            continue;
        // Any other read error refuses the whole file.
        if (got < 0)
            return result;
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    // Any byte past maxBytes means the file is too large.
    if (used > maxBytes)
        return result;

    // Shrinks the block to the bytes actually read.
    data.setSize(used);
    result.data = std::move(data);
    result.status = Status::ok;
    return result;
}

std::unique_ptr<juce::InputStream> OutsideFile::open(const juce::File& file)
{
    auto status = Status::missing;
    struct stat info {};
    auto descriptor = openRegular(file.getFullPathName(), status, info);
    if (status != Status::ok)
        return nullptr;
    // release passes ownership to the stream; the length is the size fstat gave.
    return std::make_unique<RegularFileStream>(descriptor.release(), static_cast<juce::int64>(info.st_size));
}

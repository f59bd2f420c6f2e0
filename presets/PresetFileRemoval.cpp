#include "presets/PresetFileRemoval.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Which file a path leads to (following links, as the list does), with its size and times:
// a file replaced or written over in place while it is read shows.
struct Look
{
    std::pair<std::uint64_t, std::uint64_t> identity;
    std::array<std::int64_t, 5> stamp;

    bool operator==(const Look&) const = default;
};

std::optional<Look> lookAt(const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName();
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &info) != 0 || ! S_ISREG(info.st_mode))
        return std::nullopt;
    return Look { { static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino) },
                  { static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                    static_cast<std::int64_t>(info.st_mtim.tv_nsec), static_cast<std::int64_t>(info.st_ctim.tv_sec),
                    static_cast<std::int64_t>(info.st_ctim.tv_nsec) } };
}
} // namespace

PresetFileRemoval::Asked PresetFileRemoval::Asked::take(const juce::File& file, std::size_t maxBytes,
                                                         PresetFileSnapshot loadedFrom)
{
    Asked asked;
    asked.bytes = PresetFileSnapshot::take(file, maxBytes);
    if (asked.bytes.isEmpty())
        asked.bytes = std::move(loadedFrom);
    return asked;
}

PresetFileRemoval::Outcome PresetFileRemoval::remove(const juce::File& candidate, const Asked& asked,
                                                     std::size_t maxBytes)
{
    // Also the file asked about is compared: rewritten in place, or made anew on its freed
    // inode, it is the same file by name and inode and holds another preset.
    const auto before = lookAt(candidate);
    if (! before.has_value() || ! asked.bytes.isStillHeldBy(candidate, maxBytes) || lookAt(candidate) != before)
        return Outcome::notTheFileAsked;
    if (::unlink(candidate.getFullPathName().toRawUTF8()) == 0)
        return Outcome::removed;
    return errno == ENOENT ? Outcome::notTheFileAsked : Outcome::notRemoved;
}

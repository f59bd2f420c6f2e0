/*
 * Lists and deletes folder entries through POSIX calls, so every name is handled as the raw bytes
 * the file system gives. namesIn reads the folder with readdir and keeps only the names
 * Utf8Text::toText accepts. removeRecursively walks the tree with calls relative to an open folder
 * (fstatat, openat, unlinkat), removing each child before its parent and never following a link.
 */
#include "presets/FolderEntries.h"

#include "engine/text/Utf8Text.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool isDotOrDotDot(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Removes what `name` names inside the open folder `parent`; its own entries first.
bool removeBelow(int parent, const char* name)
{
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW makes a link count as the link itself, not its target, and an entry that
    // is already gone counts as removed.
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // Anything that is not a folder, a link included, is unlinked directly.
    if (! S_ISDIR(info.st_mode))
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;

    // O_NOFOLLOW makes this open fail if the name became a link after the fstatat check, so a
    // swapped-in link is never descended into.
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    // On success fdopendir owns the descriptor and closedir closes it, so only the failure path
    // closes it by hand.
    auto* dir = ::fdopendir(folder);
    if (dir == nullptr)
    {
        ::close(folder);
        return false;
    }
    bool ok = true;
    while (const auto* entry = ::readdir(dir))
        if (! isDotOrDotDot(entry->d_name))
            ok = removeBelow(::dirfd(dir), entry->d_name) && ok;
    ::closedir(dir);
    // The folder goes last; the result is false if it or any entry below it could not be removed.
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}
} // namespace

namespace FolderEntries
{
std::vector<juce::String> namesIn(const juce::File& folder, Hidden hidden)
{
    std::vector<juce::String> names;
    // A default File has an empty path; an empty list is returned rather than opening anything.
    if (folder == juce::File())
        return names;
    if (auto* dir = ::opendir(folder.getFullPathName().toRawUTF8()))
    {
        while (const auto* entry = ::readdir(dir))
        {
            if (isDotOrDotDot(entry->d_name) || (hidden == Hidden::skipped && entry->d_name[0] == '.'))
                continue;
            // A name that is not strict UTF-8 yields no text and is skipped.
            if (auto name = Utf8Text::toText(entry->d_name))
                names.push_back(std::move(*name));
        }
        ::closedir(dir);
    }
    return names;
}

bool removeRecursively(const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // With an empty path, fstatat would fail with ENOENT and removeBelow would report success, so
    // an empty path is refused here.
    if (path.isEmpty())
        return false;
    return removeBelow(AT_FDCWD, path.toRawUTF8());
}
} // namespace FolderEntries

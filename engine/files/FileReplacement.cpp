#include "engine/files/FileReplacement.h"

#include "engine/files/AccessControlList.h"
#include "engine/files/ExtendedAttributes.h"
#include "engine/files/ReplacedFileMode.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Result = FileReplacement::Result;
using Step = FileReplacement::Result::Step;

Result failedAt(Step step, int error) { return { Result::Status::failed, error != 0 ? error : EIO, step }; }

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Follows the chain of symbolic links at the end of path, in place: the error that stops it
// (ELOOP past maxLinks), or 0. A path with nothing at its end (a new file, or where a link
// whose file went points) is where it stops. A relative link is taken from its own folder,
// as written: folders on the way may be links themselves, so ".." is left to the system.
int followLinks(std::string& path)
{
    for (int links = 0;; ++links)
    {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (! S_ISLNK(info.st_mode))
            return 0;
        if (links == FileReplacement::maxLinks)
            return ELOOP;

        char target[PATH_MAX];
        const auto length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) >= sizeof target)
            return ENAMETOOLONG;
        const std::string next(target, static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : folderOf(path) + "/" + next;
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

// What a replaced file hands on besides its bytes, read before the new file is made.
struct KeptFromReplaced
{
    struct stat info {};
    std::optional<std::string> accessList;
    std::vector<ExtendedAttributes::Attribute> attributes;
};

// Gives the new file the replaced one's group (where this user may), its access ACL or none,
// its user attributes and then its permission bits; a failure says at which step. Until the
// ACL is in place the file is open to its owner alone, whatever its group.
Result takeOver(int fd, const KeptFromReplaced& replaced)
{
    struct stat created {};
    if (::fstat(fd, &created) != 0)
        return failedAt(Step::file, errno);
    // Only root or a member of that group may set it; anyone else keeps their own group.
    if (created.st_gid != replaced.info.st_gid && ::fchown(fd, static_cast<uid_t>(-1), replaced.info.st_gid) == 0)
        created.st_gid = replaced.info.st_gid;
    const bool sameGroup = created.st_gid == replaced.info.st_gid;

    auto accessList = replaced.accessList;
    if (accessList.has_value() && ! sameGroup)
        accessList = AccessControlList::forAnotherGroup(*accessList);
    const auto listedBits = accessList.has_value() ? AccessControlList::permissionsOf(*accessList) : std::nullopt;
    if (replaced.accessList.has_value() && ! listedBits.has_value())
        return failedAt(Step::accessList, EINVAL);
    if (const int error = AccessControlList::giveTo(fd, accessList); error != 0)
        return failedAt(Step::accessList, error);
    if (const int error = ExtendedAttributes::giveTo(fd, replaced.attributes); error != 0)
        return failedAt(Step::attributes, error);

    // A chmod sets an ACL's mask: with an ACL, the bits it shows leave it as it was given.
    const auto mode = listedBits.has_value() ? *listedBits
                                             : ReplacedFileMode::keptPermissions(replaced.info.st_mode, sameGroup);
    if (::fchmod(fd, mode) != 0)
        return failedAt(Step::file, errno);
    return { Result::Status::replaced, 0 };
}

// Whether folder, where the links led, is another folder than givenFolder, the path's own.
bool isAnotherFolder(const std::string& folder, const std::string& givenFolder)
{
    if (folder == givenFolder)
        return false;
    struct stat given {}, reached {};
    if (::stat(givenFolder.c_str(), &given) != 0)
        return false;
    if (::stat(folder.c_str(), &reached) != 0)
        return true;
    return given.st_dev != reached.st_dev || given.st_ino != reached.st_ino;
}

// 64 bits from the kernel's generator, which any thread may draw from at once.
std::uint64_t randomTag()
{
    std::uint64_t tag = 0;
    for (;;)
    {
        const auto n = ::getrandom(&tag, sizeof tag, 0);
        if (n == static_cast<ssize_t>(sizeof tag))
            return tag;
        if (n < 0 && errno != EINTR)
            break;
    }
    // A kernel without getrandom: an engine of each thread's own, seeded once.
    thread_local std::mt19937_64 engine { std::random_device {}() };
    return engine();
}

// Makes the folder's entries durable: a rename reaches the disk only with its folder.
// A folder this user may not read, or a file system that syncs no folders, offers no way to
// do more; an error here comes after the rename, when the file already holds the new bytes.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void) ::fsync(fd);
    ::close(fd);
}
} // namespace

FileReplacement::Result FileReplacement::replace(const juce::String& target, const void* data, std::size_t size,
                                                 const juce::String& temporaryName)
{
    const auto givenPath = target.toStdString();
    auto finalPath = givenPath;
    const int linkError = followLinks(finalPath);
    const auto folder = folderOf(finalPath);
    const auto refused = [&](Result result) {
        result.elsewhere = isAnotherFolder(folder, folderOf(givenPath));
        return result;
    };
    if (linkError != 0)
        return refused(failedAt(Step::links, linkError));
    const auto temporaryPath = folder + "/" + temporaryName.toStdString();

    KeptFromReplaced replaced;
    const bool replacing = ::lstat(finalPath.c_str(), &replaced.info) == 0 && S_ISREG(replaced.info.st_mode);
    if (replacing && ReplacedFileMode::forbidsReplacing(replaced.info.st_mode))
        return { Result::Status::readOnly, 0 };
    if (replacing)
    {
        auto accessList = AccessControlList::of(finalPath);
        if (accessList.error != 0)
            return refused(failedAt(Step::accessList, accessList.error));
        replaced.accessList = std::move(accessList.value);
        auto attributes = ExtendedAttributes::userAttributesOf(finalPath);
        if (attributes.error != 0)
            return refused(failedAt(Step::attributes, attributes.error));
        replaced.attributes = std::move(attributes.attributes);
    }

    // The umask can only narrow what it is created with, and a folder's default ACL reaches
    // no one through the owner's bits; a replacement then takes over the group, the ACL and
    // the exact bits before any byte goes in.
    const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          replacing ? ReplacedFileMode::whileWriting(replaced.info.st_mode) : mode_t { 0644 });
    if (fd < 0)
        return refused(failedAt(Step::file, errno));
    auto result = replacing ? takeOver(fd, replaced) : Result { Result::Status::replaced, 0 };
    if (result.error == 0)
        if (const int error = writeAll(fd, static_cast<const char*>(data), size); error != 0)
            result = failedAt(Step::file, error);
    // The bytes reach the disk before the name moves over the old file: some file systems
    // (XFS, ext4 without auto_da_alloc) would otherwise leave an empty file after a power cut,
    // and the earlier file with it.
    if (result.error == 0 && ::fsync(fd) != 0)
        result = failedAt(Step::file, errno);
    // Some file systems report a full disk only as the file closes.
    if (::close(fd) != 0 && result.error == 0)
        result = failedAt(Step::file, errno);
    if (result.error == 0 && ::rename(temporaryPath.c_str(), finalPath.c_str()) != 0)
        result = failedAt(Step::file, errno);
    if (result.error != 0)
    {
        ::unlink(temporaryPath.c_str());
        return refused(result);
    }
    // Moved in place: the file holds the new bytes, whatever the folder's sync says now.
    syncFolder(folder);
    return { Result::Status::replaced, 0 };
}

juce::String FileReplacement::hiddenTemporaryName(const juce::String& kind)
{
    const auto tag = juce::String::toHexString(static_cast<juce::int64>(randomTag())).paddedLeft('0', 16);
    return "." + kind + "-" + tag + ".tmp";
}

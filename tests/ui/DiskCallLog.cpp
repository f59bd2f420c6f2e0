/*
 * Puts recording versions of open, write, fchmod, fchown, fsync, rename and the extended-attribute
 * calls in front of the C library's. Each wrapper finds the real function through dlsym(RTLD_NEXT)
 * and hands the call on. One process-wide Log holds the armed switch, the test's predicates and
 * the recorded calls. Recording arms and disarms that log and reads the calls back. While armed, a
 * wrapper stores the touched file's permission bits, group and access ACL in a Call and appends it
 * under the mutex. Some calls are failed instead of run: fsync with EIO, write with ENOSPC,
 * attribute calls with a chosen errno.
 */
#include "tests/ui/DiskCallLog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// State shared by every wrapper and by Recording. armed is atomic so a wrapper can test it without
// the lock on every call. The predicates, room and calls are only read or changed under lock.
struct Log
{
    std::mutex lock;
    std::atomic<bool> armed { false };
    std::function<bool(const std::string&)> failSync;
    std::function<bool(const std::string&)> fullDisk;
    // Bytes still allowed, shared between all files that fullDisk picks. write lowers it and
    // Recording::fillDisk sets it.
    std::size_t room = 0;
    // Gives the errno to refuse an attribute call with, or 0 to let it run.
    std::function<int(disklog::Call::Kind, const std::string&)> attributeError;
    // Recorded calls in the order they were appended.
    std::vector<disklog::Call> calls;
};

Log& log()
{
    // A function-local static, so the log is built on first use by whichever interposed call comes
    // first.
    static Log instance;
    return instance;
}

// Resolves a descriptor to its path through its /proc/self/fd link, and gives an empty string when
// the link can't be read.
std::string pathOf(int fd)
{
    char buffer[PATH_MAX] {};
    const auto link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminator, so the string below is built from the returned length.
    const auto n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

template <typename Function>
Function next(const char* name)
{
    // RTLD_NEXT finds the next definition after this object in lookup order, so the wrapper
    // reaches the C library's function rather than itself.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The extended attribute under which the kernel exposes a file's POSIX access ACL.
constexpr const char* accessListName = "system.posix_acl_access";

// An attribute's value through the C library's own call, not the one this log puts before it.
template <typename Get>
std::string accessListThrough(Get get)
{
    char value[1024];
    // A value longer than 1024 bytes makes the get fail. Any failure, or an empty value, gives an
    // empty string.
    const auto n = get(accessListName, value, sizeof value);
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

// The call with the mode, group and ACL of what it touched, as they are now.
disklog::Call callOn(disklog::Call::Kind kind, int fd)
{
    // The third member is `to`, left empty. mode keeps its -1 default when fstat fails.
    disklog::Call call { kind, pathOf(fd), {} };
    struct stat info {};
    if (::fstat(fd, &info) == 0)
    {
        // 07777 keeps the permission, set-id and sticky bits and drops the file type: st_mode
        // 0100644 gives 0644.
        call.mode = static_cast<int>(info.st_mode & 07777);
        call.group = info.st_gid;
    }
    // Looked up directly, so reading the ACL does not pass through this file's own fgetxattr and
    // record an extra getAttribute call while armed.
    static const auto get = next<ssize_t (*)(int, const char*, void*, size_t)>("fgetxattr");
    call.accessList = accessListThrough([fd](const char* name, void* value, size_t size) {
        return get(fd, name, value, size);
    });
    return call;
}

disklog::Call callAt(disklog::Call::Kind kind, const char* path)
{
    disklog::Call call { kind, path, {} };
    struct stat info {};
    // lstat, like lgetxattr below, looks at a symlink itself rather than its target.
    if (::lstat(path, &info) == 0)
    {
        call.mode = static_cast<int>(info.st_mode & 07777);
        call.group = info.st_gid;
    }
    static const auto get = next<ssize_t (*)(const char*, const char*, void*, size_t)>("lgetxattr");
    call.accessList = accessListThrough([path](const char* name, void* value, size_t size) {
        return get(path, name, value, size);
    });
    return call;
}

// A call on an extended attribute: refused with the errno the test chose for it, or run; then
// recorded with what it left.
template <typename Run>
auto attributeCall(disklog::Call::Kind kind, const char* attribute, std::function<disklog::Call()> describe, Run run)
    -> decltype(run())
{
    auto& l = log();
    // Unarmed, the real call runs with no lookup and nothing is recorded.
    if (! l.armed.load())
        return run();
    // List calls pass no attribute, so they are offered to attributeError, and recorded, with an
    // empty name.
    const std::string name = attribute != nullptr ? attribute : "";
    int refusal = 0;
    {
        // The predicate runs under the lock; run() below does not.
        const std::lock_guard<std::mutex> guard(l.lock);
        if (l.attributeError)
            refusal = l.attributeError(kind, name);
    }
    using Returned = decltype(run());
    // A refused call never reaches the C library and returns -1, like a failed one.
    const Returned result = refusal != 0 ? Returned { -1 } : run();
    // errno is taken before describe(), whose stat and attribute read may change it, and is
    // restored last.
    const int error = refusal != 0 ? refusal : errno;
    auto call = describe();
    call.kind = kind;
    call.attribute = name;
    {
        const std::lock_guard<std::mutex> guard(l.lock);
        l.calls.push_back(std::move(call));
    }
    errno = error;
    return result;
}

// Records a file that an open call created (or opened to create), once it returned.
int recordCreated(int fd, int flags)
{
    auto& l = log();
    // Only successful opens with O_CREAT in flags are recorded.
    if (fd >= 0 && (flags & O_CREAT) != 0 && l.armed.load())
    {
        // Saved because callOn's fstat and attribute read may overwrite the errno the open left.
        const int error = errno;
        auto call = callOn(disklog::Call::Kind::create, fd);
        const std::lock_guard<std::mutex> guard(l.lock);
        l.calls.push_back(std::move(call));
        errno = error;
    }
    return fd;
}

mode_t modeArgument(int flags, va_list arguments)
{
    // The mode is variadic and read only when flags hold any bit of O_CREAT or O_TMPFILE. It is
    // fetched as unsigned, the promoted type it travels as; otherwise 0 is passed on.
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, unsigned)) : mode_t { 0 };
}
} // namespace

// Each open variant reads the optional mode and always passes it on; the real function ignores the
// mode when not creating.
extern "C" int open(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = modeArgument(flags, arguments);
    va_end(arguments);
    return recordCreated(real(path, flags, mode), flags);
}

extern "C" int open64(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = modeArgument(flags, arguments);
    va_end(arguments);
    return recordCreated(real(path, flags, mode), flags);
}

// A relative path is resolved against folder. The recorded path comes from the new descriptor, so
// it is the full path either way.
extern "C" int openat(int folder, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = modeArgument(flags, arguments);
    va_end(arguments);
    return recordCreated(real(folder, path, flags, mode), flags);
}

extern "C" int openat64(int folder, const char* path, int flags, ...)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = modeArgument(flags, arguments);
    va_end(arguments);
    return recordCreated(real(folder, path, flags, mode), flags);
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    auto& l = log();
    if (! l.armed.load())
        return real(fd, data, size);

    // The file's state is read before the write, and the call is recorded even when the real write
    // then fails.
    auto call = callOn(disklog::Call::Kind::write, fd);
    std::unique_lock<std::mutex> guard(l.lock);
    // Only writes to paths fullDisk picks draw on room; other writes go through in full.
    if (l.fullDisk && l.fullDisk(call.path))
    {
        // With room 10: a write of 4 goes through and leaves 6, a write of 8 is cut to 6 and
        // leaves 0, and a next write of 1 fails with ENOSPC without reaching the file. A write of
        // 0 bytes passes even with no room left.
        if (l.room == 0 && size > 0)
        {
            l.calls.push_back(std::move(call));
            errno = ENOSPC;
            return -1;
        }
        size = std::min(size, l.room);
        l.room -= size;
    }
    l.calls.push_back(std::move(call));
    // Released before the real write so a slow write does not hold up recording in other threads.
    guard.unlock();
    return real(fd, data, size);
}

extern "C" int fchmod(int fd, mode_t mode)
{
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
    // Runs first, so the record shows the mode after the change. The call is recorded whether or
    // not it succeeded.
    const int result = real(fd, mode);
    if (auto& l = log(); l.armed.load())
    {
        const int error = errno;
        auto call = callOn(disklog::Call::Kind::chmod, fd);
        const std::lock_guard<std::mutex> guard(l.lock);
        l.calls.push_back(std::move(call));
        errno = error;
    }
    return result;
}

extern "C" int fchown(int fd, uid_t owner, gid_t group)
{
    static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
    // As with fchmod, the record shows the owner change already applied, with the real call's
    // errno kept.
    const int result = real(fd, owner, group);
    if (auto& l = log(); l.armed.load())
    {
        const int error = errno;
        auto call = callOn(disklog::Call::Kind::chown, fd);
        const std::lock_guard<std::mutex> guard(l.lock);
        l.calls.push_back(std::move(call));
        errno = error;
    }
    return result;
}

extern "C" int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    {
        auto& l = log();
        if (l.armed.load())
        {
            auto call = callOn(disklog::Call::Kind::sync, fd);
            const std::lock_guard<std::mutex> guard(l.lock);
            // A picked sync is recorded and then fails with EIO, without the real fsync being
            // called.
            const bool fails = l.failSync && l.failSync(call.path);
            l.calls.push_back(std::move(call));
            if (fails)
            {
                errno = EIO;
                return -1;
            }
        }
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    // Recorded after the rename so a successful one shows the file at its new name.
    const int result = real(from, to);
    if (auto& l = log(); l.armed.load())
    {
        const int error = errno;
        disklog::Call call { disklog::Call::Kind::rename, from, to };
        // A failed rename keeps only the two names and mode -1. A successful one reads the file at
        // its new name, then the names are set again because callAt put `to` in path.
        if (result == 0)
        {
            call = callAt(disklog::Call::Kind::rename, to);
            call.path = from;
            call.to = to;
        }
        const std::lock_guard<std::mutex> guard(l.lock);
        l.calls.push_back(std::move(call));
        errno = error;
    }
    return result;
}

using disklog::Call;

extern "C" ssize_t getxattr(const char* path, const char* name, void* value, size_t size)
{
    static const auto real = next<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr");
    // Every attribute wrapper goes through attributeCall: path forms describe the file with
    // callAt, descriptor forms with callOn.
    return attributeCall(Call::Kind::getAttribute, name, [&] { return callAt(Call::Kind::getAttribute, path); },
                         [&] { return real(path, name, value, size); });
}

extern "C" ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size)
{
    static const auto real = next<ssize_t (*)(const char*, const char*, void*, size_t)>("lgetxattr");
    return attributeCall(Call::Kind::getAttribute, name, [&] { return callAt(Call::Kind::getAttribute, path); },
                         [&] { return real(path, name, value, size); });
}

extern "C" ssize_t fgetxattr(int fd, const char* name, void* value, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const char*, void*, size_t)>("fgetxattr");
    return attributeCall(Call::Kind::getAttribute, name, [&] { return callOn(Call::Kind::getAttribute, fd); },
                         [&] { return real(fd, name, value, size); });
}

extern "C" ssize_t listxattr(const char* path, char* list, size_t size)
{
    static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("listxattr");
    // The nullptr attribute is what leaves the recorded attribute empty for list calls.
    return attributeCall(Call::Kind::listAttributes, nullptr, [&] { return callAt(Call::Kind::listAttributes, path); },
                         [&] { return real(path, list, size); });
}

extern "C" ssize_t llistxattr(const char* path, char* list, size_t size)
{
    static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("llistxattr");
    return attributeCall(Call::Kind::listAttributes, nullptr, [&] { return callAt(Call::Kind::listAttributes, path); },
                         [&] { return real(path, list, size); });
}

extern "C" ssize_t flistxattr(int fd, char* list, size_t size)
{
    static const auto real = next<ssize_t (*)(int, char*, size_t)>("flistxattr");
    return attributeCall(Call::Kind::listAttributes, nullptr, [&] { return callOn(Call::Kind::listAttributes, fd); },
                         [&] { return real(fd, list, size); });
}

extern "C" int setxattr(const char* path, const char* name, const void* value, size_t size, int flags)
{
    static const auto real = next<int (*)(const char*, const char*, const void*, size_t, int)>("setxattr");
    // A refused set leaves the file untouched, and the record shows its state as it was.
    return attributeCall(Call::Kind::setAttribute, name, [&] { return callAt(Call::Kind::setAttribute, path); },
                         [&] { return real(path, name, value, size, flags); });
}

extern "C" int lsetxattr(const char* path, const char* name, const void* value, size_t size, int flags)
{
    static const auto real = next<int (*)(const char*, const char*, const void*, size_t, int)>("lsetxattr");
    return attributeCall(Call::Kind::setAttribute, name, [&] { return callAt(Call::Kind::setAttribute, path); },
                         [&] { return real(path, name, value, size, flags); });
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    static const auto real = next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    return attributeCall(Call::Kind::setAttribute, name, [&] { return callOn(Call::Kind::setAttribute, fd); },
                         [&] { return real(fd, name, value, size, flags); });
}

extern "C" int removexattr(const char* path, const char* name)
{
    static const auto real = next<int (*)(const char*, const char*)>("removexattr");
    return attributeCall(Call::Kind::removeAttribute, name, [&] { return callAt(Call::Kind::removeAttribute, path); },
                         [&] { return real(path, name); });
}

extern "C" int lremovexattr(const char* path, const char* name)
{
    static const auto real = next<int (*)(const char*, const char*)>("lremovexattr");
    return attributeCall(Call::Kind::removeAttribute, name, [&] { return callAt(Call::Kind::removeAttribute, path); },
                         [&] { return real(path, name); });
}

extern "C" int fremovexattr(int fd, const char* name)
{
    static const auto real = next<int (*)(int, const char*)>("fremovexattr");
    return attributeCall(Call::Kind::removeAttribute, name, [&] { return callOn(Call::Kind::removeAttribute, fd); },
                         [&] { return real(fd, name); });
}

namespace disklog
{
Recording::Recording(std::function<bool(const std::string&)> failSync)
{
    auto& l = log();
    // Everything is reset under the lock and armed is set last, so no wrapper records until the
    // predicates and the empty list are in place. room is left as it was; fillDisk sets it
    // together with fullDisk.
    const std::lock_guard<std::mutex> guard(l.lock);
    l.failSync = std::move(failSync);
    l.fullDisk = nullptr;
    l.attributeError = nullptr;
    l.calls.clear();
    l.armed = true;
}

Recording::~Recording()
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    // Disarms and drops the predicates but keeps the recorded calls until the next Recording
    // clears them.
    l.armed = false;
    l.failSync = nullptr;
    l.fullDisk = nullptr;
    l.attributeError = nullptr;
}

void Recording::fillDisk(std::size_t room, std::function<bool(const std::string&)> into)
{
    auto& l = log();
    // room and the predicate are replaced together under the lock, so a write never pairs a new
    // predicate with an old room.
    const std::lock_guard<std::mutex> guard(l.lock);
    l.room = room;
    l.fullDisk = std::move(into);
}

void Recording::refuseAttributes(std::function<int(Call::Kind, const std::string& attribute)> errorFor)
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    // Takes effect from the next attribute call; a call already past its lookup keeps the earlier
    // answer.
    l.attributeError = std::move(errorFor);
}

std::vector<Call> Recording::calls() const
{
    auto& l = log();
    // Returns a copy taken under the lock, so the caller can read it while other threads keep
    // appending.
    const std::lock_guard<std::mutex> guard(l.lock);
    return l.calls;
}
} // namespace disklog

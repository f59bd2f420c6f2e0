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
#include <unistd.h>

namespace
{
struct Log
{
    std::mutex lock;
    std::atomic<bool> armed { false };
    std::function<bool(const std::string&)> failSync;
    std::function<bool(const std::string&)> fullDisk;
    std::size_t room = 0;
    std::vector<disklog::Call> calls;
};

Log& log()
{
    static Log instance;
    return instance;
}

std::string pathOf(int fd)
{
    char buffer[PATH_MAX] {};
    const auto link = "/proc/self/fd/" + std::to_string(fd);
    const auto n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The call with the mode and group of what it touched, as they are now.
disklog::Call callOn(disklog::Call::Kind kind, int fd)
{
    disklog::Call call { kind, pathOf(fd), {} };
    struct stat info {};
    if (::fstat(fd, &info) == 0)
    {
        call.mode = static_cast<int>(info.st_mode & 07777);
        call.group = info.st_gid;
    }
    return call;
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Records a file that an open call created (or opened to create), once it returned.
int recordCreated(int fd, int flags)
{
    auto& l = log();
    if (fd >= 0 && (flags & O_CREAT) != 0 && l.armed.load())
    {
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
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, unsigned)) : mode_t { 0 };
}
} // namespace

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

    auto call = callOn(disklog::Call::Kind::write, fd);
    std::unique_lock<std::mutex> guard(l.lock);
    if (l.fullDisk && l.fullDisk(call.path))
    {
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
    guard.unlock();
    return real(fd, data, size);
}

extern "C" int fchmod(int fd, mode_t mode)
{
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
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
    const int result = real(from, to);
    if (auto& l = log(); l.armed.load())
    {
        const int error = errno;
        disklog::Call call { disklog::Call::Kind::rename, from, to };
        struct stat info {};
        if (result == 0 && ::lstat(to, &info) == 0)
        {
            call.mode = static_cast<int>(info.st_mode & 07777);
            call.group = info.st_gid;
        }
        const std::lock_guard<std::mutex> guard(l.lock);
        l.calls.push_back(std::move(call));
        errno = error;
    }
    return result;
}

namespace disklog
{
Recording::Recording(std::function<bool(const std::string&)> failSync)
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.failSync = std::move(failSync);
    l.fullDisk = nullptr;
    l.calls.clear();
    l.armed = true;
}

Recording::~Recording()
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.armed = false;
    l.failSync = nullptr;
    l.fullDisk = nullptr;
}

void Recording::fillDisk(std::size_t room, std::function<bool(const std::string&)> into)
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.room = room;
    l.fullDisk = std::move(into);
}

std::vector<Call> Recording::calls() const
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    return l.calls;
}
} // namespace disklog

#include "tests/ui/DiskCallLog.h"

#include <cerrno>
#include <climits>
#include <mutex>

#include <dlfcn.h>
#include <unistd.h>

namespace
{
struct Log
{
    std::mutex lock;
    bool armed = false;
    std::function<bool(const std::string&)> failSync;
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

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    {
        auto& l = log();
        const std::lock_guard<std::mutex> guard(l.lock);
        if (l.armed)
        {
            const auto path = pathOf(fd);
            l.calls.push_back({ disklog::Call::Kind::sync, path, {} });
            if (l.failSync && l.failSync(path))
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
    {
        auto& l = log();
        const std::lock_guard<std::mutex> guard(l.lock);
        if (l.armed)
            l.calls.push_back({ disklog::Call::Kind::rename, from, to });
    }
    return real(from, to);
}

namespace disklog
{
Recording::Recording(std::function<bool(const std::string&)> failSync)
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.armed = true;
    l.failSync = std::move(failSync);
    l.calls.clear();
}

Recording::~Recording()
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.armed = false;
    l.failSync = nullptr;
}

std::vector<Call> Recording::calls() const
{
    auto& l = log();
    const std::lock_guard<std::mutex> guard(l.lock);
    return l.calls;
}
} // namespace disklog

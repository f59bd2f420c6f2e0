#include "support/FuzzEnvironment.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vantor::fuzz
{
namespace
{
// The targets write a file or two per input: a memory file system keeps that from being
// the bottleneck. $TMPDIR still wins when set.
std::filesystem::path scratchRoot()
{
    std::error_code ec;
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

struct Home
{
    Home()
    {
        std::string pattern = (scratchRoot() / "vantor-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path / ".config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (path / "Documents").c_str(), 1);
        setenv("VANTOR_UPDATE_BASE_URL", "", 1);
        unsetenv("DISPLAY");
    }

    ~Home()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::filesystem::path path;
};
} // namespace

const std::filesystem::path& isolatedHome()
{
    static Home home;
    return home.path;
}
} // namespace vantor::fuzz

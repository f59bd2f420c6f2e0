#pragma once

// What reaches the disk, as the program asks for it: while armed, every fsync (with the path
// of what it syncs) and every rename, in order; a sync of a path that `failSync` picks fails
// with EIO, as a failing disk answers. This test program's own fsync and rename stand in
// front of the C library's (the product's code is linked into it) and hand every call on.

#include <functional>
#include <string>
#include <vector>

namespace disklog
{
struct Call
{
    enum class Kind
    {
        sync,
        rename
    };
    Kind kind = Kind::sync;
    std::string path;  // what was synced, or what was renamed
    std::string to;    // a rename's new name
};

class Recording
{
public:
    // Records from now until it goes; a sync of a path failSync picks fails.
    explicit Recording(std::function<bool(const std::string&)> failSync = {});
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<Call> calls() const;
};
} // namespace disklog

#pragma once

// What reaches the disk, as the program asks for it: while armed, every file created, write,
// fchmod, fchown, fsync (with the path of what it touches) and rename, in order, each with the
// permission bits and group its file has once the call returned; a sync of a path that
// `failSync` picks fails with EIO, as a failing disk answers, and a disk can be filled up. This
// test program's own open, write, fchmod, fchown, fsync and rename stand in front of the C
// library's (the product's code is linked into it) and hand every call on.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace disklog
{
struct Call
{
    enum class Kind
    {
        create,
        write,
        chmod,
        chown,
        sync,
        rename
    };
    Kind kind = Kind::sync;
    std::string path;  // what the call touched, or what was renamed
    std::string to;    // a rename's new name
    int mode = -1;     // the file's permission bits after the call; -1 when it could not be read
    gid_t group = 0;   // and its group
};

class Recording
{
public:
    // Records from now until it goes; a sync of a path failSync picks fails.
    explicit Recording(std::function<bool(const std::string&)> failSync = {});
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // From now on the files whose paths `into` picks find the disk full once they hold `room`
    // bytes between them: a write takes what still fits, the next fails with ENOSPC.
    void fillDisk(std::size_t room, std::function<bool(const std::string&)> into);

    std::vector<Call> calls() const;
};
} // namespace disklog

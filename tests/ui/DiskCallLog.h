#pragma once

// What reaches the disk, as the program asks for it: while armed, every file created, write,
// fchmod, fchown, fsync (with the path of what it touches), rename and call on an extended
// attribute, in order, each with the permission bits, group and access ACL its file has once
// the call returned; a sync of a path that `failSync` picks fails with EIO, as a failing disk
// answers, a disk can be filled up, and calls on extended attributes can be refused. This
// test program's own open, write, fchmod, fchown, fsync, rename and *xattr calls stand in
// front of the C library's (the product's code is linked into it) and hand every call on.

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
        rename,
        listAttributes,
        getAttribute,
        setAttribute,
        removeAttribute
    };
    Kind kind = Kind::sync;
    std::string path;        // what the call touched, or what was renamed
    std::string to;          // a rename's new name
    int mode = -1;           // the file's permission bits after the call; -1 when it could not be read
    gid_t group = 0;         // and its group
    std::string accessList;  // and its access ACL as the kernel keeps it; empty for none
    std::string attribute;   // the extended attribute a call named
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

    // From now on a call on an extended attribute fails with the errno that errorFor gives for
    // its kind and attribute (empty for a list), and is handed on where that is 0.
    void refuseAttributes(std::function<int(Call::Kind, const std::string& attribute)> errorFor);

    std::vector<Call> calls() const;
};
} // namespace disklog

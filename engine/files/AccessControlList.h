#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

// A file's POSIX access ACL, as the kernel keeps it in the file's system.posix_acl_access
// attribute, which a replacement carries over: the new file is open to exactly the people the
// old one was, not to those a folder's default ACL would add. The value is taken and given
// whole; only a change of owning group rewrites it (forAnotherGroup).
namespace AccessControlList
{
struct Read
{
    std::optional<std::string> value;  // none: the file has no ACL, or its file system keeps none
    int error = 0;                     // the errno of a read that failed otherwise
};

// The ACL of the file at path (a link at its end is not followed).
Read of(const std::string& path);

// Gives the open file exactly value, or takes away the ACL it was created with (a folder's
// default entries) where value is none: the errno of the call that failed, or 0.
int giveTo(int fd, const std::optional<std::string>& value);

// The ACL for the new file where it could not be given the old one's owning group: its
// owning group's entry would reach another group's members. Others keep only what they and
// the old owning group both had (as the permission bits of a file without an ACL narrow); the
// new owning group gets that and nothing that any named group was denied; the named entries
// and the mask stay. Nothing when value is not a well-formed ACL.
std::optional<std::string> forAnotherGroup(const std::string& value);

// The permission bits that an ACL shows (its owner's, its mask's or else its owning group's,
// and others'); a chmod with them leaves the ACL as it is. Nothing when it is not well-formed.
std::optional<mode_t> permissionsOf(const std::string& value);
} // namespace AccessControlList

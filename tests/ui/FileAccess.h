#pragma once

// Who may open a file beyond its permission bits, as the tests arrange and read it: POSIX
// ACLs written as getfacl prints them ("user::rw-,user:65534:r--,group::r--,mask::r--,
// other::---", entries in the kernel's order) and kept in the kernel's form, a folder's
// default ACL, and a file's user extended attributes. Through the system calls alone, so
// that no tool needs installing.

#include <map>
#include <string>

#include <sys/types.h>

namespace fileaccess
{
// The kernel's form of an ACL written as above; empty text gives an empty value.
std::string aclValue(const std::string& text);
// The text of an ACL in the kernel's form; "none" for an empty value.
std::string aclText(const std::string& value);

// The access ACL of a file (a link at its end not followed), in the kernel's form; empty
// when it has none.
std::string accessListOf(const std::string& path);
// Gives a file the ACL (text as above): its permission bits follow it, as with setfacl.
bool giveAccessList(const std::string& path, const std::string& text);
// Gives a folder the default ACL that the files made in it take.
bool giveDefaultAccessList(const std::string& folder, const std::string& text);

// Whether anyone but the owner may open a file with these bits and access ACL (kernel form,
// empty for none): an entry that grants anything within the mask, or others' bits.
bool openToOthers(int mode, const std::string& accessList);

// The user.* extended attributes of a file, by name.
std::map<std::string, std::string> userAttributesOf(const std::string& path);
bool giveUserAttributes(const std::string& path, const std::map<std::string, std::string>& attributes);
} // namespace fileaccess

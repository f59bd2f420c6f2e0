#pragma once

#include <optional>
#include <string>
#include <vector>

// A file's extended attributes in the user namespace (the tags and comments a file manager
// keeps, a sync tool's ids), which a replacement carries over to the new file. The system's
// own namespaces are not copied: the access ACL goes through AccessControlList, and the
// others belong to the system or a security module.
namespace ExtendedAttributes
{
struct Attribute
{
    std::string name;  // with its "user." prefix
    std::string value;
};

struct Read
{
    std::vector<Attribute> attributes;  // none where the file system keeps none
    int error = 0;                      // the errno of a read that failed otherwise
};

// The user attributes of the file at path (a link at its end is not followed).
Read userAttributesOf(const std::string& path);

// One attribute of the file at path, of any namespace (a link at its end is not followed),
// read again when it grew between asking its size and reading it.
struct Value
{
    std::optional<std::string> bytes;  // none: see error
    int error = 0;                     // the errno of the read that failed
};
Value valueOf(const std::string& path, const std::string& name);

// Gives the open file each attribute: the errno of the first that failed, or 0.
int giveTo(int fd, const std::vector<Attribute>& attributes);
} // namespace ExtendedAttributes

/*
 * Reads, sets and rewrites a file's POSIX access ACL as the raw bytes of its
 * system.posix_acl_access attribute. of reads the bytes through ExtendedAttributes::valueOf and
 * turns a missing attribute, or a file system without attributes, into an empty value. giveTo sets
 * or removes the attribute on an open descriptor. forAnotherGroup and permissionsOf first decode
 * the bytes with aclEntriesOf, which rejects malformed values; forAnotherGroup then encodes the
 * entries again in their order, changing only the owning group's and others' permissions.
 */
#include "engine/files/AccessControlList.h"

#include "engine/files/ExtendedAttributes.h"

#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include <sys/xattr.h>

namespace
{
constexpr const char* accessListAttribute = "system.posix_acl_access";

// The kernel's form: a little-endian version word, then entries of a tag, permissions and an id.
constexpr std::uint32_t aclVersion = 2;
constexpr std::size_t aclHeaderBytes = 4;
constexpr std::size_t aclEntryBytes = 8;

enum AclTag : std::uint16_t
{
    ownerTag = 0x01,
    namedUserTag = 0x02,
    owningGroupTag = 0x04,
    namedGroupTag = 0x08,
    maskTag = 0x10,
    othersTag = 0x20
};

struct AclEntry
{
    std::uint16_t tag = 0;
    std::uint16_t permissions = 0;
    std::uint32_t id = 0;
};

// Assembles width bytes from the last down, so the byte at at ends lowest: bytes 02 00 00 00 give
// 2. The caller keeps at + width within bytes, which aclEntriesOf does through its size check.
std::uint32_t littleEndianAt(const std::string& bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void appendLittleEndian(std::string& bytes, std::uint32_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The entries of a well-formed ACL: the kernel's version, whole entries, and the owner's,
// the owning group's and others' entries each there once.
std::optional<std::vector<AclEntry>> aclEntriesOf(const std::string& value)
{
    // A 4-byte header and whole 8-byte entries: 28 bytes hold three entries, while 27 bytes fail.
    if (value.size() < aclHeaderBytes || (value.size() - aclHeaderBytes) % aclEntryBytes != 0
        || littleEndianAt(value, 0, 4) != aclVersion)
        return std::nullopt;
    std::vector<AclEntry> entries;
    int owners = 0, owningGroups = 0, others = 0;
    for (std::size_t at = aclHeaderBytes; at < value.size(); at += aclEntryBytes)
    {
        AclEntry entry;
        entry.tag = static_cast<std::uint16_t>(littleEndianAt(value, at, 2));
        // Only the low three permission bits are kept, and every later combination works on them.
        entry.permissions = static_cast<std::uint16_t>(littleEndianAt(value, at + 2, 2) & 07);
        entry.id = littleEndianAt(value, at + 4, 4);
        owners += entry.tag == ownerTag ? 1 : 0;
        owningGroups += entry.tag == owningGroupTag ? 1 : 0;
        others += entry.tag == othersTag ? 1 : 0;
        entries.push_back(entry);
    }
    // Named entries and masks may appear in any number; only the three base entries must each
    // appear exactly once.
    if (owners != 1 || owningGroups != 1 || others != 1)
        return std::nullopt;
    return entries;
}

std::uint16_t permissionsTagged(const std::vector<AclEntry>& entries, std::uint16_t tag, std::uint16_t otherwise)
{
    for (const auto& entry : entries)
        if (entry.tag == tag)
            return entry.permissions;
    return otherwise;
}

// ENODATA (no such attribute) and a file system without attributes both count as having no ACL.
bool unsupported(int error) { return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP; }
} // namespace

AccessControlList::Read AccessControlList::of(const std::string& path)
{
    auto value = ExtendedAttributes::valueOf(path, accessListAttribute);
    if (value.bytes.has_value())
        return { std::move(value.bytes), 0 };
    return unsupported(value.error) ? Read {} : Read { std::nullopt, value.error };
}

int AccessControlList::giveTo(int fd, const std::optional<std::string>& value)
{
    if (value.has_value())
        return ::fsetxattr(fd, accessListAttribute, value->data(), value->size(), 0) == 0 ? 0 : errno;
    // Nothing to take away where the folder had no default ACL or the file system keeps none.
    return ::fremovexattr(fd, accessListAttribute) == 0 || unsupported(errno) ? 0 : errno;
}

std::optional<std::string> AccessControlList::forAnotherGroup(const std::string& value)
{
    auto entries = aclEntriesOf(value);
    if (! entries.has_value())
        return std::nullopt;
    // Without a mask entry, 07 narrows nothing.
    const auto mask = permissionsTagged(*entries, maskTag, 07);
    // Others r-- (4), owning group rw- (6) and mask r-x (5) give 4 & 6 & 5 = 4.
    const auto others = static_cast<std::uint16_t>(permissionsTagged(*entries, othersTag, 0)
                                                   & permissionsTagged(*entries, owningGroupTag, 0) & mask);
    auto owningGroup = others;
    // The new owning group starts from others and loses whatever any named group lacks under the
    // mask; a named group with 0 leaves it at 0.
    for (const auto& entry : *entries)
        if (entry.tag == namedGroupTag)
            owningGroup &= entry.permissions & mask;

    std::string narrowed;
    appendLittleEndian(narrowed, aclVersion, 4);
    for (const auto& entry : *entries)
    {
        const auto permissions = entry.tag == owningGroupTag ? owningGroup
                                 : entry.tag == othersTag    ? others
                                                             : entry.permissions;
        appendLittleEndian(narrowed, entry.tag, 2);
        appendLittleEndian(narrowed, permissions, 2);
        appendLittleEndian(narrowed, entry.id, 4);
    }
    return narrowed;
}

std::optional<mode_t> AccessControlList::permissionsOf(const std::string& value)
{
    const auto entries = aclEntriesOf(value);
    if (! entries.has_value())
        return std::nullopt;
    // Owner 6, mask 4 and others 0 give (6 << 6) | (4 << 3) | 0 = 0640; without a mask, the owning
    // group's bits take the middle place.
    const auto group = permissionsTagged(*entries, maskTag, permissionsTagged(*entries, owningGroupTag, 0));
    return static_cast<mode_t>((permissionsTagged(*entries, ownerTag, 0) << 6) | (group << 3)
                               | permissionsTagged(*entries, othersTag, 0));
}

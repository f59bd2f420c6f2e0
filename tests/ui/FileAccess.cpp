/*
 * Converts POSIX ACLs between getfacl-style text and the kernel's binary extended-attribute form,
 * and reads and writes access ACLs, default ACLs and user attributes through the xattr system
 * calls. The binary form is a 4-byte header followed by 8-byte entries of tag, permissions and id,
 * all little-endian. aclValue and aclText both translate tags through the shared tags table, and
 * entriesOf parses what accessListOf returns. openToOthers applies the mask rules to those parsed
 * entries.
 */
#include "tests/ui/FileAccess.h"

#include <cstdint>
#include <sstream>
#include <vector>

#include <sys/xattr.h>

namespace
{
// Written as the id of entries that carry no id; aclText never prints it, because it prints ids
// only for named tags.
constexpr std::uint32_t noId = 0xffffffff;

// One row per tag. "user" and "group" each have two rows, told apart only by named, so the text's
// id field picks the row.
struct Tag
{
    std::uint16_t value;
    const char* name;
    bool named;  // user:<id> or group:<id>, else the entry without an id
};
const Tag tags[] = { { 0x01, "user", false }, { 0x02, "user", true },  { 0x04, "group", false },
                     { 0x08, "group", true }, { 0x10, "mask", false }, { 0x20, "other", false } };

// Appends the low width bytes, least significant first: value 0x0102 with width 2 appends 0x02,
// then 0x01.
void putLittleEndian(std::string& bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Walks from the highest index down, so the last byte ends up most significant: bytes 0x02, 0x01
// give 0x0102. The caller must keep at + width within bytes.
std::uint32_t takeLittleEndian(const std::string& bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string valueOf(const char* name, const std::string& path)
{
    // A missing attribute, an empty value or any failure (such as a value over 4096 bytes) all
    // give an empty string.
    char value[4096];
    const auto n = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

struct Entry
{
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};

// Skips the 4-byte header and reads only whole 8-byte entries, so a value shorter than 12 bytes
// gives no entries.
std::vector<Entry> entriesOf(const std::string& value)
{
    std::vector<Entry> entries;
    for (std::size_t at = 4; at + 8 <= value.size(); at += 8)
        entries.push_back({ static_cast<std::uint16_t>(takeLittleEndian(value, at, 2)),
                            static_cast<std::uint16_t>(takeLittleEndian(value, at + 2, 2)),
                            takeLittleEndian(value, at + 4, 4) });
    return entries;
}
} // namespace

namespace fileaccess
{
// Every entry must have two colons and at least three permission characters. An entry whose name
// and id match no row is dropped without error.
std::string aclValue(const std::string& text)
{
    if (text.empty())
        return {};
    std::string value;
    putLittleEndian(value, 2, 4);
    std::istringstream entries(text);
    for (std::string entry; std::getline(entries, entry, ',');)
    {
        // <tag>:<id or nothing>:<rwx>
        const auto first = entry.find(':'), second = entry.rfind(':');
        const auto name = entry.substr(0, first), id = entry.substr(first + 1, second - first - 1);
        const auto bits = entry.substr(second + 1);
        for (const auto& tag : tags)
            if (name == tag.name && tag.named == ! id.empty())
            {
                putLittleEndian(value, tag.value, 2);
                // The letters are read by position: "r-x" gives 4 | 1 = 5.
                putLittleEndian(value, (bits[0] == 'r' ? 4u : 0u) | (bits[1] == 'w' ? 2u : 0u) | (bits[2] == 'x' ? 1u : 0u), 2);
                // A non-numeric id makes std::stoul throw out of this function.
                putLittleEndian(value, id.empty() ? noId : static_cast<std::uint32_t>(std::stoul(id)), 4);
            }
    }
    return value;
}

// Unknown tags print as "?" and the tag in decimal. For example, tag 0x10 with permissions 4
// prints "mask::r--".
std::string aclText(const std::string& value)
{
    if (value.empty())
        return "none";
    std::string text;
    for (const auto& entry : entriesOf(value))
    {
        if (! text.empty())
            text += ",";
        bool known = false;
        for (const auto& tag : tags)
            if (tag.value == entry.tag)
            {
                text.append(tag.name).append(":").append(tag.named ? std::to_string(entry.id) : "").append(":");
                known = true;
            }
        if (! known)
            text.append("?").append(std::to_string(entry.tag)).append(":");
        text.push_back((entry.permissions & 4) != 0 ? 'r' : '-');
        text.push_back((entry.permissions & 2) != 0 ? 'w' : '-');
        text.push_back((entry.permissions & 1) != 0 ? 'x' : '-');
    }
    return text;
}

std::string accessListOf(const std::string& path) { return valueOf("system.posix_acl_access", path); }

bool giveAccessList(const std::string& path, const std::string& text)
{
    const auto value = aclValue(text);
    // Uses lsetxattr, so a link at the end of the path is not followed. Flags 0 create or replace
    // the attribute.
    return ::lsetxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

bool giveDefaultAccessList(const std::string& folder, const std::string& text)
{
    const auto value = aclValue(text);
    // Unlike the other calls here, setxattr follows a link at the end of the path.
    return ::setxattr(folder.c_str(), "system.posix_acl_default", value.data(), value.size(), 0) == 0;
}

// The owner entry (0x01) never counts. Named users and both group entries count only for bits
// inside the mask, which is 7 when there is no mask entry. Others count for any bit. For example,
// user:65534:r-- with mask::--- gives 4 & 0 = 0, which is not open.
bool openToOthers(int mode, const std::string& accessList)
{
    if (accessList.empty())
        return (mode & 077) != 0;
    const auto entries = entriesOf(accessList);
    unsigned mask = 7;
    for (const auto& e : entries)
        if (e.tag == 0x10)
            mask = e.permissions;
    for (const auto& e : entries)
        if (((e.tag == 0x02 || e.tag == 0x04 || e.tag == 0x08) && (e.permissions & mask) != 0)
            || (e.tag == 0x20 && e.permissions != 0))
            return true;
    return false;
}

std::map<std::string, std::string> userAttributesOf(const std::string& path)
{
    char names[4096];
    // The names come back NUL-separated. Each value is fetched by its own valueOf call, and a
    // failed listing gives an empty map.
    const auto n = ::llistxattr(path.c_str(), names, sizeof names);
    std::map<std::string, std::string> attributes;
    for (std::size_t at = 0; n > 0 && at < static_cast<std::size_t>(n);)
    {
        const std::string name(names + at);
        at += name.size() + 1;
        if (name.rfind("user.", 0) == 0)
            attributes[name] = valueOf(name.c_str(), path);
    }
    return attributes;
}

bool giveUserAttributes(const std::string& path, const std::map<std::string, std::string>& attributes)
{
    // Stops at the first failure; attributes already written stay written.
    for (const auto& [name, value] : attributes)
        if (::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    return true;
}
} // namespace fileaccess

/*
 * Reads single extended attributes and copies a file's user-namespace attributes, never following
 * a final symbolic link. sizedRead drives both the name listing and the value reads: it asks the
 * call for a size with a null buffer, then reads into a buffer of that size, and starts over when
 * the data grew in between. userAttributesOf walks the listed names, keeps those with the "user."
 * prefix and reads each through valueOf; giveTo then writes them to an open descriptor in list
 * order.
 */
#include "engine/files/ExtendedAttributes.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include <sys/types.h>
#include <sys/xattr.h>

namespace
{
constexpr std::string_view userNamespace = "user.";
// A list or value that keeps growing between asking its size and reading it is given up.
constexpr int attributeReadAttempts = 8;

bool keepsNoAttributes(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// What a size-then-read call of the l*xattr kind returns: the bytes, or the errno.
template <typename Call>
std::pair<std::optional<std::string>, int> sizedRead(Call call)
{
    for (int attempt = 0; attempt < attributeReadAttempts; ++attempt)
    {
        // A null buffer of size 0 makes the call return the current size without copying anything.
        const auto size = call(nullptr, 0);
        if (size < 0)
            return { std::nullopt, errno };
        std::string bytes(static_cast<std::size_t>(size), '\0');
        const auto read = call(bytes.data(), bytes.size());
        if (read >= 0)
        {
            bytes.resize(static_cast<std::size_t>(read));
            return { std::move(bytes), 0 };
        }
        // ERANGE means the buffer became too small because the data grew; any other error ends the
        // read. After attributeReadAttempts such rounds, ERANGE itself is returned.
        if (errno != ERANGE)
            return { std::nullopt, errno };
    }
    return { std::nullopt, ERANGE };
}
} // namespace

ExtendedAttributes::Read ExtendedAttributes::userAttributesOf(const std::string& path)
{
    const auto [names, listError] = sizedRead([&](char* into, std::size_t size) {
        return ::llistxattr(path.c_str(), into, size);
    });
    if (! names.has_value())
        return keepsNoAttributes(listError) ? Read {} : Read { {}, listError };

    Read read;
    // Zero-terminated names, one after another.
    for (std::size_t at = 0; at < names->size();)
    {
        const std::string name(names->c_str() + at);
        at += name.size() + 1;
        // Compares only the prefix's length, so user.tag passes and security.x is skipped.
        if (name.compare(0, userNamespace.size(), userNamespace) != 0)
            continue;
        auto value = valueOf(path, name);
        if (value.bytes.has_value())
            read.attributes.push_back({ name, std::move(*value.bytes) });
        else if (value.error != ENODATA)  // removed since the list was read: nothing to keep
            return { {}, value.error };
    }
    return read;
}

ExtendedAttributes::Value ExtendedAttributes::valueOf(const std::string& path, const std::string& name)
{
    auto [bytes, error] = sizedRead([&](char* into, std::size_t size) {
        return ::lgetxattr(path.c_str(), name.c_str(), into, size);
    });
    return { std::move(bytes), error };
}

int ExtendedAttributes::giveTo(int fd, const std::vector<Attribute>& attributes)
{
    for (const auto& attribute : attributes)
        if (::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(), 0) != 0)
            return errno;
    return 0;
}

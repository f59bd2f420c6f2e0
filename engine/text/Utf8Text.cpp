/*
 * Validates bytes as strict UTF-8 by walking lead bytes and their continuations; every conversion
 * to text goes through that check first, and the zero-terminated and environment forms reduce to
 * the sized one.
 */
#include "engine/text/Utf8Text.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace Utf8Text
{
bool isValid(const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        // The lead byte can narrow this range: after 0xe0 a first continuation of 0x9f is refused
        // as overlong, and after 0xed one of 0xa0 is refused as a surrogate.
        unsigned char low = 0x80, high = 0xbf;  // allowed range of the first continuation byte
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                low = 0xa0;  // no overlong forms
            else if (lead == 0xed)
                high = 0x9f;  // no surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;  // nothing above U+10FFFF
        }
        else
            return false;  // a continuation byte without a lead, 0xc0, 0xc1 or 0xf5 and above

        // A lead at size minus 2 that needs 2 continuations leaves size - i equal to 2, so the
        // sequence is cut short.
        if (size - i <= extra)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        // Only the first continuation has a narrowed range; the rest need just the 10xxxxxx
        // pattern.
        for (std::size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

bool isValid(const char* zeroTerminated) noexcept
{
    return zeroTerminated != nullptr && isValid(zeroTerminated, std::strlen(zeroTerminated));
}

std::optional<juce::String> toText(const void* bytes, std::size_t size)
{
    // An empty range gives empty text even when bytes is null.
    if (size == 0)
        return juce::String();
    // The size must fit the int length that fromUTF8 takes.
    if (bytes == nullptr || size > static_cast<std::size_t>(std::numeric_limits<int>::max()) || ! isValid(bytes, size))
        return std::nullopt;
    return juce::String::fromUTF8(static_cast<const char*>(bytes), static_cast<int>(size));
}

std::optional<juce::String> toText(const char* zeroTerminated)
{
    if (zeroTerminated == nullptr)
        return std::nullopt;
    return toText(zeroTerminated, std::strlen(zeroTerminated));
}

std::optional<juce::String> environmentValue(const char* variable)
{
    return toText(std::getenv(variable));
}

bool homeIsText()
{
    const char* home = std::getenv("HOME");
    // An unset HOME counts as nameable.
    return home == nullptr || isValid(home);
}
} // namespace Utf8Text

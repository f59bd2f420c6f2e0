#include "engine/text/Utf8Lines.h"

#include "engine/text/Utf8Text.h"

#include <cstring>
#include <string>

namespace Utf8Lines
{
juce::String keepTextLines(const char* bytes, std::size_t size)
{
    if (const auto whole = Utf8Text::toText(bytes, size))
        return *whole;

    // No byte of a UTF-8 sequence is a line feed, so a bad sequence stays inside its line.
    // The kept bytes are gathered first: one conversion, however many lines there are.
    std::string kept;
    std::size_t start = 0;
    while (start < size)
    {
        const auto* end = static_cast<const char*>(std::memchr(bytes + start, '\n', size - start));
        const auto length = end != nullptr ? static_cast<std::size_t>(end - (bytes + start)) + 1 : size - start;
        if (Utf8Text::isValid(bytes + start, length))
            kept.append(bytes + start, length);
        start += length;
    }
    return Utf8Text::toText(kept.data(), kept.size()).value_or(juce::String());
}
} // namespace Utf8Lines

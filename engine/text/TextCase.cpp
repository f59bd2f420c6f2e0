#include "engine/text/TextCase.h"

#include <utf8proc.h>

namespace TextCase
{
namespace
{
// Unicode's simple (one-to-one) case mappings, as utf8proc holds them: no locale involved.
juce::juce_wchar toUpper(juce::juce_wchar c)
{
    // utf8proc pairs "ß" with the capital "ẞ", which Unicode's simple mapping leaves out: the
    // word keeps its letter, as it always read.
    if (c == 0xdf)
        return c;
    return static_cast<juce::juce_wchar>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

juce::juce_wchar toLower(juce::juce_wchar c)
{
    return static_cast<juce::juce_wchar>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

// One pass over the UTF-8 bytes into one buffer; the text itself when nothing changes.
template <typename Map>
juce::String mapped(const juce::String& text, Map map)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.toRawUTF8());
    const auto size = static_cast<utf8proc_ssize_t>(text.getNumBytesAsUTF8());
    std::string result;
    result.reserve(static_cast<std::size_t>(size));
    bool changed = false;
    for (utf8proc_ssize_t i = 0; i < size;)
    {
        utf8proc_int32_t c = 0;
        const auto length = utf8proc_iterate(bytes + i, size - i, &c);
        if (length <= 0)
        {
            // Not UTF-8: the byte stays as it is.
            result.push_back(static_cast<char>(bytes[i++]));
            continue;
        }
        const auto m = static_cast<utf8proc_int32_t>(map(static_cast<juce::juce_wchar>(c)));
        changed = changed || m != c;
        utf8proc_uint8_t encoded[4];
        result.append(reinterpret_cast<const char*>(encoded),
                      static_cast<std::size_t>(utf8proc_encode_char(m, encoded)));
        i += length;
    }
    return changed ? juce::String::fromUTF8(result.data(), static_cast<int>(result.size())) : text;
}
} // namespace

juce::String upper(const juce::String& text) { return mapped(text, toUpper); }

juce::String lower(const juce::String& text) { return mapped(text, toLower); }

std::string upper(const std::string& text)
{
    return upper(juce::String::fromUTF8(text.data(), static_cast<int>(text.size()))).toStdString();
}

bool equalIgnoringCase(const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();
    for (;;)
    {
        const auto c = p.getAndAdvance();
        const auto d = q.getAndAdvance();
        if (c != d && toUpper(c) != toUpper(d))
            return false;
        if (c == 0)
            return true;
    }
}
} // namespace TextCase

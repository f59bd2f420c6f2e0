#include "presets/PresetName.h"

#include "engine/text/TextCase.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace
{
std::string_view bytesOf(const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::String textOf(std::string_view bytes) { return juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size())); }

const utf8proc_uint8_t* unsignedBytes(std::string_view bytes)
{
    return reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
}

bool isAscii(std::string_view bytes)
{
    for (const auto b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80)
            return false;
    return true;
}

// utf8proc's mapping of the text, or nothing when the text is not UTF-8.
std::optional<std::string> mapped(std::string_view bytes, int options)
{
    utf8proc_uint8_t* result = nullptr;
    const auto length = utf8proc_map(unsignedBytes(bytes), static_cast<utf8proc_ssize_t>(bytes.size()), &result,
                                     static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
    if (length < 0)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length));
    std::free(result);
    return text;
}

bool isAsciiBlank(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }

std::string_view trimmedAscii(std::string_view bytes)
{
    while (! bytes.empty() && isAsciiBlank(bytes.front()))
        bytes.remove_prefix(1);
    while (! bytes.empty() && isAsciiBlank(bytes.back()))
        bytes.remove_suffix(1);
    return bytes;
}

// Spaces of every kind, controls, format characters, and the default-ignorable letters that
// draw nothing (Hangul fillers). A variation selector ends an emoji or a letter it follows,
// so only at the start is it nothing.
bool showsNothing(utf8proc_int32_t c, bool atStart)
{
    const auto* property = utf8proc_get_property(c);
    switch (property->category)
    {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
            return true;
        case UTF8PROC_CATEGORY_MN:
            return atStart && property->ignorable;
        default:
            return property->ignorable;
    }
}

// One pass: bytes that are not UTF-8 count as shown.
std::string_view trimmed(std::string_view bytes)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    bool started = false;
    for (std::size_t i = 0; i < bytes.size();)
    {
        utf8proc_int32_t c = 0;
        auto length = utf8proc_iterate(unsignedBytes(bytes) + i, static_cast<utf8proc_ssize_t>(bytes.size() - i), &c);
        const bool valid = length > 0;
        if (! valid)
            length = 1;
        if (! valid || ! showsNothing(c, ! started))
        {
            if (! started)
                begin = i;
            started = true;
            end = i + static_cast<std::size_t>(length);
        }
        i += static_cast<std::size_t>(length);
    }
    return started ? bytes.substr(begin, end - begin) : std::string_view();
}

// An ASCII name's letters from one case to the other in one pass over its bytes, the text
// itself when it has none to change (the folder is read name by name on the message thread).
juce::String asciiCaseMapped(const juce::String& text, std::string_view bytes, char first, char last, char target)
{
    const auto mapsOver = [=](char c) { return c >= first && c <= last; };
    if (std::none_of(bytes.begin(), bytes.end(), mapsOver))
        return text;
    std::string changed(bytes);
    for (auto& c : changed)
        if (mapsOver(c))
            c = static_cast<char>(c - first + target);
    return textOf(changed);
}

// Full case folding, composed again; the text as it is when it is not UTF-8.
juce::String caseFolded(const juce::String& text)
{
    const auto bytes = bytesOf(text);
    if (isAscii(bytes))
        return asciiCaseMapped(text, bytes, 'A', 'Z', 'a');
    const auto folded = mapped(bytes, UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE);
    return folded.has_value() ? textOf(*folded) : text;
}
} // namespace

juce::String PresetName::canonical(const juce::String& text)
{
    const auto bytes = bytesOf(text);
    if (isAscii(bytes))
    {
        const auto kept = trimmedAscii(bytes);
        return kept.size() == bytes.size() ? text : textOf(kept);
    }
    if (const auto composed = mapped(bytes, UTF8PROC_COMPOSE))
        return textOf(trimmed(*composed));
    return textOf(trimmed(bytes));
}

bool PresetName::hidesText(const juce::String& canonicalName)
{
    const auto bytes = bytesOf(canonicalName);
    for (std::size_t i = 0; i < bytes.size();)
    {
        utf8proc_int32_t c = 0;
        const auto length = utf8proc_iterate(unsignedBytes(bytes) + i, static_cast<utf8proc_ssize_t>(bytes.size() - i), &c);
        if (length <= 0)
        {
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        switch (utf8proc_category(c))
        {
            case UTF8PROC_CATEGORY_CC:
            case UTF8PROC_CATEGORY_ZL:
            case UTF8PROC_CATEGORY_ZP:
                return true;
            case UTF8PROC_CATEGORY_CF:
            {
                const bool joiner = c == 0x200c || c == 0x200d;
                const bool emojiTag = c >= 0xe0020 && c <= 0xe007f;
                if (! joiner && ! emojiTag)
                    return true;
                break;
            }
            default:
                break;
        }
    }
    return false;
}

juce::String PresetName::shown(const juce::String& text)
{
    const auto name = canonical(text);
    const auto bytes = bytesOf(name);
    return isAscii(bytes) ? asciiCaseMapped(name, bytes, 'a', 'z', 'A') : TextCase::upper(name);
}

juce::String PresetName::key(const juce::String& text) { return caseFolded(shown(text)); }

juce::String PresetName::folded(const juce::String& text) { return caseFolded(TextCase::upper(text)); }

bool PresetName::same(const juce::String& a, const juce::String& b)
{
    const auto x = bytesOf(a);
    const auto y = bytesOf(b);
    if (! isAscii(x) || ! isAscii(y))
        return key(a) == key(b);
    const auto small = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto p = trimmedAscii(x);
    const auto q = trimmedAscii(y);
    return p.size() == q.size()
           && std::equal(p.begin(), p.end(), q.begin(), [&](char c, char d) { return small(c) == small(d); });
}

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

// Unicode's default-ignorable code points: utf8proc marks the assigned ones, and Unicode
// reserves a few more for the same use.
bool isDefaultIgnorable(utf8proc_int32_t c)
{
    return utf8proc_get_property(c)->ignorable || c == 0x2065 || (c >= 0xe0000 && c <= 0xe0fff);
}

// The ignorables utf8proc does not mark become one it drops (a soft hyphen).
utf8proc_int32_t ignorableMarked(utf8proc_int32_t c, void*) { return isDefaultIgnorable(c) ? 0xad : c; }

// utf8proc's mapping of the text, or nothing when the text is not UTF-8. With UTF8PROC_IGNORE
// every default-ignorable goes.
std::optional<std::string> mapped(std::string_view bytes, int options)
{
    utf8proc_uint8_t* result = nullptr;
    const auto custom = (options & UTF8PROC_IGNORE) != 0 ? ignorableMarked : nullptr;
    const auto length = utf8proc_map_custom(unsignedBytes(bytes), static_cast<utf8proc_ssize_t>(bytes.size()), &result,
                                            static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE), custom, nullptr);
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

// Spaces of every kind, controls, format characters and the other default-ignorables
// (Hangul fillers, variation selectors, the combining grapheme joiner...).
bool showsNothing(utf8proc_int32_t c)
{
    switch (utf8proc_category(c))
    {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
            return true;
        default:
            return isDefaultIgnorable(c);
    }
}

// Mongolian free variation selectors, the standardised ones (U+FE0F makes an emoji of a heart)
// and the ideographic ones.
bool isVariationSelector(utf8proc_int32_t c)
{
    return (c >= 0x180b && c <= 0x180d) || c == 0x180f || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef);
}

// The code points of UTF-8 text in order, each with whether it is kept as part of what a name
// shows: whatever shows something, and a variation selector directly after such a character
// (it selects that character's look). At the start, after a space or after another selector
// it selects nothing. Bytes that are not UTF-8 count as shown, one by one (code point -1).
template <typename Visit>
void forEachCodePoint(std::string_view bytes, Visit&& visit)
{
    bool afterShownCharacter = false;
    for (std::size_t i = 0; i < bytes.size();)
    {
        utf8proc_int32_t c = 0;
        auto length = utf8proc_iterate(unsignedBytes(bytes) + i, static_cast<utf8proc_ssize_t>(bytes.size() - i), &c);
        if (length <= 0)
        {
            visit(i, std::size_t { 1 }, utf8proc_int32_t { -1 }, true);
            afterShownCharacter = false;
            ++i;
            continue;
        }
        const bool shown = ! showsNothing(c);
        visit(i, static_cast<std::size_t>(length), c, shown || (afterShownCharacter && isVariationSelector(c)));
        afterShownCharacter = shown;
        i += static_cast<std::size_t>(length);
    }
}

// One pass: from the first to the last code point that is kept.
std::string_view trimmed(std::string_view bytes)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    bool started = false;
    forEachCodePoint(bytes, [&](std::size_t at, std::size_t length, utf8proc_int32_t, bool kept) {
        if (! kept)
            return;
        if (! started)
            begin = at;
        started = true;
        end = at + length;
    });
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

// Full case folding without the default-ignorables, composed again; the text as it is when it
// is not UTF-8.
juce::String caseFolded(const juce::String& text)
{
    const auto bytes = bytesOf(text);
    if (isAscii(bytes))
        return asciiCaseMapped(text, bytes, 'A', 'Z', 'a');
    const auto folded = mapped(bytes, UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_IGNORE);
    return folded.has_value() ? textOf(*folded) : text;
}

// A canonical name in capitals.
juce::String capitals(const juce::String& name)
{
    const auto bytes = bytesOf(name);
    return isAscii(bytes) ? asciiCaseMapped(name, bytes, 'a', 'z', 'A') : TextCase::upper(name);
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
    bool hides = false;
    forEachCodePoint(bytesOf(canonicalName), [&](std::size_t, std::size_t, utf8proc_int32_t c, bool kept) {
        if (kept || c < 0)
            return;
        const bool joiner = c == 0x200c || c == 0x200d;
        const bool emojiTag = c >= 0xe0020 && c <= 0xe007f;
        const auto category = utf8proc_category(c);
        const bool space = category == UTF8PROC_CATEGORY_ZS;
        if (! joiner && ! emojiTag && ! space)
            hides = true;
    });
    return hides;
}

juce::String PresetName::shown(const juce::String& text) { return capitals(canonical(text)); }

juce::String PresetName::key(const juce::String& text) { return caseFolded(shown(text)); }

PresetName::Forms PresetName::formsOf(const juce::String& text)
{
    Forms forms;
    forms.canonical = canonical(text);
    forms.shown = capitals(forms.canonical);
    forms.key = caseFolded(forms.shown);
    return forms;
}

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

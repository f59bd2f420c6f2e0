#include "engine/text/TextCase.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace TextCase
{
namespace
{
// C.UTF-8 holds Unicode's one-to-one case pairs and nothing of any language's own rules.
locale_t unicodeCase()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// Without C.UTF-8 the ASCII letters still map, whatever the process's locale.
juce::juce_wchar toUpper(juce::juce_wchar c, locale_t locale)
{
    if (locale != static_cast<locale_t>(nullptr))
        return static_cast<juce::juce_wchar>(towupper_l(static_cast<wint_t>(c), locale));
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

juce::juce_wchar toLower(juce::juce_wchar c, locale_t locale)
{
    if (locale != static_cast<locale_t>(nullptr))
        return static_cast<juce::juce_wchar>(towlower_l(static_cast<wint_t>(c), locale));
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

template <typename Map>
juce::String mapped(const juce::String& text, Map map)
{
    const auto locale = unicodeCase();
    juce::String result;
    result.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result += map(p.getAndAdvance(), locale);
    return result;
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
    const auto locale = unicodeCase();
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();
    for (;;)
    {
        const auto c = p.getAndAdvance();
        const auto d = q.getAndAdvance();
        if (c != d && toUpper(c, locale) != toUpper(d, locale))
            return false;
        if (c == 0)
            return true;
    }
}
} // namespace TextCase

#include "presets/PresetObject.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace
{
// Unicode's one-to-one capitals, as C.UTF-8 holds them. The C library's own towupper follows
// the process's locale, which in a host is "C" (ASCII letters only) or whatever the host
// chose, so names would read and compare differently from one host to the next.
locale_t unicodeCase()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}
} // namespace

PresetObject::PresetObject(juce::String objectName) : name(std::move(objectName))
{
}

juce::String PresetObject::upperCaseName(const juce::String& text)
{
    const auto locale = unicodeCase();
    if (locale == static_cast<locale_t>(nullptr))
        return text.toUpperCase();

    juce::String result;
    result.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result += static_cast<juce::juce_wchar>(towupper_l(static_cast<wint_t>(p.getAndAdvance()), locale));
    return result;
}

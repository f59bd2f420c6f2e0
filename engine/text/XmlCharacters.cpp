/*
 * Tests characters against the XML 1.0 set one code point at a time; canCarry refuses the whole
 * text on its first disallowed character.
 */
#include "engine/text/XmlCharacters.h"

bool XmlCharacters::isAllowed(juce::juce_wchar c) noexcept
{
    const auto code = static_cast<juce::uint32>(c);
    if (code < 0x20)
        return code == 0x09 || code == 0x0a || code == 0x0d;
    if (code >= 0xd800 && code <= 0xdfff)
        return false;
    if (code == 0xfffe || code == 0xffff)
        return false;
    // Anything above U+10FFFF is not a code point.
    return code <= 0x10ffff;
}

bool XmlCharacters::canCarry(const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! isAllowed(p.getAndAdvance()))
            return false;
    return true;
}

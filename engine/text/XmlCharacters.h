#pragma once

#include <juce_core/juce_core.h>

// Which characters an XML 1.0 document can hold: tab, line feed, carriage return and
// everything from U+0020 on, except the surrogates and U+FFFE and U+FFFF. Host states,
// preset files and the settings file are XML, and their reader refuses a whole document
// that holds any other character (even written as a character reference such as
// "&#65535;"), so text that goes into them must pass this first. Any thread.
namespace XmlCharacters
{
bool isAllowed(juce::juce_wchar c) noexcept;
// Whether every character of text is allowed.
bool canCarry(const juce::String& text) noexcept;
} // namespace XmlCharacters

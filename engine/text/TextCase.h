#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Capitals and small letters by Unicode's one-to-one mapping, the same in every process
// locale. JUCE's case functions and the C library's follow the locale a host may set: in a
// Turkish one "i" becomes "İ" and "I" becomes "ı", and std::toupper leaves "i" as it is,
// so titles, category words and the texts hosts hand over would read and compare
// differently from one host to the next. Any thread.
namespace TextCase
{
juce::String upper(const juce::String& text);
juce::String lower(const juce::String& text);
// UTF-8 in and out.
std::string upper(const std::string& text);
// Whether the texts are equal once both are in capitals.
bool equalIgnoringCase(const juce::String& a, const juce::String& b);
} // namespace TextCase

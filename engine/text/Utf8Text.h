#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// Bytes from outside the product (file and folder names, environment values, answers from
// the network, files read as text) become text only when they are strict UTF-8. JUCE 7.0.5's
// conversion sizes its copy by decoding and then copies every byte: a malformed sequence (a
// Latin-1 "à" followed by a space decodes as the end of the text) writes past the copy.
namespace Utf8Text
{
// RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut
// short. Zero bytes are allowed in a sized range.
bool isValid(const void* bytes, std::size_t size) noexcept;
bool isValid(const char* zeroTerminated) noexcept;

// The text the bytes spell, or nothing when they are not strict UTF-8.
std::optional<juce::String> toText(const void* bytes, std::size_t size);
std::optional<juce::String> toText(const char* zeroTerminated);

// An environment variable's value as text: nothing when it is unset or not strict UTF-8.
std::optional<juce::String> environmentValue(const char* variable);

// Whether the home folder can be named: HOME unset (the password database names it) or
// strict UTF-8. JUCE reads it unchecked wherever it resolves "~" or a user folder.
bool homeIsText();
} // namespace Utf8Text

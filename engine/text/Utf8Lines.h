#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Text kept line by line from bytes that other programs may have written in another
// encoding: one line that is not UTF-8 costs only itself.
namespace Utf8Lines
{
// The lines of the bytes that are strict UTF-8, each with its "\n" where it had one, in their
// order; the others are left out.
juce::String keepTextLines(const char* bytes, std::size_t size);
} // namespace Utf8Lines

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// How long a preset's name may be, in UTF-8 bytes. The file systems presets live on hold 255
// bytes in a file's name, its extension included. What counts is the name as the file spells
// it, the bytes the folder holds, never its canonical form (PresetName), which may be longer
// (U+0958 is 3 bytes, and 6 once composed) or shorter: whatever file lies in the presets
// folder fits, and it is the user's preset at whatever length another system gave it. A name
// typed for a new preset keeps to 200 bytes before its extension (a file name of 207 bytes
// with ".qpzset"): room for what archives and other systems add to the name of a copy.
namespace PresetNameLength
{
constexpr std::size_t maxFileNameBytes = 255;
constexpr std::size_t maxNewNameBytes = 200;

// Whether "<spelling>.<extension>" fits a file name.
bool fitsAFileName(const juce::String& spelling, const juce::String& extension);
// Whether a canonical name is short enough to be typed for a new preset.
bool fitsANewName(const juce::String& canonicalName);
} // namespace PresetNameLength

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// How long a preset's name may be, in UTF-8 bytes. The file systems presets live on hold 255
// bytes in a file's name, so whatever file lies in the presets folder has a name of at most
// that, and it is the user's preset at whatever length another system gave it. A name typed
// for a new preset keeps to 200 bytes: room for the extension, and for what archives and
// other systems add to the name of a copy.
namespace PresetNameLength
{
constexpr std::size_t maxFileNameBytes = 255;
constexpr std::size_t maxNewNameBytes = 200;

// Whether a canonical name (PresetName) is short enough to be a file's name at all.
bool fitsAFileName(const juce::String& canonicalName);
// Whether a canonical name is short enough to be typed for a new preset.
bool fitsANewName(const juce::String& canonicalName);
// Whether a save may write under a canonical name: any a file name holds when a file holds the
// name now or when it is the name the preset in use's file spelled (written anew after that
// file went); only a name that fits a new one otherwise.
bool fitsASave(const juce::String& canonicalName, bool heldByAFile, const juce::String& storedNameInUse);
} // namespace PresetNameLength

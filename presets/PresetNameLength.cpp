/*
 * Checks preset names in UTF-8 bytes against the file-name and new-name limits.
 */
#include "presets/PresetNameLength.h"

namespace
{
std::size_t bytesOf(const juce::String& name) { return name.getNumBytesAsUTF8(); }
} // namespace

namespace PresetNameLength
{
bool fitsAFileName(const juce::String& spelling, const juce::String& extension)
{
    // The 1 is the dot: a 248-byte spelling with "qpzset" makes 255 bytes and fits.
    return bytesOf(spelling) + 1 + bytesOf(extension) <= maxFileNameBytes;
}

bool fitsANewName(const juce::String& canonicalName) { return bytesOf(canonicalName) <= maxNewNameBytes; }
} // namespace PresetNameLength

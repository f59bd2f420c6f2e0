#include "presets/PresetNameLength.h"

#include "presets/PresetName.h"

namespace
{
std::size_t bytesOf(const juce::String& name) { return name.getNumBytesAsUTF8(); }
} // namespace

namespace PresetNameLength
{
bool fitsAFileName(const juce::String& canonicalName) { return bytesOf(canonicalName) <= maxFileNameBytes; }

bool fitsANewName(const juce::String& canonicalName) { return bytesOf(canonicalName) <= maxNewNameBytes; }

bool fitsASave(const juce::String& canonicalName, bool heldByAFile, const juce::String& storedNameInUse)
{
    if (fitsANewName(canonicalName))
        return true;
    const bool inUse = storedNameInUse.isNotEmpty() && PresetName::canonical(storedNameInUse) == canonicalName;
    return fitsAFileName(canonicalName) && (heldByAFile || inUse);
}
} // namespace PresetNameLength

#include "presets/SaveFileName.h"

#include "presets/PresetName.h"
#include "presets/PresetNameLength.h"

namespace
{
// No control character is ever written, not even at an end where the name rule drops it:
// the list would not show such a file.
bool hasControl(const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || c == 0x7f)
            return true;
    return false;
}
} // namespace

namespace SaveFileName
{
juce::String anew(const juce::String& canonicalName, const juce::String& storedNameInUse,
                  const juce::String& extension)
{
    const bool itsOwnSpelling = storedNameInUse.isNotEmpty() && ! hasControl(storedNameInUse)
                                && PresetName::canonical(storedNameInUse) == canonicalName;
    if (itsOwnSpelling)
        return PresetNameLength::fitsAFileName(storedNameInUse, extension) ? storedNameInUse + "." + extension
                                                                         : juce::String();
    if (! PresetNameLength::fitsANewName(canonicalName) || ! PresetNameLength::fitsAFileName(canonicalName, extension))
        return {};
    return canonicalName + "." + extension;
}
} // namespace SaveFileName

/*
 * Checks a candidate file against the shown snapshot, passing PresetDocument's byte limit.
 */
#include "presets/RenamedPresetFile.h"

#include "presets/PresetDocument.h"

bool RenamedPresetFile::isTheFileShown(const juce::File& candidate, const PresetFileSnapshot& shownWith)
{
    return shownWith.isStillHeldBy(candidate, PresetDocument::maxBytes);
}

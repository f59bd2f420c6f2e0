#pragma once

#include "presets/PresetFileSnapshot.h"

#include <juce_core/juce_core.h>

// Which file a DELETE may remove once the file the preset in use was shown from went.
// Another program may have renamed that file (another case of its letters, say): the list
// then shows the preset from the renamed file, which holds the same bytes. Any other file
// that carries the preset's name now (one that lay behind it, or a copy written anew) holds
// another preset, one the user never saw: it is never taken for the one asked about.
namespace RenamedPresetFile
{
// Whether candidate holds the very bytes the preset was shown with; false when they are
// not known (an empty snapshot).
bool isTheFileShown(const juce::File& candidate, const PresetFileSnapshot& shownWith);
} // namespace RenamedPresetFile

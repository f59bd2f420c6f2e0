#pragma once

#include <juce_core/juce_core.h>

// The name of the file a save writes when no file holds the preset's name now. The preset in
// use whose file went is written anew under the name as its file spelled it, which fits where
// that file did, whatever length the name's composed form takes; any other name under its
// canonical form (PresetName), which keeps to the length of a typed name. Both count the
// extension (PresetNameLength).
namespace SaveFileName
{
// canonicalName: the name saved (PresetName::canonical); storedNameInUse: the user preset in
// use's name as its file spelled it, empty when there is none. "<name>.<extension>", or empty
// when that name is too long.
juce::String anew(const juce::String& canonicalName, const juce::String& storedNameInUse,
                  const juce::String& extension);
} // namespace SaveFileName

#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

class ParameterList;
class Preset;
class PresetFileSnapshot;
class PresetManagerDelegate;
class PresetParser;

// Whether the values a processor holds are a preset's: what a host restore asks of the preset
// it names before showing it unmodified. Both sides are compared as the processor holds them
// (a preset's values after the processor's own taking over: in range, on their steps), so that
// a file that would load these very values matches even where its text is not the float held.
//
// Preset files keep six significant digits (PresetNumberText::format), and a value taken over
// passes through its host parameter's normalised position, which may move it by a few float
// steps of the parameter's range. Within that a value is the file's; beyond it the file holds
// another one. The bypass is no preset value: the processor's state tree does not hold it.
namespace PresetValuesMatch
{
// Where a preset's values are read from.
struct Source
{
    const Preset* listed = nullptr;                  // null: a preset in use that is not listed
    const PresetFileSnapshot* userFile = nullptr;    // a user preset's file as remembered at the restore
    const void* archiveData = nullptr;               // the factory archive of an archive preset
    std::size_t archiveSize = 0;
};

// Whether held, the processor's values, are what loading the preset would give it now. False
// for a preset whose file or entry cannot be read. Any thread: an archive entry is read
// through a reader of its own.
bool presetHolds(const Source& preset, PresetParser& parser, const juce::ValueTree& defaultState,
                 PresetManagerDelegate& processor, const juce::ValueTree& held);

// Whether every parameter of held has the value presetValues gives it, both as the processor
// holds them (a parameter presetValues lacks does not match). list names each parameter's
// range; a parameter it lacks is judged by its values alone.
bool sameValues(const juce::ValueTree& held, const juce::ValueTree& presetValues, const ParameterList* list);

// Whether a and b are one value of a parameter whose range reaches rangeMagnitude (the larger
// magnitude of its ends), as a preset file keeps it.
bool sameAsFilesKeepThem(double a, double b, double rangeMagnitude);
} // namespace PresetValuesMatch

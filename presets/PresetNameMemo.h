#pragma once

#include "presets/PresetName.h"

#include <unordered_map>

// The name rule's forms of the file names one reading of the presets folders met, kept for the
// next reading: the folders are read again each time the browser opens, and composing and
// case-mapping thousands of names that have not changed would cost more than the reading
// itself. A name is worked out once, the first reading that meets it. Not thread-safe: one
// reader at a time.
class PresetNameMemo
{
public:
    // The forms of a file's name without its extension.
    const PresetName::Forms& formsOf(const juce::String& name);

    // One reading ended: what it met is kept for the next one, and names it did not meet
    // (files since removed or renamed) are forgotten.
    void readingEnded();

private:
    std::unordered_map<juce::String, PresetName::Forms> lastReading, thisReading;
};

#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

// What reading a preset gives: a deep copy of the default state with the file's values
// applied, and the text values of the parser's extra string keys.
struct PresetState
{
    juce::ValueTree tree;
    std::map<juce::String, juce::String> extraStrings;
};

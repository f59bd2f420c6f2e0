#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Makes a parameter state tree from outside (a host state, a preset) safe to take over:
// every value of a host parameter becomes a finite number inside that parameter's range.
// A value that is not a plain finite number is removed, so the parameter takes its
// default as if the value were missing.
class ParameterStateSanitiser
{
public:
    // A copy of state with the values of parameters' entries made safe; entries that name
    // no parameter are left as they are (they are never applied).
    static juce::ValueTree sanitise(const juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters);

    // The number a stored value stands for, when it is a finite number: numbers as they
    // are, texts only when they are a plain decimal number (blanks around it allowed).
    static std::optional<double> finiteNumber(const juce::var& value);
};

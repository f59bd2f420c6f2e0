#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Number texts of preset files, independent of the user's locale.
class PresetNumberText
{
public:
    // Single precision, six significant digits, general notation ("4.00559", "1.23457e+06",
    // "1e-05", "-0").
    static juce::String format(double value);

    // The value of a whole text that is a finite decimal number (blanks around it allowed),
    // nothing for anything else: "nan", "inf", overflow, hex, trailing garbage.
    // Numbers too small for a double read as zero ("0e615", "1e-400"); too large as nothing.
    static std::optional<double> parseFinite(const juce::String& text);

    // The shortest text of a double that reads back as the same value, whatever the reader
    // (JUCE's own reader turns "0e615" into NaN).
    static juce::String canonical(double value);
};

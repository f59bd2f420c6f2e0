/*
 * Makes outside parameter values usable: sanitise copies the tree, looks up each child's id among
 * the host parameters, and passes its value through finiteNumber. finiteNumber takes numeric vars
 * as they are, and texts only when isPlainDecimal accepts them before the exact parse. A value
 * that fails loses its property; one out of range, or not stored as a double, is rewritten as a
 * clamped double.
 */
#include "engine/processor/ParameterStateSanitiser.h"
#include "engine/processor/ParameterStateIds.h"

#include "presets/PresetNumberText.h"

#include <cmath>

namespace
{
using parameterstate::idProperty;
using parameterstate::valueProperty;

// [+-] digits [. digits] [e [+-] digits], with at least one digit before the exponent.
bool isPlainDecimal(const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    // Counts digits on both sides of the point, so ".5" and "1." pass while "-" or "." alone fail
    // below.
    int digits = 0;
    while (juce::CharacterFunctions::isDigit(*p))
        ++p, ++digits;
    if (*p == '.')
    {
        ++p;
        while (juce::CharacterFunctions::isDigit(*p))
            ++p, ++digits;
    }
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        // An exponent needs digits: "1e" and "1e+" are refused.
        if (! juce::CharacterFunctions::isDigit(*p))
            return false;
        while (juce::CharacterFunctions::isDigit(*p))
            ++p;
    }
    // Anything after the number, such as "1x" or "5 dB", makes the text fail.
    return p.isEmpty();
}
} // namespace

std::optional<double> ParameterStateSanitiser::finiteNumber(const juce::var& value)
{
    double number = 0.0;
    // A bool counts as 0 or 1.
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        number = static_cast<double>(value);
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        if (! isPlainDecimal(text))
            return std::nullopt;
        // JUCE's own reader overflows an int on long exponents; this one is exact.
        const auto parsed = PresetNumberText::parseFinite(text);
        if (! parsed)
            return std::nullopt;
        number = *parsed;
    }
    else
        return std::nullopt;

    // Doubles such as infinity or NaN come through the numeric branch and stop here.
    if (! std::isfinite(number))
        return std::nullopt;
    return number;
}

juce::ValueTree ParameterStateSanitiser::sanitise(const juce::ValueTree& state,
                                                  const juce::AudioProcessorValueTreeState& parameters)
{
    auto result = state.createCopy();
    for (auto child : result)
    {
        const auto* parameter = parameters.getParameter(child.getProperty(idProperty).toString());
        if (parameter == nullptr || ! child.hasProperty(valueProperty))
            continue;

        const auto number = finiteNumber(child.getProperty(valueProperty));
        if (! number.has_value())
        {
            child.removeProperty(valueProperty, nullptr);
            continue;
        }
        const auto& range = parameter->getNormalisableRange();
        const auto clamped = juce::jlimit(static_cast<double>(range.start), static_cast<double>(range.end), *number);
        // The text "0.5" becomes the double 0.5 even when in range; with range 0 to 1, a value of
        // 3 becomes 1.
        if (clamped != *number || ! child.getProperty(valueProperty).isDouble())
            child.setProperty(valueProperty, clamped, nullptr);
    }
    return result;
}

#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cstring>

// A number in fixed-point notation with the given decimals, as read-outs show it: a value
// that rounds to zero reads without a sign ("0.00", never "-0.00"). Always with a point:
// printf would follow the process's locale, which a host may have set to one with a comma.
inline juce::String fixedPointText(double value, int decimals)
{
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed,
                                            decimals < 0 ? 0 : decimals);
    *(error == std::errc() ? end : text) = '\0';
    const bool negativeZero = text[0] == '-' && std::strpbrk(text, "123456789") == nullptr;
    return juce::String(negativeZero ? text + 1 : text);
}

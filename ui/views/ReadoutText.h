#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>

// A number in fixed-point notation with the given decimals, as read-outs show it: a value
// that rounds to zero reads without a sign ("0.00", never "-0.00").
inline juce::String fixedPointText(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals < 0 ? 0 : decimals, value);
    const bool negativeZero = text[0] == '-' && std::strpbrk(text, "123456789") == nullptr;
    return juce::String(negativeZero ? text + 1 : text);
}

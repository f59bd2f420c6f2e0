#include "presets/PresetNumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

juce::String PresetNumberText::format(double value)
{
    const auto single = static_cast<float>(value);
    char buffer[32] = {};
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, single, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return "0";
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}

namespace
{
// Whether a decimal text that from_chars found out of range lies below the smallest double,
// judged by the decimal place of its first non-zero digit plus its exponent; only ever asked
// of texts whose magnitude is past 1e308 or below 1e-320, so the sign decides.
bool isBelowSmallestDouble(const char* first, const char* last)
{
    if (first != last && *first == '-')
        ++first;
    bool foundDigit = false, afterPoint = false;
    long long integerDigits = 0, zerosAfterPoint = 0;
    const char* p = first;
    for (; p != last && *p != 'e' && *p != 'E'; ++p)
    {
        if (*p == '.')
        {
            afterPoint = true;
            continue;
        }
        if (! foundDigit && *p != '0')
            foundDigit = true;
        if (! afterPoint && (foundDigit || *p != '0'))
            ++integerDigits;
        else if (afterPoint && ! foundDigit)
            ++zerosAfterPoint;
    }
    if (! foundDigit)
        return true;
    // The value lies below 10^(place + exponent).
    const long long place = integerDigits > 0 ? integerDigits : -zerosAfterPoint;

    long long exponent = 0;
    if (p != last)
    {
        ++p;
        const bool negative = (p != last && *p == '-');
        if (p != last && (*p == '-' || *p == '+'))
            ++p;
        for (; p != last; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000LL);
        if (negative)
            exponent = -exponent;
    }
    return place + exponent < 0;
}
} // namespace

std::optional<double> PresetNumberText::parseFinite(const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty() || trimmed.size() > 64)
        return std::nullopt;

    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (*first == '+')
    {
        ++first;
        if (first == last || *first == '-')
            return std::nullopt;
    }
    // from_chars would also take "inf", "nan" and hex digits without a prefix: only plain
    // decimal notation is a number here.
    for (const char* p = first; p != last; ++p)
        if (! (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == 'e' || *p == 'E'
               || (*p == '+' && p != first && (p[-1] == 'e' || p[-1] == 'E'))))
            return std::nullopt;

    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ptr != last)
        return std::nullopt;
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too small for a double is a finite number all the same; too large is not.
        if (! isBelowSmallestDouble(first, last))
            return std::nullopt;
        value = (*first == '-') ? -0.0 : 0.0;
    }
    else if (result.ec != std::errc() || ! std::isfinite(value))
        return std::nullopt;
    return value;
}

juce::String PresetNumberText::canonical(double value)
{
    // The shortest text that reads back as the same double, in every reader.
    char buffer[32] = {};
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
    if (result.ec != std::errc())
        return "0";
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}

#include "presets/PresetNumberText.h"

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

std::optional<double> PresetNumberText::parseFinite(const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty() || trimmed.size() > 64)
        return std::nullopt;

    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (*first == '+')
        ++first;
    // from_chars would also take "inf", "nan" and hex digits without a prefix: only plain
    // decimal notation is a number here.
    for (const char* p = first; p != last; ++p)
        if (! (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == 'e' || *p == 'E'
               || (*p == '+' && p != first && (p[-1] == 'e' || p[-1] == 'E'))))
            return std::nullopt;

    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || ! std::isfinite(value))
        return std::nullopt;
    return value;
}

/*
 * Implements the parameter types: construction from a settings template with checks on scale and
 * range, text for a plain value, and index lookups into discrete values and sync rates. getText
 * takes its text from the first source present: choice labels, then a text function, then discrete
 * values, then the unit type. Every number is formatted in the classic locale. An index outside
 * the choice labels or discrete values throws std::out_of_range with the fixed text from
 * IndexErrors.
 */
#include "engine/parameters/Parameter.h"

#include "engine/parameters/IndexErrors.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace
{
// round(value) as an index; -1 for NaN and values outside int32.
std::int64_t roundedIndex(float value) noexcept
{
    const float r = std::round(value);
    // The negated test also catches NaN, which fails every comparison. Negatives within range,
    // such as -3, are returned as they are, and entryAt then rejects them.
    if (!(r >= -2147483648.0f && r < 2147483648.0f))
        return -1;
    return static_cast<std::int64_t>(r);
}

// A bounds-checked read: a negative i (as from NaN) or one at or past the end throws the fixed
// invalid-subscript text instead of reading outside the vector.
template <typename T>
const T& entryAt(const std::vector<T>& list, std::int64_t i)
{
    if (i < 0 || static_cast<std::uint64_t>(i) >= list.size())
        throwInvalidSubscript();
    return list[static_cast<std::size_t>(i)];
}

constexpr const char* kDegreeSign = "\xC2\xB0";
}  // namespace

ParameterBase::ParameterBase(std::int32_t index, std::string parameterName, std::int32_t displayValueCount)
    : id(index), name(std::move(parameterName)), uiValueCount(displayValueCount)
{
}

// Copies every field a template carries, so one catalogue template can make many parameters.
// rampState is told whether the parameter is not switch-like and whether it is whole-numbered
// without a discrete value list. A zero or non-finite scale, or a NaN bound, throws
// std::invalid_argument.
Parameter::Parameter(std::int32_t index, std::string parameterName, const ParameterSettings& settings,
                     float defaultPlainValue, std::int32_t displayValueCount)
    : ParameterBase(index, std::move(parameterName), displayValueCount),
      minValue(settings.minValue),
      maxValue(settings.maxValue),
      defaultValue(defaultPlainValue),
      unitType(settings.unitType),
      flags(settings.flags),
      scale(settings.scale),
      discreteValues(settings.discreteValues),
      choiceLabels(settings.choiceLabels),
      links(settings.links),
      fromNormalised(settings.fromNormalised),
      toNormalised(settings.toNormalised),
      textFunction(settings.textFunction),
      rampState((settings.flags & kFlagSwitchLike) == 0,
                settings.unitType == kUnitWhole && settings.discreteValues.empty())
{
    // Engine values are divided by scale to get plain values back.
    if (scale == 0.0f || !std::isfinite(scale))
        throw std::invalid_argument("parameter scale must be finite and non-zero");
    if (std::isnan(minValue) || std::isnan(maxValue))
        throw std::invalid_argument("parameter range must be a number");
}

// Produces fixed-point text with the given number of decimals, treating a negative count as 0. A
// range lying wholly inside (-1, 1) always uses two places and drops the leading zero, so 0.25 in
// -0.5..0.5 reads ".25" and -0.25 reads "-.25".
std::string Parameter::formatNumber(float value, std::int32_t decimals) const
{
    const bool withinUnit = std::fabs(minValue) < 1.0f && std::fabs(maxValue) < 1.0f;
    if (withinUnit)
        decimals = 2;
    std::ostringstream stream;
    // The classic locale keeps '.' as the decimal point and adds no digit grouping, whatever the
    // global locale is.
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed, std::ios::floatfield);
    stream.precision(decimals < 0 ? 0 : decimals);
    stream << static_cast<double>(value);
    std::string text = stream.str();
    // A value that rounds to zero reads without a sign ("0dB", never "-0dB").
    if (!text.empty() && text[0] == '-' && text.find('0') != std::string::npos
        && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    if (withinUnit)
    {
        const std::size_t zero = text[0] == '-' ? 1 : 0;
        if (text.size() > zero && text[zero] == '0')
            text.erase(zero, 1);
    }
    return text;
}

// value is rounded once to an index, so choice labels, the text function and discrete values all
// see round(value), or -1 for NaN; only the unit branches use value itself.
std::string Parameter::getText(float value) const
{
    const std::int64_t i = roundedIndex(value);
    if (!choiceLabels.empty())
        return entryAt(choiceLabels, i);
    if (textFunction)
        return textFunction(static_cast<std::int32_t>(i));
    if (!discreteValues.empty())
    {
        // Takes the shortest exact text: 0.25 prints "0.250000" at six places, trimming the
        // trailing zeros leaves two digits, and the second pass gives "0.25"; 3 gives "3".
        const float d = entryAt(discreteValues, i);
        const std::string s = formatNumber(d, 6);
        std::int32_t digits = 0;
        const std::size_t point = s.find('.');
        if (point != std::string::npos)
        {
            std::size_t last = s.size();
            while (last > point + 1 && s[last - 1] == '0')
                --last;
            digits = static_cast<std::int32_t>(last - point - 1);
        }
        return formatNumber(d, digits);
    }

    switch (unitType)
    {
        case kUnitPlain: return formatNumber(value, 1);
        case kUnitWhole: return formatNumber(value, 0);
        // Only a value that rounds to exactly 1 reads On: 0.6 is On, but 1.6 rounds to 2 and reads
        // Off.
        case kUnitSwitch: return std::round(value) == 1.0f ? "On" : "Off";
        case kUnitPercent: return formatNumber(value, 0) + "%";
        case kUnitSeconds: return formatNumber(value, 1) + "s";
        case kUnitMilliseconds:
            // 1500 reads "1.5s"; 999 reads "999ms".
            if (value >= 1000.0f)
                return formatNumber(value / 1000.0f, 1) + "s";
            return formatNumber(value, 0) + "ms";
        case kUnitDegrees: return formatNumber(value, 0) + kDegreeSign;
        case kUnitRate:
        {
            if ((flags & kFlagRateInHertz) != 0)
                return formatNumber(value, 2) + "Hz";
            // Without kFlagRateInHertz the value is a rate in Hz, shown as its period: 40 gives 25
            // ms, "25ms", and 0.0625 gives 16000 ms, "16.0s".
            const float period = static_cast<float>(1000.0 / static_cast<double>(value));
            if (period >= 1000.0f)
                return formatNumber(period / 1000.0f, 1) + "s";
            return formatNumber(period, 0) + "ms";
        }
        case kUnitFrequency:
            // 250 reads "250Hz"; 5 reads "5.0Hz".
            if (value >= 10.0f || value <= -10.0f)
                return formatNumber(value, 0) + "Hz";
            return formatNumber(value, 1) + "Hz";
        case kUnitDecibels: return formatNumber(value, 0) + "dB";
        default: return formatNumber(value, 1);
    }
}

// Returns hint unchanged when it rounds to an index whose value equals value exactly. Otherwise it
// scans from index 0 and stops once the distance no longer shrinks, so discreteValues must be in
// order: for {1, 2, 4, 8} and 5, the distances 4, 3, 1, 3 give index 2. A tie keeps the lower
// index, and an empty list or a NaN value gives 0.
float Parameter::nearestDiscreteIndex(float value, float hint) const noexcept
{
    const std::int64_t h = roundedIndex(hint);
    if (h >= 0 && static_cast<std::uint64_t>(h) < discreteValues.size()
        && discreteValues[static_cast<std::size_t>(h)] == value)
        return hint;
    float best = std::numeric_limits<float>::infinity();
    std::size_t bestIndex = 0;
    for (std::size_t k = 0; k < discreteValues.size(); ++k)
    {
        const float distance = std::fabs(value - discreteValues[k]);
        if (distance == 0.0f)
            return static_cast<float>(k);
        if (!(distance < best))
            break;
        best = distance;
        bestIndex = k;
    }
    return static_cast<float>(bestIndex);
}

SyncRateParameter::SyncRateParameter(std::int32_t index, std::string parameterName, const ParameterSettings& settings,
                                     float defaultPlainValue, std::int32_t displayValueCount,
                                     std::vector<Rate> rateTable)
    : Parameter(index, std::move(parameterName), settings, defaultPlainValue, displayValueCount),
      rates(std::move(rateTable))
{
}

// The rounded index is clamped into the table, so NaN (rounded to -1) and negatives take the first
// rate. An empty table or a zero denominator gives 0. For example, rates 1/4 and 1/2 with value
// 1.2 give index 1 and 0.5.
float SyncRateParameter::rateForValue(float value) const noexcept
{
    if (rates.empty())
        return 0.0f;
    std::int64_t i = roundedIndex(value);
    const auto last = static_cast<std::int64_t>(rates.size()) - 1;
    i = i < 0 ? 0 : (i > last ? last : i);
    const Rate& rate = rates[static_cast<std::size_t>(i)];
    if (rate.denominator == 0)
        return 0.0f;
    return static_cast<float>(rate.numerator) / static_cast<float>(rate.denominator);
}

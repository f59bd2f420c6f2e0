#pragma once

#include "engine/parameters/ParameterCurves.h"
#include "engine/parameters/Ramp.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Parameter;

// Unit types: how a plain value is shown and published.
enum ParameterUnit : std::int32_t
{
    kUnitPlain = 0,
    kUnitWhole = 1,          // integer host parameter; ramps round their targets
    kUnitSwitch = 2,         // boolean host parameter; "On" / "Off"
    kUnitPercent = 3,
    kUnitSeconds = 4,
    kUnitMilliseconds = 5,
    kUnitDegrees = 6,
    kUnitRate = 7,           // shown as a period unless kFlagRateInHertz
    kUnitFrequency = 8,      // ramps run in pitch unless kFlagRampInHertz
    kUnitDecibels = 10,
    kUnitRatio = 12,
};

// Flag bits of ParameterSettings::flags.
enum ParameterFlag : std::uint32_t
{
    kFlagSwitchLike = 0x2,         // no ramp: applied at once and handed to DSPKernel::parameterChanged
    kFlagRampInHertz = 0x4,        // frequency parameter ramps and reports hertz, not pitch
    kFlagRateInHertz = 0x10,       // rate parameter shows "Hz" instead of a period
    kFlagPresetStoresText = 0x20,  // presets store getText instead of the number
    kFlagDisplayPlainValue = 0x80, // display write-back stores the plain value, not normalised
    kFlagDisplaySetsUiFlag = 0x100 // display write-back sets the parameter's uiFlags byte
};

using TextFunction = std::function<std::string(std::int32_t index)>;

// Names another parameter; the kernel resolves `target` when it binds the list.
struct ParameterLink
{
    std::string targetName;
    Parameter* target = nullptr;  // not owned
};

// The value record a Parameter is made from (the setting templates are these).
struct ParameterSettings
{
    float minValue = 0.0f;
    float maxValue = 1.0f;
    std::int32_t unitType = kUnitPlain;
    std::uint32_t flags = 0;
    float scale = 1.0f;                        // engine value = plain value * scale
    std::vector<float> discreteValues;         // when set, the value is an index into it
    std::vector<std::string> choiceLabels;     // when set, the text of each index
    std::vector<ParameterLink>* links = nullptr;  // not owned
    CurveFunction fromNormalised = nullptr;
    CurveFunction toNormalised = nullptr;
    TextFunction textFunction;
};

class ParameterBase
{
public:
    ParameterBase(std::int32_t index, std::string parameterName, std::int32_t displayValueCount);
    virtual ~ParameterBase() = default;
    ParameterBase(const ParameterBase&) = delete;
    ParameterBase& operator=(const ParameterBase&) = delete;

    std::int32_t id;            // parameter index = its slot
    std::string name;           // host parameter id and state key; never contains ':'
    std::int32_t uiValueCount;  // floats reserved in DSPKernel::uiValues
};

// A slot that only reserves display values for the editor; never a host parameter.
class ParameterUI : public ParameterBase
{
public:
    using ParameterBase::ParameterBase;
};

class Parameter : public ParameterBase
{
public:
    // Throws std::invalid_argument when scale is zero or not finite, or the range is NaN.
    Parameter(std::int32_t index, std::string parameterName, const ParameterSettings& settings,
              float defaultPlainValue, std::int32_t displayValueCount);

    virtual std::string getText(float value) const;

    // Fixed notation with `decimals` digits; within -1..1 ranges two digits without
    // the leading zero (".25", "-.25").
    std::string formatNumber(float value, std::int32_t decimals) const;

    // Index of the discrete value nearest to value (list taken as sorted; first of ties).
    float nearestDiscreteIndex(float value, float hint) const noexcept;

    bool isSwitchLike() const noexcept { return (flags & kFlagSwitchLike) != 0; }
    bool hasCurves() const noexcept { return fromNormalised != nullptr && toNormalised != nullptr; }
    // Ramps and rows carry the pitch of the frequency rather than hertz.
    bool rampsInPitch() const noexcept
    {
        return unitType == kUnitFrequency && (flags & (kFlagSwitchLike | kFlagRampInHertz)) == 0;
    }

    float minValue;
    float maxValue;
    float defaultValue;  // plain units
    std::int32_t unitType;
    std::uint32_t flags;
    float scale;
    std::vector<float> discreteValues;
    std::vector<std::string> choiceLabels;
    std::atomic<float> discretePosition { 0.0f };  // last set value clamped to 0..maxValue
    std::vector<ParameterLink>* links;             // not owned
    CurveFunction fromNormalised;
    CurveFunction toNormalised;
    std::function<float(float)> snapFunction;      // optional snapping for the host range
    TextFunction textFunction;
    RampState rampState;
};

// A switch-like parameter whose value selects a musical rate numerator / denominator;
// the kernel receives the quotient instead of the value.
class SyncRateParameter : public Parameter
{
public:
    struct Rate
    {
        std::int32_t numerator;
        std::int32_t denominator;
    };

    SyncRateParameter(std::int32_t index, std::string parameterName, const ParameterSettings& settings,
                      float defaultPlainValue, std::int32_t displayValueCount, std::vector<Rate> rateTable);

    // The rate at round(value), the index clamped to the table; 0 for an empty table.
    float rateForValue(float value) const noexcept;

    std::vector<Rate> rates;
};

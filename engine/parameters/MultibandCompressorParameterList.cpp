/*
 * Builds the three-band compressor's parameters from two tables. kTemplateRows gives the range,
 * unit, flags, scale and curve of each of the 38 setting templates. kSlots gives each slot's
 * index, id, template, default plain value and editor value count. The constructor first fills a
 * catalogue from the template table, then walks the slot rows in order, making a host parameter
 * from a template, or an editor-only slot where the row has none. Fixed index lists name the
 * output gain slots, the randomiseSkipList slots, and the attack and release slots whose values
 * the editor shows.
 */
#include "engine/parameters/MultibandCompressorParameterList.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// One row of kTemplateRows, copied field by field into a fresh ParameterSettings by
// buildParameterSettings. The curve letter picks the conversion functions: any letter but 'c' or
// 'p' leaves them as ParameterSettings sets them.
struct TemplateRow
{
    float minValue;
    float maxValue;
    std::int32_t unitType;
    std::uint32_t flags;
    float scale;
    char curve;  // 'c' cubic, 'p' pitch, '-' linear
};

// minValue, maxValue, unitType, flags, scale, curve; templates 0..37 in order.
constexpr TemplateRow kTemplateRows[ParameterSettingsCatalogue::templateCount] = {
    { 0.0f, 1.0f, kUnitSwitch, 0, 1.0f, '-' },                                     // 0
    { 0.0f, 1.0f, kUnitSwitch, kFlagSwitchLike, 1.0f, '-' },                       // 1
    { 0.0f, 1.0f, kUnitPlain, 0, 1.0f, '-' },                                      // 2
    { 0.0f, 1.0f, kUnitPlain, kFlagSwitchLike, 1.0f, '-' },                        // 3
    { -1.0f, 1.0f, kUnitPlain, 0, 1.0f, '-' },                                     // 4
    { -1.0f, 1.0f, kUnitPlain, kFlagSwitchLike, 1.0f, '-' },                       // 5
    { 0.0f, 100.0f, kUnitPercent, 0, 1.0f, '-' },                                  // 6
    { 0.0f, 100.0f, kUnitPercent, kFlagSwitchLike, 1.0f, '-' },                    // 7
    { -100.0f, 100.0f, kUnitPercent, 0, 1.0f, '-' },                               // 8
    { 0.0f, 100.0f, kUnitPercent, 0, 0.01f, '-' },                                 // 9
    { -100.0f, 100.0f, kUnitPercent, 0, 0.01f, '-' },                              // 10
    { -100.0f, 100.0f, kUnitPercent, kFlagSwitchLike, 1.0f, '-' },                 // 11
    { -0.5f, 0.5f, kUnitPlain, 0, 1.0f, '-' },                                     // 12
    { -2.0f, 2.0f, kUnitWhole, 0, 1.0f, '-' },                                     // 13
    { -12.0f, 12.0f, kUnitWhole, 0, 1.0f, '-' },                                   // 14
    { -50.0f, 50.0f, kUnitPercent, 0, 1.0f, '-' },                                 // 15
    { 0.01f, 0.99f, kUnitPlain, 0, 1.0f, '-' },                                    // 16
    { -180.0f, 180.0f, kUnitDegrees, 0, 1.0f, '-' },                               // 17
    { 20.0f, 20000.0f, kUnitFrequency, kFlagRampInHertz, 1.0f, 'c' },              // 18
    { -24.0f, 24.0f, kUnitDecibels, kFlagDisplayPlainValue, 1.0f, '-' },           // 19
    { 0.0625f, 40.0f, kUnitRate, 0, 1.0f, 'c' },                                   // 20
    { 20.0f, 20000.0f, kUnitFrequency, kFlagDisplayPlainValue, 1.0f, 'p' },        // 21
    { 0.0f, 16000.0f, kUnitMilliseconds, 0, 1.0f, 'c' },                           // 22
    { -100.0f, 100.0f, kUnitPercent, 0, 0.01f, '-' },                              // 23
    { 20.0f, 20000.0f, kUnitFrequency, kFlagRampInHertz, 1.0f, 'p' },              // 24
    { -54.0f, 0.0f, kUnitDecibels, 0, 1.0f, '-' },                                 // 25
    { -60.0f, -6.0f, kUnitDecibels, 0, 1.0f, '-' },                                // 26
    { 0.5f, 32.0f, kUnitRatio, 0, 1.0f, 'c' },                                     // 27
    { 0.5f, 16.0f, kUnitRatio, 0, 1.0f, 'c' },                                     // 28
    { 0.01f, 12.0f, kUnitDecibels, 0, 1.0f, '-' },                                 // 29
    { 0.0f, 2.0f, kUnitWhole, kFlagSwitchLike, 1.0f, '-' },                        // 30
    { 0.1f, 50.0f, kUnitMilliseconds, kFlagDisplaySetsUiFlag, 1.0f, 'c' },         // 31
    { 1.0f, 1000.0f, kUnitMilliseconds, kFlagDisplaySetsUiFlag, 1.0f, 'c' },       // 32
    { -36.0f, 36.0f, kUnitDecibels, 0, 1.0f, '-' },                                // 33
    { -24.0f, 24.0f, kUnitDecibels, 0, 1.0f, '-' },                                // 34
    { -24.0f, 36.0f, kUnitDecibels, 0, 1.0f, '-' },                                // 35
    { 0.0f, 2.0f, kUnitWhole, kFlagSwitchLike, 1.0f, '-' },                        // 36
    { 0.0f, 2.0f, kUnitWhole, kFlagSwitchLike, 1.0f, '-' },                        // 37
};

// Makes the text function for a three-choice template. A rounded index 0..2 gives its label and
// anything else an empty string, so 1.4 reads "Mid" for BandSelector, while NaN, which getText
// rounds to -1, reads empty. The array of pointers to string literals is captured by value.
TextFunction labelsFunction(std::array<const char*, 3> labels)
{
    return [labels](std::int32_t index) -> std::string {
        if (index < 0 || index >= static_cast<std::int32_t>(labels.size()))
            return {};
        return labels[static_cast<std::size_t>(index)];
    };
}

// One row of kSlots. index is the slot the row fills and need not match the row's position:
// OutputGain 2 comes before InputGain 1. uiValueCount goes to addParameter or addParameterUI as
// the display value count; the band attack and release rows give 1 and use templates 31 and 32,
// which carry kFlagDisplaySetsUiFlag.
struct SlotRow
{
    std::int32_t index;
    const char* id;
    std::int32_t templateIndex;  // -1: editor-only slot
    float defaultValue;
    std::int32_t uiValueCount;
};

// In creation order; the editor-only slots sit at their places in the sequence.
constexpr SlotRow kSlots[] = {
    { 0, "DryWet", 6, 100.0f, 0 },
    { 2, "OutputGain", 33, 0.0f, 0 },
    { 1, "InputGain", 33, 0.0f, 0 },
    { 3, "DryGain", 33, 0.0f, 0 },
    { 4, "AttackFactor", 23, 0.0f, 0 },
    { 5, "ReleaseFactor", 23, 0.0f, 0 },
    { 8, "LookAhead", 30, 0.0f, 0 },
    { 7, "BelowCompressorAttackExpander", 1, 0.0f, 0 },
    { 9, "LimiterOnOff", 1, 0.0f, 0 },
    { 6, "Knee", 29, 4.0f, 0 },
    { 10, "LowBandFrequency", 24, 250.0f, 0 },
    { 11, "HighBandFrequency", 24, 2500.0f, 0 },
    { 12, "MultibandCompressorView", -1, 0.0f, 6 },
    { 13, "LowBandCompressorState", 1, 1.0f, 0 },
    { 14, "LowBandAboveThreshold", 25, -12.0f, 0 },
    { 16, "LowBandBelowThreshold", 26, -24.0f, 0 },
    { 15, "LowBandAboveRatio", 27, 1.0f, 0 },
    { 17, "LowBandBelowRatio", 28, 1.0f, 0 },
    { 20, "LowBandInput", 34, 0.0f, 0 },
    { 21, "LowBandOutput", 34, 0.0f, 0 },
    { 18, "LowBandAttack", 31, 1.0f, 1 },
    { 19, "LowBandRelease", 32, 50.0f, 1 },
    { 22, "LowBandMute", 1, 0.0f, 0 },
    { 23, "LowBandSolo", 1, 0.0f, 0 },
    { 24, "LowBandCompressorView", -1, 0.0f, 1 },
    { 25, "MidBandCompressorState", 1, 1.0f, 0 },
    { 26, "MidBandAboveThreshold", 25, -12.0f, 0 },
    { 28, "MidBandBelowThreshold", 26, -24.0f, 0 },
    { 27, "MidBandAboveRatio", 27, 1.0f, 0 },
    { 29, "MidBandBelowRatio", 28, 1.0f, 0 },
    { 32, "MidBandInput", 34, 0.0f, 0 },
    { 33, "MidBandOutput", 34, 0.0f, 0 },
    { 30, "MidBandAttack", 31, 1.0f, 1 },
    { 31, "MidBandRelease", 32, 50.0f, 1 },
    { 34, "MidBandMute", 1, 0.0f, 0 },
    { 35, "MidBandSolo", 1, 0.0f, 0 },
    { 36, "MidBandCompressorView", -1, 0.0f, 1 },
    { 37, "HighBandCompressorState", 1, 1.0f, 0 },
    { 38, "HighBandAboveThreshold", 25, -12.0f, 0 },
    { 40, "HighBandBelowThreshold", 26, -24.0f, 0 },
    { 39, "HighBandAboveRatio", 27, 1.0f, 0 },
    { 41, "HighBandBelowRatio", 28, 1.0f, 0 },
    { 44, "HighBandInput", 34, 0.0f, 0 },
    { 45, "HighBandOutput", 34, 0.0f, 0 },
    { 42, "HighBandAttack", 31, 1.0f, 1 },
    { 43, "HighBandRelease", 32, 50.0f, 1 },
    { 46, "HighBandMute", 1, 0.0f, 0 },
    { 47, "HighBandSolo", 1, 0.0f, 0 },
    { 48, "HighBandCompressorView", -1, 0.0f, 1 },
    { 49, "SidechainMode", 37, 0.0f, 0 },
    { 50, "LowBandSidechainState", 1, 1.0f, 0 },
    { 51, "MidBandSidechainState", 1, 1.0f, 0 },
    { 52, "HighBandSidechainState", 1, 1.0f, 0 },
    { 53, "SidechainGain", 35, 0.0f, 0 },
    { 54, "SidechainListen", 1, 0.0f, 0 },
    { 55, "SidechainMeter", -1, 0.0f, 2 },
    { 56, "SidechainHighPassState", 1, 0.0f, 0 },
    { 57, "SidechainLowPassState", 1, 0.0f, 0 },
    { 58, "SidechainHighPassFrequency", 21, 25.0f, 0 },
    { 59, "SidechainHighPassResonance", 19, -3.0f, 0 },
    { 60, "SidechainLowPassFrequency", 21, 12000.0f, 0 },
    { 61, "SidechainLowPassResonance", 19, -3.0f, 0 },
    { 62, "BandSelector", 36, 0.0f, 0 },
};
} // namespace

// Fills templates 0..37 in table order, each from a new ParameterSettings, so the fields a row
// lacks (discrete values, choice labels, links, text function) keep their defaults.
void buildParameterSettings(ParameterSettingsCatalogue& catalogue)
{
    for (std::size_t i = 0; i < ParameterSettingsCatalogue::templateCount; ++i)
    {
        const TemplateRow& row = kTemplateRows[i];
        ParameterSettings settings;
        settings.minValue = row.minValue;
        settings.maxValue = row.maxValue;
        settings.unitType = row.unitType;
        settings.flags = row.flags;
        settings.scale = row.scale;
        // 'c' and 'p' set both conversion directions as a pair, so a template never has one
        // curve's forward function with another's inverse.
        if (row.curve == 'c')
        {
            settings.fromNormalised = cubicCurveFromNormalised;
            settings.toNormalised = cubicCurveToNormalised;
        }
        else if (row.curve == 'p')
        {
            settings.fromNormalised = pitchCurveFromNormalised;
            settings.toNormalised = pitchCurveToNormalised;
        }
        catalogue.templates[i] = std::move(settings);
    }
    // These are set after the loop because the loop replaces each template whole. BandSelector
    // uses 36 and SidechainMode 37, both whole steps 0..2; LookAhead's template 30 has the same
    // range but no labels.
    catalogue.templates[36].textFunction = labelsFunction({ "Low", "Mid", "High" });
    catalogue.templates[37].textFunction = labelsFunction({ "Off", "Internal", "External" });
}

// slots is sized to slotCount (63) and nulled before any row is added. The catalogue is a local
// and is freed when the constructor returns.
MultibandCompressorParameterList::MultibandCompressorParameterList()
{
    slots.resize(static_cast<std::size_t>(MultibandCompressorParameterIndex::slotCount), nullptr);
    auto catalogue = std::make_unique<ParameterSettingsCatalogue>();
    buildParameterSettings(*catalogue);
    // 58 is the number of rows that have a template: 63 rows less the five editor-only ones (the
    // overall view, the three band views and SidechainMeter).
    parameters.reserve(58);
    for (const SlotRow& slot : kSlots)
    {
        // A negative templateIndex marks an editor-only slot, which takes only its index, id and
        // value count. Every other slot also takes its template and plain default value; for
        // example, Knee gets template 29 (0.01 to 12 dB) and 4 dB.
        if (slot.templateIndex < 0)
            addParameterUI(slot.index, slot.id, slot.uiValueCount);
        else
            addParameter(slot.index, slot.id, catalogue->templates[static_cast<std::size_t>(slot.templateIndex)],
                         slot.defaultValue, slot.uiValueCount);
    }
}

// OutputGain, then each band's output slot: bandBase plus bandOutputOffset gives 21, 33 and 45.
std::vector<std::size_t> MultibandCompressorParameterList::outputGainIndices() const
{
    return { 2, 21, 33, 45 };
}

// Holds the global slots 0..8, each sidechain slot from 49 to 61 except the meter 55, every band's
// state, mute and solo (13, 22, 23 and the same twelve apart), and BandSelector 62. The entries
// are not in ascending order.
std::vector<std::size_t> MultibandCompressorParameterList::randomiseSkipList() const
{
    return { 0, 1, 2, 3, 4, 5, 6, 7, 8, 49, 50, 51, 52, 53, 54, 57, 56, 60, 58, 61, 59, 13, 22, 23, 25, 34, 35, 37,
             46, 47, 62 };
}

// Each band's attack and release slot (bandBase plus 5 and plus 6). The list is a function-local
// static, built once on the first call and shared by every caller after that.
const std::vector<std::size_t>& displayValueParameters()
{
    static const std::vector<std::size_t> indices { 18, 19, 30, 31, 42, 43 };
    return indices;
}

/*
 * Decides whether a processor's current values are what loading a given preset would give it.
 * presetHolds finds the preset's document, reads it onto a copy of the defaults with PresetParser,
 * and passes both sides to sameValues. The preset side first goes through asTakenOver, which
 * clamps and steps each value as the processor's parameters would. sameValues then compares each
 * held number with sameAsFilesKeepThem, whose tolerance adds the file's six-digit rounding to a
 * few float steps of the parameter's range.
 */
#include "presets/PresetValuesMatch.h"
#include "engine/processor/ParameterStateIds.h"

#include "engine/parameters/ParameterList.h"
#include "engine/processor/ParameterStateSanitiser.h"
#include "engine/processor/PresetManagerDelegate.h"
#include "presets/Preset.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFileSnapshot.h"
#include "presets/PresetParser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace
{
using parameterstate::idProperty;
using parameterstate::valueProperty;

// Empty when the entry is invalid (as getChildWithProperty returns for an absent id) or has no
// value property; otherwise whatever finiteNumber makes of the stored value.
std::optional<double> numberOf(const juce::ValueTree& entry)
{
    if (! entry.isValid() || ! entry.hasProperty(valueProperty))
        return std::nullopt;
    return ParameterStateSanitiser::finiteNumber(entry.getProperty(valueProperty));
}

// Finds the parameter by a linear search comparing its name with the id. Gives 0 when there is no
// list or no match, so the tolerance then rests on the values alone; for a range of -24..24 it
// gives 24.
double rangeMagnitudeOf(const ParameterList* list, const juce::String& id)
{
    if (list == nullptr)
        return 0.0;
    const auto key = id.toStdString();
    for (const auto* parameter : list->parameters)
        if (parameter != nullptr && parameter->name == key)
            return std::max(std::abs(static_cast<double>(parameter->minValue)),
                            std::abs(static_cast<double>(parameter->maxValue)));
    return 0.0;
}

// The values the processor would hold after taking values over, as its replaceState takes
// them: a finite value kept inside its parameter's range, or the default where none is given,
// through the parameter's normalised position, which also puts it on the parameter's steps.
juce::ValueTree asTakenOver(PresetManagerDelegate& delegate, const juce::ValueTree& values)
{
    const auto* processor = dynamic_cast<juce::AudioProcessor*>(&delegate);
    // A delegate that is not a juce AudioProcessor has no host parameters to take values through,
    // so the values are compared as given.
    if (processor == nullptr)
        return values;
    std::map<juce::String, const juce::RangedAudioParameter*> parameters;
    for (const auto* candidate : processor->getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(candidate))
            parameters.emplace(ranged->paramID, ranged);

    auto held = values.createCopy();
    for (auto entry : held)
    {
        const auto found = parameters.find(entry.getProperty(idProperty).toString());
        // Entries whose id names no ranged host parameter keep their value untouched.
        if (found == parameters.end())
            continue;
        const auto* parameter = found->second;
        const auto& range = parameter->getNormalisableRange();
        const auto given = numberOf(entry);
        // For a parameter of 0..10, a file's 12.7 is clamped to 10 before the round trip through
        // the normalised position; getDefaultValue is normalised, hence the conversion of the
        // default back to a plain value.
        const float plain = given.has_value() ? static_cast<float>(std::clamp(*given, static_cast<double>(range.start),
                                                                               static_cast<double>(range.end)))
                                              : parameter->convertFrom0to1(parameter->getDefaultValue());
        entry.setProperty(valueProperty, parameter->convertFrom0to1(parameter->convertTo0to1(plain)), nullptr);
    }
    return held;
}
} // namespace

bool PresetValuesMatch::presetHolds(const Source& preset, PresetParser& parser, const juce::ValueTree& defaultState,
                                    PresetManagerDelegate& processor, const juce::ValueTree& held)
{
    auto* parameterList = processor.getParameterList();
    // A preset in use that is not listed counts as a user preset, so the packFile and archive
    // branches run only with listed non-null.
    const int kind = preset.listed != nullptr ? preset.listed->kind : PresetKind::user;
    // The default entry has no file: the default state itself, taken over, is the preset's values.
    if (kind == PresetKind::defaultEntry)
        return sameValues(held, asTakenOver(processor, defaultState), parameterList);

    std::unique_ptr<juce::XmlElement> document;
    if (kind == PresetKind::user)
    {
        // A user preset is compared with its bytes as remembered in the snapshot, not with the
        // file on disk now; an absent or empty snapshot leaves the document null.
        if (preset.userFile != nullptr && ! preset.userFile->isEmpty())
            document = PresetDocument::fromBytes(preset.userFile->bytes().getData(), preset.userFile->bytes().getSize());
    }
    else if (kind == PresetKind::packFile)
    {
        document = PresetDocument::fromFile(juce::File(preset.listed->filePath));
    }
    else if (kind == PresetKind::archive && preset.archiveData != nullptr && preset.archiveSize > 0)
    {
        // A reader of its own: a load on the message thread may be reading the shared one.
        juce::MemoryInputStream stream(preset.archiveData, preset.archiveSize, false);
        juce::ZipFile entries(stream);
        document = PresetDocument::fromZipEntry(entries, preset.listed->zipEntryIndex);
    }
    // An unhandled kind, missing archive data, or a file or entry that does not parse ends here as
    // no match.
    if (document == nullptr)
        return false;
    const auto loaded = parser.readPreset(defaultState, document.get(), parameterList);
    return sameValues(held, asTakenOver(processor, loaded.tree), parameterList);
}

bool PresetValuesMatch::sameValues(const juce::ValueTree& held, const juce::ValueTree& presetValues,
                                   const ParameterList* list)
{
    // Only held's entries are checked: extra entries in presetValues are ignored, held entries
    // without a finite number are skipped, and an empty held matches.
    for (const auto& entry : held)
    {
        const auto id = entry.getProperty(idProperty).toString();
        const auto heldValue = numberOf(entry);
        if (! heldValue.has_value())
            continue;
        const auto presetValue = numberOf(presetValues.getChildWithProperty(idProperty, id));
        if (! presetValue.has_value() || ! sameAsFilesKeepThem(*heldValue, *presetValue, rangeMagnitudeOf(list, id)))
            return false;
    }
    return true;
}

bool PresetValuesMatch::sameAsFilesKeepThem(double a, double b, double rangeMagnitude)
{
    // Testing equality first also keeps log10 from seeing zero, since the magnitude is zero only
    // when both values are.
    if (a == b)
        return true;
    const double magnitude = std::max(std::abs(a), std::abs(b));
    // Half a unit in the sixth significant digit of the larger value: what writing it rounds off.
    const double halfLastDigit = 0.5 * std::pow(10.0, std::floor(std::log10(magnitude)) - 5.0);
    // Eight float steps of the range (or of the value), for the float conversions on the way in
    // and through the normalised position.
    const double floatSteps = std::ldexp(std::max(magnitude, rangeMagnitude), -20);
    // Example: a = 1000, b = 1000.004, range reaching 20000: halfLastDigit is 0.5 * 10^(3 - 5) =
    // 0.005 and floatSteps is 20000 / 2^20 ≈ 0.019, so a difference of 0.004 lies within ≈ 0.024
    // and matches.
    return std::abs(a - b) <= halfLastDigit + floatSteps;
}

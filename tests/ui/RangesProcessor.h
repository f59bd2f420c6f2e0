/*
 * Builds a test processor from a list of specs, keeping two views of each parameter: a Parameter
 * record numbered in spec order, and a host parameter made from the same spec by layout. Switch
 * specs become bool host parameters, on when the initial value is nonzero; every other spec
 * becomes a float parameter over minimum to maximum. record finds a record by name.
 */
#pragma once

#include "engine/parameters/Parameter.h"

#include "tests/ui/SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

namespace uitest
{
// A processor whose parameters a test chooses: each a kernel-style record and an unstepped
// host parameter of the same id and range (a switch for kUnitSwitch), with an undo manager.
class RangesProcessor : public SilentProcessor
{
public:
    struct Spec
    {
        std::string id;
        float minimum, maximum, initial;
        std::int32_t unitType;
    };

    explicit RangesProcessor(const std::vector<Spec>& specs) : SilentProcessor("Ranges"), state(*this, &undoManager, "Parameters", layout(specs))
    {
        std::int32_t index = 0;
        for (const auto& s : specs)
        {
            ParameterSettings settings;
            settings.minValue = s.minimum;
            settings.maxValue = s.maximum;
            settings.unitType = s.unitType;
            // Records take indices 0, 1, 2… in spec order, so records[i] and the i-th host
            // parameter share an id.
            records.push_back(std::make_unique<Parameter>(index++, s.id, settings, s.initial, 0));
        }
    }

    Parameter* record(const std::string& id) const
    {
        for (auto& r : records)
            if (r->name == id)
                return r.get();
        // Null when no record has the name; with duplicate ids the first match wins.
        return nullptr;
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout layout(const std::vector<Spec>& specs)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        for (const auto& s : specs)
        {
            const juce::ParameterID id { s.id, 1 };
            if (s.unitType == kUnitSwitch)
                l.add(std::make_unique<juce::AudioParameterBool>(id, s.id, s.initial != 0.0f));
            else
                l.add(std::make_unique<juce::AudioParameterFloat>(id, s.id, juce::NormalisableRange<float>(s.minimum, s.maximum),
                                                                  s.initial));
        }
        return l;
    }


    // Declared before state so it is constructed before the constructor passes its address to
    // state.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState state;
    std::vector<std::unique_ptr<Parameter>> records;
};

} // namespace uitest

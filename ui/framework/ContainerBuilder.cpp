/*
 * Turns a numeric type code into a new UI container for one control description. build packs its
 * arguments into a Description, checks the code against a fixed table of 33 factories, and calls
 * the chosen one; the caller owns the result. Factories read the main parameter and its extras
 * through Description's casting accessors. These give null for a parameter of the other class and
 * reject an out-of-range extra index, so each container kind decides how many extras it needs and
 * which are optional.
 */
#include "ui/framework/ContainerBuilder.h"

#include "engine/parameters/IndexErrors.h"
#include "engine/parameters/Parameter.h"
#include "ui/framework/containers/ButtonGroupContainers.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/framework/containers/DoubleFilterContainer.h"
#include "ui/framework/containers/DoubleSliderContainer.h"
#include "ui/framework/containers/DropdownListContainer.h"
#include "ui/framework/containers/EnvelopeContainers.h"
#include "ui/framework/containers/MeterContainers.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/PhaserViewContainer.h"
#include "ui/framework/containers/PlimsetViewContainer.h"
#include "ui/framework/containers/RadioContainer.h"
#include "ui/framework/containers/SampleViewContainer.h"
#include "ui/framework/containers/SequencerContainers.h"
#include "ui/framework/containers/SimpleButtonContainer.h"
#include "ui/framework/containers/SliderContainer.h"
#include "ui/framework/containers/TableViewContainers.h"
#include "ui/framework/containers/TessivoContainer.h"
#include "ui/framework/containers/WaveshaperViewContainer.h"
#include "ui/framework/containers/XYControlContainers.h"
#include "ui/framework/containers/ZorvaneViewContainer.h"

#include <array>
#include <string_view>

namespace
{
// One control description as the builder's table reads it.
struct Description
{
    ParameterBase* parameter;
    std::string label;
    std::vector<ParameterBase*> extras;
    std::vector<std::string> options;
    std::vector<float> values;

    // P and U (and E and EU for extras) give null when the parameter is not of that class or is
    // itself null, so a container can receive null where a description holds the wrong kind of
    // parameter.
    Parameter* P() const { return dynamic_cast<Parameter*>(parameter); }
    ParameterUI* U() const { return dynamic_cast<ParameterUI*>(parameter); }
    // Guarded access to an extra: an index at or past the number of extras goes to
    // throwInvalidSubscript instead of being read, which is how a code that needs more extras than
    // it was given fails.
    ParameterBase* extra(std::size_t i) const
    {
        if (i >= extras.size())
            throwInvalidSubscript();
        return extras[i];
    }
    Parameter* E(std::size_t i) const { return dynamic_cast<Parameter*>(extra(i)); }
    ParameterUI* EU(std::size_t i) const { return dynamic_cast<ParameterUI*>(extra(i)); }
    // Every extra parameter as a Parameter (null where one is not).
    std::vector<Parameter*> extraParameters() const
    {
        std::vector<Parameter*> list;
        for (auto* e : extras)
            list.push_back(dynamic_cast<Parameter*>(e));
        return list;
    }
};

// Code 12: the parameter and its extras sorted by unit into two filters, first come first;
// a third parameter of one kind is dropped.
UIContainer* buildDoubleFilter(const Description& d)
{
    std::array<FilterParameters, 2> filters;
    // Each kind's counter is also the index of the next filter to fill, so the first parameter of
    // a kind goes to filter 0 and the second to filter 1.
    std::array<int, 4> counts {};  // frequency, resonance, gain, state
    auto place = [&](Parameter* p, int kind, Parameter* FilterParameters::*member) {
        if (counts[static_cast<std::size_t>(kind)] < 2)
            filters[static_cast<std::size_t>(counts[static_cast<std::size_t>(kind)]++)].*member = p;
    };
    std::vector<ParameterBase*> all { d.parameter };
    all.insert(all.end(), d.extras.begin(), d.extras.end());
    // The own parameter is placed before the extras. Example: frequency, a decibel parameter whose
    // name contains Res, frequency, then three decibel gains. Filter 0 gets the first frequency,
    // the resonance and the first gain. Filter 1 gets the second frequency and the second gain,
    // and its resonance stays as the array was constructed. The third gain is skipped.
    for (auto* base : all)
    {
        auto* p = dynamic_cast<Parameter*>(base);
        // A parameter that is not a Parameter, and any unit other than these four, contributes
        // nothing.
        if (p == nullptr)
            continue;
        if (p->unitType == kUnitFrequency)
            place(p, 0, &FilterParameters::frequency);
        else if (p->unitType == kUnitSwitch)
            place(p, 3, &FilterParameters::state);
        else if (p->unitType == kUnitDecibels && std::string_view(p->name).find("Res") != std::string_view::npos)
            place(p, 1, &FilterParameters::resonance);
        else if (p->unitType == kUnitDecibels)
            place(p, 2, &FilterParameters::gain);
    }
    return new DoubleFilterContainer(filters[0], filters[1], d.label);
}

UIContainer* buildKnob(const Description& d)
{
    auto* knob = new KnobContainer(d.P(), d.label, d.options);
    // Only the first extra is used, and the activity parameter is null when that extra is not a
    // ParameterUI.
    if (!d.extras.empty())
        knob->activityParameter = d.EU(0);
    return knob;
}

UIContainer* buildWaveformKnob(const Description& d)
{
    // Without an option the knob has no icon kind to draw and shows a plain knob face.
    return new WaveformKnobContainer(d.P(), d.label, d.options.empty() ? std::string() : d.options[0]);
}

UIContainer* buildMultiband(const Description& d)
{
    std::vector<Parameter*> list;
    for (auto* e : d.extras)
        list.push_back(dynamic_cast<Parameter*>(e));
    return new MultibandCompressorContainer(d.U(), std::move(list), d.label);
}

UIContainer* buildDoubleCompressorView(const Description& d)
{
    // Both extras are required; with fewer than two, the lookup fails before any container is
    // created.
    auto* a = d.E(0);
    auto* b = d.E(1);
    auto* c = new DoubleCompressorViewContainer(d.U(), d.label, a, b);
    // These flags are assigned after construction, so they override whatever the constructor
    // chose.
    c->compressorOn = true;
    c->muted = false;
    c->showLevel = true;
    return c;
}

UIContainer* buildCompressorView(const Description& d)
{
    auto* a = d.E(0);
    auto* b = d.E(1);
    return new CompressorViewContainer(d.U(), d.label, a, b);
}

// Code 5: the own parameter first, then every extra parameter.
UIContainer* buildOnOffGroup(const Description& d)
{
    auto list = d.extraParameters();
    // Inserting at the front shifts the extras by one, so the container always sees the own
    // parameter at index 0, even when it is null.
    list.insert(list.begin(), d.P());
    return new OnOffGroupContainer(std::move(list), d.label, d.options);
}

// Code 9: the second extra parameter engages the pad.
UIContainer* buildQuarrowPad(const Description& d)
{
    // The engage parameter is read first, so a description with fewer than two extras fails before
    // the pad is created. The pad's range is taken from that same parameter.
    auto* engage = d.E(1);
    auto* pad = new QuarrowXYControlContainer(d.P(), d.E(0), d.label);
    pad->view->engageDescription = engage;
    pad->view->engageRange = ParameterRange::from(engage);
    return pad;
}

// Code 10: with a second extra parameter the pad gets its hold switch.
UIContainer* buildMidiPad(const Description& d)
{
    auto* y = d.E(0);
    // The first extra is required; the hold switch is null unless there are at least two extras.
    return new XYMidiContainer(d.P(), y, d.extras.size() >= 2 ? d.E(1) : nullptr, d.label);
}

// Code 28: by the number of extra parameters, kernel-reported points and a mode switch.
UIContainer* buildSimpleCurve(const Description& d)
{
    // Zero extras give no points source and no mode. One extra gives points only, null if it is
    // not a ParameterUI. Two or more give both, and any further extras are ignored.
    ParameterUI* points = d.extras.empty() ? nullptr : d.EU(0);
    Parameter* mode = d.extras.size() >= 2 ? d.E(1) : nullptr;
    return new SimpleCurveContainer(d.P(), d.label, points, mode);
}

// Code 21: with any extra parameter the window drags the first (vertically) and the second
// (horizontally), so one alone is refused.
UIContainer* buildWaveshaperView(const Description& d)
{
    Parameter* vertical = nullptr;
    Parameter* horizontal = nullptr;
    // With zero extras both parameters stay null; with exactly one, E(1) reads past the end and
    // the description is rejected.
    if (!d.extras.empty())
    {
        vertical = d.E(0);
        horizontal = d.E(1);
    }
    auto* c = new WaveshaperViewContainer(d.P(), d.label);
    c->window->verticalParameterDesc = vertical;
    c->window->horizontalParameterDesc = horizontal;
    return c;
}

UIContainer* buildTessivo(const Description& d)
{
    auto list = d.extraParameters();
    list.insert(list.begin(), d.P());
    return new TessivoContainer(std::move(list), d.label);
}

UIContainer* buildTableWaveshaper(const Description& d)
{
    auto* second = d.E(0);
    auto* third = d.E(1);
    return new TableWaveshaperViewContainer(d.P(), second, third, d.label);
}

using Factory = UIContainer* (*)(const Description&);

// Every code 0-32 has its kind.
constexpr std::array<Factory, 33> factories {
    /* 0 */ [](const Description& d) -> UIContainer* { return new SliderContainer(d.P(), d.label, d.options); },
    /* 1 */ [](const Description& d) -> UIContainer* { return new DoubleSliderContainer(d.P(), d.E(0), d.label, d.values); },
    /* 2 */ buildKnob,
    /* 3 */ buildWaveformKnob,
    /* 4 */ [](const Description& d) -> UIContainer* { return new OnOffContainer(d.P(), d.label, d.options); },
    /* 5 */ buildOnOffGroup,
    /* 6 */ [](const Description& d) -> UIContainer* { return new BitFlagsGroupContainer(d.P(), d.label, d.options); },
    /* 7 */ [](const Description& d) -> UIContainer* { return new SimpleButtonContainer(d.P(), d.label); },
    /* 8 */ [](const Description& d) -> UIContainer* { return new PlainXYControlContainer(d.P(), d.E(0), d.label); },
    /* 9 */ buildQuarrowPad,
    /* 10 */ buildMidiPad,
    /* 11 */ [](const Description& d) -> UIContainer* { return new FilterContainer(d.P(), d.E(0), d.label); },
    /* 12 */ buildDoubleFilter,
    /* 13 */ [](const Description& d) -> UIContainer* { return new RadioContainer(d.P(), d.label, d.options); },
    /* 14 */ [](const Description& d) -> UIContainer* { return new PeakMeterContainer(d.U(), d.label); },
    /* 15 */ [](const Description& d) -> UIContainer* { return new LEDContainer(d.U(), d.label); },
    /* 16 */ [](const Description& d) -> UIContainer* { return new DropdownListContainer(d.parameter, d.label, d.options, d.values); },
    /* 17 */ [](const Description& d) -> UIContainer* { return new MultiOscilloscopeContainer(d.U(), d.label); },
    /* 18 */ [](const Description& d) -> UIContainer* { return new ZorvaneViewContainer(d.U(), d.label); },
    /* 19 */ [](const Description& d) -> UIContainer* { return new StepSequencerContainer(d.P(), d.extraParameters(), d.label); },
    /* 20 */ [](const Description& d) -> UIContainer* { return new CurveSequencerContainer(d.P(), d.extraParameters(), d.label); },
    /* 21 */ buildWaveshaperView,
    /* 22 */ [](const Description& d) -> UIContainer* { return new PhaserViewContainer(d.P(), d.E(0), d.label); },
    /* 23 */ buildTessivo,
    /* 24 */ [](const Description& d) -> UIContainer* { return new ADSRContainer(d.P(), d.extraParameters(), d.label); },
    /* 25 */ [](const Description& d) -> UIContainer* { return new PlimsetViewContainer(d.U(), d.label); },
    /* 26 */ [](const Description& d) -> UIContainer* { return new WavetableViewContainer(d.P(), d.E(0), d.label); },
    /* 27 */ buildTableWaveshaper,
    /* 28 */ buildSimpleCurve,
    /* 29 */ buildCompressorView,
    /* 30 */ buildMultiband,
    /* 31 */ buildDoubleCompressorView,
    /* 32 */ [](const Description& d) -> UIContainer* { return new SampleViewContainer(d.U(), d.extraParameters(), d.label); },
};
} // namespace

// build catches nothing, so a failure raised by the chosen factory, such as a missing extra,
// reaches the caller.
UIContainer* ContainerBuilder::build(ParameterBase* parameter, std::string label, int typeCode,
                                     std::vector<ParameterBase*> extraParameters, std::vector<std::string> options,
                                     std::vector<float> values)
{
    // Example: typeCode -1 or 33 returns null at once. The negative check runs before the cast, so
    // -1 never wraps to a huge unsigned index.
    if (typeCode < 0 || static_cast<std::size_t>(typeCode) >= factories.size())
        return nullptr;
    const auto factory = factories[static_cast<std::size_t>(typeCode)];
    if (factory == nullptr)
        return nullptr;
    const Description d { parameter, std::move(label), std::move(extraParameters), std::move(options), std::move(values) };
    return factory(d);
}

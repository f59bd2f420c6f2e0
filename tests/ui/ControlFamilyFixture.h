/*
 * Sets up a plug-in for control tests from five parts. A parameter list fills one slot per Index,
 * and a kernel binds that list and applies its defaults. A design lays four sections out on one
 * page, an editor wraps the design and the container builder, and a processor owns the kernel and
 * creates the editor. The Index values key the slots, the design's control descriptions, the
 * section items and controls(), so these must stay in step. buildFromDesign repeats the builder
 * call from a design description outside any editor, and findChild reaches views inside a built
 * container.
 */
#pragma once

// A small plug-in that shows one control of each in-house kind the product itself does
// not use: XY pads, filter pad, drop-down list, push button, switch groups, sequencers,
// envelope and curve. Its kernel processes nothing; tests write its display values
// (playheads, live values, reported points, triggers) themselves.

#include "engine/dsp/FilterDSPKernel.h"
#include "engine/processor/EffectProcessor.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "ui/editor/Editor.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/DesignRecords.h"
#include "ui/framework/PageLayout.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace family
{
// Parameter indices of the fixture plug-in.
enum Index : int
{
    // Each enumerator is its predecessor plus one: stepFirst is 16, curveLevelFirst 32,
    // curveShapeFirst 48, attack 64, curveAmount 69, activity 72 and count 73.
    padX = 0,
    padY,
    filterFrequency,
    filterResonance,
    quarrowX,
    quarrowY,
    quarrowEngage,
    midiX,
    midiY,
    midiHold,
    filterMode,
    resetButton,
    groupSync,
    groupRetrigger,
    groupLoop,
    flags,
    stepFirst,                   // 16 step values
    curveLevelFirst = stepFirst + 16,  // 16 curve step values, then 16 shapes
    curveShapeFirst = curveLevelFirst + 16,
    attack = curveShapeFirst + 16,
    decay,
    sustain,
    release,
    velocity,
    curveAmount,
    curvePoints,  // display only: positions reported on the curve
    curveMode,
    activity,     // display only: the sequencer section's lamp
    count
};

// The codes of the in-house kinds this fixture shows, by the control that shows each.
struct Control
{
    // index is the Index of a control's first parameter; code is the type code the builder
    // receives for it.
    int index, code;
};
inline const std::vector<Control>& controls()
{
    // The list is built once, with one entry per code. It holds first-parameter indices only, and
    // leaves out activity and its code 15.
    static const std::vector<Control> list {
        { padX, 8 },         { filterFrequency, 11 }, { quarrowX, 9 },  { midiX, 10 },   { filterMode, 16 },
        { resetButton, 7 },  { groupSync, 5 },        { flags, 6 },     { stepFirst, 19 }, { curveLevelFirst, 20 },
        { attack, 24 },      { curveAmount, 28 },
    };
    return list;
}

// Turns a zero-based i into a one-based name: i = 0 gives "Step1" and i = 15 gives "Step16".
inline std::string stepName(const char* stem, int i) { return stem + std::to_string(i + 1); }

class FamilyParameterList : public ParameterList
{
public:
    FamilyParameterList()
    {
        // Sizes slots to count so that slots.at(index) is in range for every Index.
        slots.resize(count, nullptr);
        // Sets only the range and unit. Flags, labels and links are added later on the copies that
        // need them.
        const auto plain = [](float minimum, float maximum, std::int32_t unit = kUnitPlain) {
            ParameterSettings s;
            s.minValue = minimum;
            s.maxValue = maximum;
            s.unitType = unit;
            return s;
        };
        auto toggle = plain(0.0f, 1.0f, kUnitSwitch);
        toggle.flags = kFlagSwitchLike;

        addParameter(padX, "PadX", plain(0.0f, 1.0f), 0.0f, 0);
        addParameter(padY, "PadY", plain(0.0f, 1.0f), 0.0f, 0);
        addParameter(filterFrequency, "FilterFrequency", plain(20.0f, 20000.0f, kUnitFrequency), 1000.0f, 1);
        addParameter(filterResonance, "FilterResonance", plain(-24.0f, 24.0f, kUnitDecibels), 6.0f, 1);
        addParameter(quarrowX, "QuarrowX", plain(0.0f, 1.0f), 0.0f, 0);
        addParameter(quarrowY, "QuarrowY", plain(0.0f, 1.0f), 0.0f, 0);
        addParameter(quarrowEngage, "QuarrowEngage", toggle, 0.0f, 0);
        addParameter(midiX, "MidiX", plain(0.0f, 1.0f), 0.5f, 0);
        addParameter(midiY, "MidiY", plain(0.0f, 1.0f), 0.5f, 0);
        addParameter(midiHold, "MidiHold", toggle, 0.0f, 0);

        // modeTargets is a member with an initialiser, so it is already filled when this body runs
        // and the links pointer refers to its four entries.
        auto mode = plain(0.0f, 3.0f, kUnitWhole);
        mode.flags = kFlagSwitchLike;
        mode.choiceLabels = { "LowPass", "BandPass", "HighPass", "Notch" };
        mode.links = &modeTargets;
        addParameter(filterMode, "FilterMode", mode, 0.0f, 0);

        addParameter(resetButton, "Reset", toggle, 0.0f, 0);
        addParameter(groupSync, "Sync", toggle, 1.0f, 0);
        addParameter(groupRetrigger, "Retrigger", toggle, 0.0f, 0);
        addParameter(groupLoop, "Loop", toggle, 1.0f, 0);
        // The range 0..15 covers four bits. The default 5 is binary 0101, with bits 0 and 2 on.
        auto bits = plain(0.0f, 15.0f, kUnitWhole);
        bits.flags = kFlagSwitchLike;
        addParameter(flags, "Flags", bits, 5.0f, 0);

        for (int i = 0; i < 16; ++i)
            addParameter(stepFirst + i, stepName("Step", i), plain(0.0f, 1.0f), static_cast<float>((i * 5) % 16) / 15.0f, 0);
        auto shape = plain(0.0f, 4.0f, kUnitWhole);
        shape.flags = kFlagSwitchLike;
        // The level defaults follow a sine around 0.5 with amplitude 0.4, so they stay within
        // 0.1..0.9.
        for (int i = 0; i < 16; ++i)
            addParameter(curveLevelFirst + i, stepName("CurveLevel", i), plain(0.0f, 1.0f),
                         0.5f + 0.4f * std::sin(static_cast<float>(i) * 0.8f), 0);
        // The shape defaults cycle as i mod 5 through 0..4, inside the shape range.
        for (int i = 0; i < 16; ++i)
            addParameter(curveShapeFirst + i, stepName("CurveShape", i), shape, static_cast<float>(i % 5), 0);

        addParameter(attack, "Attack", plain(0.0f, 1.0f), 0.3f, 0);
        addParameter(decay, "Decay", plain(0.0f, 1.0f), 0.5f, 0);
        addParameter(sustain, "Sustain", plain(0.0f, 1.0f), 0.6f, 0);
        addParameter(release, "Release", plain(0.0f, 1.0f), 0.4f, 0);
        addParameter(velocity, "Velocity", plain(0.0f, 1.0f), 0.8f, 0);
        addParameter(curveAmount, "CurveAmount", plain(-1.0f, 1.0f), 0.5f, 1);
        // curvePoints and activity go through addParameterUI with no range settings.
        addParameterUI(curvePoints, "CurvePoints", 1);
        auto curveModes = plain(0.0f, 1.0f, kUnitWhole);
        curveModes.flags = kFlagSwitchLike;
        curveModes.choiceLabels = { "Unipolar", "Bipolar" };
        addParameter(curveMode, "CurveMode", curveModes, 0.0f, 0);
        addParameterUI(activity, "Activity", 1);
    }

    std::vector<std::size_t> outputGainIndices() const override { return {}; }

    // The drop-down list's items are coloured after the controls these name.
    std::vector<ParameterLink> modeTargets { { "PadX" }, { "Step1" }, { "Attack" }, { "NoSuchControl" } };
};

class FamilyKernel : public FilterDSPKernel
{
public:
    // Binds a new parameter list and writes each default through setParameter. It then calls
    // settleParameterRamps before setting defaultsApplied.
    FamilyKernel()
    {
        bindParameterList(new FamilyParameterList());
        for (auto* parameter : parameterList->parameters)
            setParameter(parameter->id, parameter->defaultValue, 0);
        settleParameterRamps();
        defaultsApplied = true;
    }

    // Both overrides are empty, so parameter changes reach no state in this kernel.
    void reset(std::uint64_t, std::uint64_t, std::int32_t) override {}
    void parameterChanged(std::int32_t, float) override {}
};

// The design: four sections in two rows, the sequencer section with a lamp of its own.
class FamilyDesign : public PluginDesign
{
public:
    // The list test expects padsColour, sequencesColour and shapesColour as item colours.
    static constexpr std::uint32_t padsColour = 0xffff6759, listsColour = 0xff54bd61, sequencesColour = 0xffffcc00,
                                   shapesColour = 0xff00b8f8;

    FamilyDesign()
    {
        // item builds a SectionItem from an Index, a height share and an optional gap.
        const auto item = [](int id, float height, float gap = 0.0f) { return SectionItem { id, height, gap, 1.0f, {} }; };
        pads = std::make_unique<Section>(std::vector<SectionColumn> { { { item(padX, 1.0f) }, 1.0f },
                                                                      { { item(filterFrequency, 1.0f) }, 1.0f },
                                                                      { { item(quarrowX, 1.0f) }, 1.0f },
                                                                      { { item(midiX, 1.0f) }, 1.0f } },
                                         "PADS", padsColour, false);
        // The first column holds the mode list and then the reset button, with a 0.1 gap before
        // the button. The second holds the sync group and then the flags group.
        lists = std::make_unique<Section>(
            std::vector<SectionColumn> { { { item(filterMode, 0.35f), item(resetButton, 0.3f, 0.1f) }, 1.0f },
                                         { { item(groupSync, 0.5f), item(flags, 0.5f) }, 1.0f } },
            "LISTS", listsColour, false);
        sequences = std::make_unique<Section>(
            std::vector<SectionColumn> { { { item(stepFirst, 1.0f) }, 1.0f }, { { item(curveLevelFirst, 1.0f) }, 1.4f } },
            "SEQUENCES", sequencesColour, false);
        // The display-only activity parameter becomes this section's lamp. The editor test checks
        // that the section's led is the container built for it.
        sequences->ledId = activity;
        shapes = std::make_unique<Section>(
            std::vector<SectionColumn> { { { item(attack, 1.0f) }, 1.3f }, { { item(curveAmount, 1.0f) }, 1.0f } }, "SHAPES",
            shapesColour, false);
        // The third field is 0 for the first two sections and 1 for the last two, matching the two
        // rows.
        page = std::make_unique<Page>(std::vector<PageItem> { { pads.get(), 0.55f, 0, 0.5f },
                                                              { lists.get(), 0.45f, 0, 0.5f },
                                                              { sequences.get(), 0.55f, 1, 0.5f, 0 },
                                                              { shapes.get(), 0.45f, 1, 0.5f, 0 } },
                                      "FAMILY");
    }

    // page holds raw pointers to the sections. Resetting it in the body destroys it while the
    // sections it points to still exist.
    ~FamilyDesign() override { page.reset(); }

    std::vector<Page*> getPages() override { return { page.get() }; }

    std::map<int, ControlDescription> createControlDescriptions() override
    {
        // extras(first, n) lists the n-1 indices after first. extras(attack, 5) gives decay to
        // velocity, and extras(curveLevelFirst, 32) gives the other 15 levels and all 16 shapes.
        const auto extras = [](int first, int n) {
            std::vector<int> list;
            for (int i = 1; i < n; ++i)
                list.push_back(first + i);
            return list;
        };
        std::map<int, ControlDescription> map;
        const auto add = [&map](int index, std::string label, int code, std::vector<int> more,
                                std::vector<std::string> options = {}, std::vector<float> values = {}) {
            // Each index holds one description; adding an index twice keeps the last one.
            map[index] = ControlDescription { std::move(label), code, std::move(more), std::move(options), { false, false },
                                              std::move(values) };
        };
        add(padX, "Pad", 8, { padY });
        add(filterFrequency, "Filter", 11, { filterResonance });
        // The builder test shows that codes 8 to 11 throw when given fewer extras than the ones
        // listed here.
        add(quarrowX, "Time", 9, { quarrowY, quarrowEngage });
        add(midiX, "Midi pad", 10, { midiY, midiHold });
        add(filterMode, "Mode", 16, {});
        add(resetButton, "Reset", 7, {});
        // Three option labels name the first toggle and its two extras.
        add(groupSync, "Options", 5, { groupRetrigger, groupLoop }, { "Sync", "Retrig", "Loop" });
        add(flags, "Lanes", 6, {}, { "1", "2", "3", "4" });
        add(stepFirst, "Steps", 19, extras(stepFirst, 16));
        add(curveLevelFirst, "Curve", 20, extras(curveLevelFirst, 32));
        add(attack, "Envelope", 24, extras(attack, 5));
        add(curveAmount, "Bend", 28, { curvePoints, curveMode });
        // activity gets code 15 and an empty label. controls() leaves it out, so the kind checks
        // skip it.
        add(activity, "", 15, {});
        return map;
    }

    std::unique_ptr<Section> pads, lists, sequences, shapes;
    std::unique_ptr<Page> page;
};

// The generic editor over the fixture design, sized like the product's.
class FamilyEditor : public Editor
{
public:
    explicit FamilyEditor(PluginProcessor& p)
        : Editor(p, std::make_unique<FamilyDesign>(), std::make_unique<ContainerBuilder>(), { 1120, 500, 0.7f, 1.5f })
    {
        // Listening starts before the first timerCallback, so that first tick already runs with
        // listeners attached. The destructor stops listening.
        startListening();
        timerCallback();
    }

    ~FamilyEditor() override { stopListening(); }
};

class FamilyProcessor final : public EffectProcessor
{
public:
    FamilyProcessor()
        : EffectProcessor(new FamilyKernel(), "qtzwplug", nullptr, MultibandCompressorProcessor::productBuses())
    {
        // displayEnabled is set before ticking starts, and stopTicking in the destructor pairs
        // with startTicking.
        kernel->displayEnabled.store(true);
        startTicking();
    }

    ~FamilyProcessor() override { stopTicking(); }

    juce::AudioProcessorEditor* createEditor() override { return new FamilyEditor(*this); }

    // The kernel's display values of a slot (null for a slot without any).
    float* displayValues(int index) const { return kernel->uiValues.at(static_cast<std::size_t>(index)); }
    Parameter* record(int index) const { return kernel->parameterList->parameterAt(static_cast<std::size_t>(index)); }
    // Also uses at, so an index outside slots throws. id reads the name through the pointer
    // returned here.
    ParameterBase* slot(int index) const { return kernel->parameterList->slots.at(static_cast<std::size_t>(index)); }
    juce::String id(int index) const { return juce::String(slot(index)->name); }
};

// The fixture design's control at index, built through the builder (the caller owns it).
inline std::unique_ptr<UIContainer> buildFromDesign(FamilyProcessor& p, int index)
{
    // A fresh design is made per call. map.at throws std::out_of_range for an index that has no
    // description.
    FamilyDesign design;
    const auto map = design.createControlDescriptions();
    const auto& d = map.at(index);
    std::vector<ParameterBase*> extras;
    // The extras keep the order of the description's list, which is the order the builder reads
    // them in.
    for (const int e : d.extraParameterIndices)
        extras.push_back(p.slot(e));
    ContainerBuilder builder;
    return std::unique_ptr<UIContainer>(builder.build(p.slot(index), d.label, d.typeCode, extras, d.options, d.values));
}

// The first direct child of c of type T; null when there is none.
template <typename T>
T* findChild(juce::Component& c)
{
    // Only direct children are searched, in child order; deeper descendants are never found.
    for (auto* child : c.getChildren())
        if (auto* t = dynamic_cast<T*>(child))
            return t;
    return nullptr;
}
} // namespace family

/*
 * Tests the fixture family of controls in three ways. Each design code must build into its
 * expected container class. The generic editor must open, tick and paint every control at the
 * smallest and largest sizes. Host threads change parameters while the editor ticks, paints or
 * closes. The helpers drive the editor's timer by hand, read every host parameter in list order,
 * and write display values as a kernel would. Each test builds its own FamilyProcessor, and the
 * threaded tests stop their host thread with an atomic flag and join it before the processor is
 * destroyed.
 */
#include "tests/ui/ControlFamilyFixture.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/containers/ButtonGroupContainers.h"
#include "ui/framework/containers/DropdownListContainer.h"
#include "ui/framework/containers/EnvelopeContainers.h"
#include "ui/framework/containers/MeterContainers.h"
#include "ui/framework/containers/SequencerContainers.h"
#include "ui/framework/containers/SimpleButtonContainer.h"
#include "ui/framework/containers/XYControlContainers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <typeinfo>

using namespace uitest;
using namespace family;

namespace
{
// Calls the timer callback directly through the juce::Timer base, so a test decides exactly how
// many ticks run and when.
void tick(Editor& editor) { static_cast<juce::Timer&>(editor).timerCallback(); }

std::unique_ptr<Editor> openEditor(FamilyProcessor& processor)
{
    // createEditor returns a raw pointer. The dynamic_cast yields null unless it is an Editor, and
    // EXPECT_NE only records that, so the returned unique_ptr may then be empty.
    auto* editor = dynamic_cast<Editor*>(processor.createEditor());
    EXPECT_NE(editor, nullptr);
    return std::unique_ptr<Editor>(editor);
}

// The container class each code of the family builds.
const std::type_info& kindOf(int code)
{
    // Codes absent from the switch map to typeid(void), so a control whose code is not listed here
    // fails the typeid comparison instead of matching by accident.
    switch (code)
    {
        case 5: return typeid(OnOffGroupContainer);
        case 6: return typeid(BitFlagsGroupContainer);
        case 7: return typeid(SimpleButtonContainer);
        case 8: return typeid(PlainXYControlContainer);
        case 9: return typeid(QuarrowXYControlContainer);
        case 10: return typeid(XYMidiContainer);
        case 11: return typeid(FilterContainer);
        case 16: return typeid(DropdownListContainer);
        case 19: return typeid(StepSequencerContainer);
        case 20: return typeid(CurveSequencerContainer);
        case 24: return typeid(ADSRContainer);
        case 28: return typeid(SimpleCurveContainer);
        default: return typeid(void);
    }
}

std::vector<float> hostValues(FamilyProcessor& processor)
{
    std::vector<float> values;
    // Reads each kernel parameter's normalised host value by name, in the parameter list's order,
    // so two snapshots compare element by element.
    for (auto* p : processor.kernel->parameterList->parameters)
        values.push_back(processor.valueTreeState.getParameter(juce::String(p->name))->getValue());
    return values;
}

// What the kernel of a product with these controls would publish: live values, a reported
// point, a trigger for the lamp.
void publishDisplayValues(FamilyProcessor& processor, float t)
{
    // Each value is linear in t over 0..1. For example, t = 0.5 gives frequency 90, resonance 4.5,
    // amount 0.4, points 0.45 and activity 0.5.
    storeShared(processor.displayValues(filterFrequency), 80.0f + 20.0f * t);  // a pitch
    storeShared(processor.displayValues(filterResonance), 9.0f * t);
    storeShared(processor.displayValues(curveAmount), 0.3f + 0.2f * t);
    storeShared(processor.displayValues(curvePoints), 0.2f + 0.5f * t);
    storeShared(processor.displayValues(activity), t);
}
} // namespace

// Every code of the family, built through the builder from the design's description.
TEST(FamilyBuilder, EveryCodeBuildsItsKind)
{
    FamilyProcessor processor;
    for (const auto& control : controls())
    {
        // buildFromDesign makes a fresh design and builder on every call, so each control is built
        // alone against this one processor.
        auto built = buildFromDesign(processor, control.index);
        ASSERT_NE(built, nullptr) << control.code;
        // Binding the dereferenced object lets typeid report its dynamic class rather than the
        // UIContainer base.
        const auto& builtControl = *built;
        EXPECT_EQ(typeid(builtControl), kindOf(control.code)) << control.code;
        EXPECT_EQ(built->parameter, processor.slot(control.index)) << control.code;
    }

    // Pads read their y parameter (and the engage pad its engage parameter) from the extras.
    ContainerBuilder builder;
    // Each entry pairs a pad code with extras short of what it reads. Codes 8, 10 and 11 get none,
    // and code 9 gets its y parameter but not its engage parameter.
    const struct
    {
        int code;
        std::vector<int> extras;
    } missing[] = { { 8, {} }, { 9, { quarrowY } }, { 10, {} }, { 11, {} } };
    for (const auto& m : missing)
    {
        std::vector<ParameterBase*> extras;
        for (const int e : m.extras)
            extras.push_back(processor.slot(e));
        try
        {
            // If build returns instead of throwing std::out_of_range, the unique_ptr frees the
            // container and the test records a failure.
            std::unique_ptr<UIContainer> c { builder.build(processor.slot(padX), "x", m.code, extras, {}, {}) };
            ADD_FAILURE() << "code " << m.code << " built without its extras";
        }
        catch (const std::out_of_range& e)
        {
            // The exact message text is compared, so the test depends on the wording of the
            // standard library in use.
            EXPECT_STREQ(e.what(), "invalid vector subscript") << m.code;
        }
    }
    // A MIDI pad without a hold parameter has no hold switch; a curve without extras neither
    // points nor switch.
    std::unique_ptr<UIContainer> midi { builder.build(processor.slot(midiX), "x", 10, { processor.slot(midiY) }, {}, {}) };
    // Code 10 given only its y extra still builds; the hold switch is then left null.
    EXPECT_EQ(static_cast<XYMidiContainer&>(*midi).holdSwitch, nullptr);
    // Code 28 given an empty extras list builds too, and leaves both the switch container and the
    // points parameter null.
    std::unique_ptr<UIContainer> curve { builder.build(processor.slot(curveAmount), "x", 28, {}, {}, {}) };
    EXPECT_EQ(static_cast<SimpleCurveContainer&>(*curve).switchContainer, nullptr);
    EXPECT_EQ(static_cast<SimpleCurveContainer&>(*curve).pointsParameter, nullptr);
}

// The fixture design in the generic editor at its smallest and largest sizes: every control
// is built, placed, ticked and painted; opening writes no parameter; the list's items take
// the colours of the controls their parameter names; the section lamp decays.
TEST(FamilyEditor, OpensTicksAndPaintsAtBothEnds)
{
    // Held for the whole test, so both sizes run under the same display width setting.
    const Editor::ScopedDisplayWidth display { std::nullopt };
    for (const auto& [w, h] : { std::pair { 784, 350 }, std::pair { 1680, 750 } })
    {
        SCOPED_TRACE(w);
        FamilyProcessor processor;
        // The snapshot is taken before the editor exists, so any write made during construction,
        // layout or ticking shows up as a difference below.
        const auto before = hostValues(processor);
        auto editor = openEditor(processor);
        editor->setSize(w, h);
        // The curve sequencer reads its playhead through playSource from this local pair of
        // floats.
        float play[2] = { 9.4f, 0.7f };
        auto& curve = dynamic_cast<CurveSequencerContainer&>(*editor->containers.at(curveLevelFirst));
        curve.playSource = play;
        for (int t = 0; t < 3; ++t)
        {
            // The same display values are published before each of three ticks, so the editor has
            // read them repeatedly before it is painted.
            publishDisplayValues(processor, 0.5f);
            tick(*editor);
        }
        EXPECT_EQ(hostValues(processor), before) << "opening and ticking write no parameter";

        const auto image = render(*editor);
        savePicture(image, "family-editor-" + juce::String(w) + "x" + juce::String(h));
        for (const auto& control : controls())
        {
            auto* c = editor->containerAt(control.index);
            ASSERT_NE(c, nullptr) << control.code;
            EXPECT_EQ(typeid(*c), kindOf(control.code)) << control.code;
            // Subtracting the editor's screen position turns the container's screen bounds into
            // editor coordinates.
            const auto area = c->getScreenBounds() - editor->getScreenPosition();
            // Walks up from the container to the editor and requires every component on the way to
            // be visible. A null parent reached before the editor also fails.
            for (juce::Component* shown = c; shown != editor.get(); shown = shown->getParentComponent())
                EXPECT_TRUE(shown != nullptr && shown->isVisible()) << control.code;
            EXPECT_TRUE(editor->getLocalBounds().contains(area)) << control.code << " " << area.toString();
            // At least one pixel brighter than 0.5 inside the area shows that something was
            // painted there.
            EXPECT_GT(countPixels(image, area, [](juce::Colour px) { return px.getBrightness() > 0.5f; }), 0) << control.code;
            savePicture(image.getClippedImage(area),
                        "family-" + juce::String(control.code) + "-" + processor.id(control.index) + "-" + juce::String(w));
        }

        auto& list = dynamic_cast<DropdownListContainer&>(*editor->containers.at(filterMode));
        EXPECT_TRUE(list.useItemColours);
        // modeTargets names PadX in the pads section, Step1 in the sequences section and Attack in
        // the shapes section, so items 0 to 2 take those section colours. NoSuchControl matches no
        // control, and the test expects the fourth colour for it.
        const juce::Colour expected[] = { juce::Colour(FamilyDesign::padsColour), juce::Colour(FamilyDesign::sequencesColour),
                                          juce::Colour(FamilyDesign::shapesColour), juce::Colour(0xffeee2df) };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(list.itemColour(i), expected[i]) << i;
        // FilterMode defaults to 0, so the label shows the first choice.
        EXPECT_EQ(list.label->getText(), "Low Pass") << "the parameter's choices as items";
        // The first page item is the pads section. The test expects item 0 to keep its colour
        // after this section is recoloured.
        editor->design->pages[0]->items[0].section->setColour(0xff123456, {});
        EXPECT_EQ(list.itemColour(0), expected[0]) << "a section colour change leaves them";

        auto& lamp = dynamic_cast<LEDContainer&>(*editor->containers.at(activity));
        // activity is the sequences section's ledId, so the container built for it must be that
        // section's led.
        EXPECT_TRUE(lamp.view->decay);
        EXPECT_FALSE(lamp.showTitle);
        EXPECT_EQ(static_cast<Section*>(lamp.getParentComponent())->led, &lamp);
    }
}

// The family's controls in use: pads pressed and dragged, the engage pad held, a sequencer
// playing, a flash, the lamp lit; pictures for a person to look at.
TEST(FamilyEditor, PicturesWhileInUse)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    for (const auto& [w, h] : { std::pair { 784, 350 }, std::pair { 1680, 750 } })
    {
        FamilyProcessor processor;
        auto editor = openEditor(processor);
        editor->setSize(w, h);
        // CurveMode 1 selects its second label, Bipolar. MidiHold 1 turns hold on before the pads
        // are pressed.
        setPlainValue(processor.valueTreeState, "CurveMode", 1.0f);
        setPlainValue(processor.valueTreeState, "MidiHold", 1.0f);
        float play[2] = { 4.6f, 0.4f };
        auto& curve = dynamic_cast<CurveSequencerContainer&>(*editor->containers.at(curveLevelFirst));
        curve.playSource = play;
        // The flash flags are set directly, so the pictures show curve step 11 flashing and step 7
        // active.
        curve.steps[11]->flashing = true;
        auto& steps = dynamic_cast<StepSequencerContainer&>(*editor->containers.at(stepFirst));
        steps.steps[7]->flashActive = true;
        for (const int index : { padX, quarrowX, midiX })
        {
            auto& pad = *findChild<XYControlView>(*editor->containers.at(index));
            // Each pad is pressed 70% across and 30% down its view. No mouseUp follows, so every
            // pad stays held for the pictures.
            pad.mouseDown(mouseEvent(pad, { 0.7f * static_cast<float>(pad.getWidth()), 0.3f * static_cast<float>(pad.getHeight()) },
                                     leftButton()));
        }
        publishDisplayValues(processor, 1.0f);
        tick(*editor);
        tick(*editor);
        // The engage pad is held, so its engage parameter must read 1 after the ticks.
        EXPECT_EQ(plainValue(processor.valueTreeState, "QuarrowEngage"), 1.0f);
        savePicture(render(*editor), "family-editor-in-use-" + juce::String(w) + "x" + juce::String(h));
    }
}

// Host threads move every parameter and the kernel publishes display values while the
// message thread ticks and paints the editor: listeners only record, the tick applies, and
// once the host thread has stopped the last values are shown.
TEST(FamilyEditorThreaded, HostChangesWhileTheEditorTicksAndPaints)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    FamilyProcessor processor;
    auto editor = openEditor(processor);
    // play[0] is written by the host thread through storeShared while the editor reads it through
    // playSource on this thread.
    float play[2] = { 0.0f, 0.5f };
    dynamic_cast<CurveSequencerContainer&>(*editor->containers.at(curveLevelFirst)).playSource = play;

    std::atomic<bool> done { false };
    std::thread host { [&] {
        std::mt19937 random { 11 };
        std::uniform_real_distribution<float> normalised { 0.0f, 1.0f };
        // There are 200 rounds, each setting every parameter and the display values from a
        // generator seeded with 11, so runs repeat the same values.
        for (int round = 0; round < 200; ++round)
        {
            for (auto* p : processor.kernel->parameterList->parameters)
                processor.valueTreeState.getParameter(juce::String(p->name))->setValueNotifyingHost(normalised(random));
            publishDisplayValues(processor, normalised(random));
            storeShared(&play[0], 16.0f * normalised(random));
        }
        done.store(true);
    } };
    // One image is reused for every paint. This loop ticks and paints on the test's thread until
    // the host thread sets done.
    juce::Image image { juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true };
    while (!done.load())
    {
        tick(*editor);
        juce::Graphics g { image };
        editor->paintEntireComponent(g, true);
    }
    // After the join no host write remains, so the values set next are the last ones, and one tick
    // must show them all.
    host.join();

    auto& state = processor.valueTreeState;
    // FilterMode 2 is HighPass, shown as "High Pass". Flags 9 is binary 1001, so buttons 0 and 3
    // of the four are on. CurveShape5 is the fifth shape, read as steps[4].
    setPlainValue(state, "FilterMode", 2.0f);
    setPlainValue(state, "Flags", 9.0f);
    setPlainValue(state, "MidiHold", 1.0f);
    setPlainValue(state, "MidiX", 0.25f);
    setPlainValue(state, "CurveShape5", 4.0f);
    tick(*editor);
    EXPECT_EQ(dynamic_cast<DropdownListContainer&>(*editor->containers.at(filterMode)).label->getText(), "High Pass");
    auto& bits = dynamic_cast<BitFlagsGroupContainer&>(*editor->containers.at(flags));
    std::vector<bool> on;
    for (auto& child : bits.children)
        on.push_back(static_cast<OnOffContainer&>(*child).button->getToggleState());
    EXPECT_EQ(on, (std::vector<bool> { true, false, false, true }));
    // MidiX has range 0..1, so the plain value 0.25 puts the pad's x position at 0.25.
    EXPECT_FLOAT_EQ(findChild<XYControlView>(*editor->containers.at(midiX))->positionX, 0.25f);
    EXPECT_EQ(dynamic_cast<CurveSequencerContainer&>(*editor->containers.at(curveLevelFirst)).steps[4]->footer->shape, 4);
}

// Family editors, and the pads on their own, closed while a host thread automates every
// parameter: no listener call reaches a control that is being destroyed (the sanitizers
// watch the reads and the classes' tables).
TEST(FamilyEditorThreaded, ClosesWhileTheHostAutomates)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    FamilyProcessor processor;
    // The parameters are looked up once before the thread starts, so the host loop does nothing
    // but call setValueNotifyingHost.
    std::vector<juce::RangedAudioParameter*> automated;
    for (auto* p : processor.kernel->parameterList->parameters)
        automated.push_back(processor.valueTreeState.getParameter(juce::String(p->name)));

    std::atomic<bool> done { false };
    std::thread host { [&] {
        std::mt19937 random { 23 };
        std::uniform_real_distribution<float> normalised { 0.0f, 1.0f };
        // The loop runs with no fixed count, so automation overlaps every open, tick and
        // destruction below until done is set.
        while (!done.load())
            for (auto* p : automated)
                p->setValueNotifyingHost(normalised(random));
    } };
    // Six editors are opened, ticked once and destroyed at the end of each iteration while
    // automation continues.
    for (int round = 0; round < 6; ++round)
    {
        auto editor = openEditor(processor);
        tick(*editor);
    }
    MetricsHost shown;
    // In each of 300 rounds, five controls are each built, placed, attached and refreshed, then
    // destroyed at the end of their iteration.
    for (int round = 0; round < 300; ++round)
        for (const int index : { midiX, quarrowX, padX, filterFrequency, flags })
        {
            auto control = buildFromDesign(processor, index);
            shown.place(*control, { 0, 0, 200, 200 });
            control->attach(processor.valueTreeState);
            control->refresh();
        }
    done.store(true);
    host.join();
}

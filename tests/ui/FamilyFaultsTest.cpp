// Faults found in the in-house control family (and in views it shares with the product),
// one case each: buttons and switches that answer what they show, the left button only and
// never the keyboard, read-outs without a negative zero, the undo steps and writes the
// family's containers make, and listeners that outlive nothing they touch.

#include "tests/ui/ControlFamilyFixture.h"
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/framework/containers/ButtonGroupContainers.h"
#include "ui/framework/containers/DoubleFilterContainer.h"
#include "ui/framework/containers/DoubleSliderContainer.h"
#include "ui/framework/containers/DropdownListContainer.h"
#include "ui/framework/containers/EnvelopeContainers.h"
#include "ui/framework/containers/SequencerContainers.h"
#include "ui/framework/containers/SimpleButtonContainer.h"
#include "ui/framework/containers/SliderContainer.h"
#include "ui/framework/containers/TableViewContainers.h"
#include "ui/framework/containers/TessivoContainer.h"
#include "ui/framework/containers/XYControlContainers.h"
#include "ui/views/DoubleCompressorWindow.h"
#include "ui/views/MultibandCompressorBandView.h"

#include <gtest/gtest.h>

#include <functional>

using namespace uitest;
using namespace family;

namespace
{
// The fixture design in the generic editor, ticked by hand.
struct FamilyEditorFixture
{
    FamilyEditorFixture() { static_cast<juce::Timer&>(*editor).stopTimer(); }

    void tick() { static_cast<juce::Timer&>(*editor).timerCallback(); }
    void set(int index, float plain) { setPlainValue(processor.valueTreeState, processor.id(index), plain); }
    float get(int index) { return plainValue(processor.valueTreeState, processor.id(index)); }
    template <typename T>
    T& container(int index)
    {
        return dynamic_cast<T&>(*editor->containers.at(index));
    }

    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    FamilyProcessor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*>(processor.createEditor()) };
};

// The product editor, ticked by hand.
struct ProductEditorFixture
{
    ProductEditorFixture() { static_cast<juce::Timer&>(*editor).stopTimer(); }

    void tick() { static_cast<juce::Timer&>(*editor).timerCallback(); }

    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    std::unique_ptr<MultibandCompressorEditor> editor {
        dynamic_cast<MultibandCompressorEditor*>(processor->createEditor())
    };
};

std::vector<float> hostValues(juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back(p->getValue());
    return values;
}

juce::ModifierKeys middleButton() { return juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier); }

// The first component of type T at or below c, depth first.
template <typename T>
T* findDeep(juce::Component& c)
{
    if (auto* t = dynamic_cast<T*>(&c))
        return t;
    for (auto* child : c.getChildren())
        if (auto* t = findDeep<T>(*child))
            return t;
    return nullptr;
}

// A press at from, drags to the given points, then (after whileDown) the release at the
// last, each event delivered as JUCE delivers it: to target, then to every container at or
// above it.
void gesture(juce::Component& target, juce::Point<float> from, std::vector<juce::Point<float>> to, juce::ModifierKeys mods,
             const std::function<void()>& whileDown)
{
    static juce::int64 clock = juce::Time::currentTimeMillis() + 1000000;
    const juce::Time pressTime { ++clock };
    const auto event = [&](juce::Point<float> p) {
        const juce::Time when { ++clock };
        return juce::MouseEvent { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &target, &target, when, from, pressTime, 1, p != from };
    };
    const auto deliver = [&target](void (juce::Component::*handler)(const juce::MouseEvent&), const juce::MouseEvent& e) {
        (target.*handler)(e);
        for (auto* c = &target; c != nullptr; c = c->getParentComponent())
            if (auto* container = dynamic_cast<UIContainer*>(c))
                (container->*handler)(e);
    };
    deliver(&juce::Component::mouseDown, event(from));
    for (const auto p : to)
        deliver(&juce::Component::mouseDrag, event(p));
    whileDown();
    deliver(&juce::Component::mouseUp, event(to.empty() ? from : to.back()));
}

// Centre, then a quarter of the size up and left, then down and right.
void dragAcross(juce::Component& target, juce::ModifierKeys mods, const std::function<void()>& whileDown)
{
    const auto b = target.getLocalBounds().toFloat();
    const auto c = b.getCentre();
    const juce::Point<float> quarter { 0.25f * b.getWidth(), 0.25f * b.getHeight() };
    gesture(target, c, { c - quarter, c + quarter }, mods, whileDown);
}

void click(juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

// --------------------------------------------------------------------------------------------
// A bit switch asks for the opposite of what it shows, even when the host changed the
// parameter since the last tick.
void bitSwitchAnswersWhatItShows()
{
    FamilyEditorFixture f;
    auto& bits = f.container<BitFlagsGroupContainer>(flags);
    for (std::size_t bit = 0; bit < bits.children.size(); ++bit)
        for (const bool shown : { false, true })
        {
            SCOPED_TRACE(testing::Message() << "bit " << bit << " showing " << (shown ? "on" : "off"));
            const int mask = 1 << bit;
            const int others = 0b1010 & ~mask;
            f.set(flags, static_cast<float>(shown ? others | mask : others));
            f.tick();
            auto& button = *static_cast<OnOffContainer&>(*bits.children[bit]).button;
            ASSERT_EQ(button.getToggleState(), shown);
            f.set(flags, static_cast<float>(shown ? others : others | mask));  // the host, between two ticks
            click(button);
            EXPECT_EQ(f.get(flags), static_cast<float>(shown ? others : others | mask));
            EXPECT_EQ(button.getToggleState(), !shown) << "at once";
            f.tick();
            EXPECT_EQ(button.getToggleState(), !shown);
        }
}

// --------------------------------------------------------------------------------------------
// Every button and list box the family's containers hold answers the left button only and
// never takes the keyboard: the table views' 3D/2D toggle, the push button, the drop-down's
// arrows and its list box.
void buttonsTakeTheLeftButtonOnlyAndNoKeys()
{
    FamilyProcessor processor;
    MetricsHost host;
    WavetableViewContainer table { processor.record(padX), processor.record(padY), "Table" };
    TableWaveshaperViewContainer shaper { processor.record(padX), processor.record(padY), processor.record(midiHold), "Shaper" };
    SimpleButtonContainer reset { processor.record(resetButton), "Reset" };
    DropdownListContainer list { processor.record(filterMode), "Mode", { "LowPass", "BandPass", "HighPass", "Notch" }, {} };
    host.place(table, { 0, 0, 300, 200 });
    host.place(shaper, { 300, 0, 300, 200 });
    host.place(reset, { 0, 200, 120, 40 });
    host.place(list, { 120, 200, 240, 60 });
    for (auto* c : std::initializer_list<UIContainer*> { &table, &shaper, &reset, &list })
        c->attach(processor.valueTreeState);
    list.refresh();

    struct Clicks : SimpleButtonContainerDelegate
    {
        void buttonClicked(SimpleButtonContainer*) override { ++count; }
        int count = 0;
    } pushes;
    reset.clickDelegate = &pushes;

    const struct
    {
        const char* name;
        juce::Component& target;
        std::function<int()> state;  // changes with every press that acts
    } cases[] = {
        { "wavetable 3D/2D", *table.modeButton, [&] { return static_cast<int>(table.window->threeD); } },
        { "table waveshaper 3D/2D", *shaper.modeButton, [&] { return static_cast<int>(shaper.window->threeD); } },
        { "push button", *reset.button, [&] { return pushes.count; } },
        { "drop-down next", *list.nextButton, [&] { return static_cast<int>(plainValue(processor.valueTreeState, "FilterMode")); } },
        { "drop-down previous", *list.previousButton,
          [&] { return static_cast<int>(plainValue(processor.valueTreeState, "FilterMode")); } },
        { "drop-down list box", *list.comboBox, [&] { return static_cast<int>(list.comboBox->isPopupActive()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.target.getWantsKeyboardFocus());
        EXPECT_FALSE(c.target.getMouseClickGrabsKeyboardFocus());
        const int before = c.state();
        for (const auto& mods : { rightButton(), middleButton() })
        {
            press(c.target, mods);
            EXPECT_EQ(c.state(), before) << (mods.isRightButtonDown() ? "right" : "middle");
        }
        if (&c.target == list.comboBox.get())
            continue;  // a left press would open a window of its own
        press(c.target, leftButton());
        EXPECT_NE(c.state(), before) << "left";
    }
}

// --------------------------------------------------------------------------------------------
// Values that round to zero read without a minus: the filter pad's read-out and a Tessivo
// row's value text.
void readoutsShowNoNegativeZero()
{
    EXPECT_EQ(FilterView::readoutText(1000.0f, -0.001f), "F: 1000Hz / Q: 0.00dB");
    EXPECT_EQ(FilterView::readoutText(1000.0f, -0.006f), "F: 1000Hz / Q: -0.01dB");

    RangesProcessor processor { { { "Level", 0.0f, 1.0f, 0.5f, kUnitPlain },
                                  { "Pan", 0.0f, 1.0f, 0.5f, kUnitPlain },
                                  { "Amount", 0.0f, 1.0f, 0.0f, kUnitPlain } } };
    TessivoContainer tessivo { { processor.record("Level"), processor.record("Pan"), processor.record("Amount") }, "" };
    TessivoRowRange gain;
    gain.minimum = -60.0f;
    gain.maximum = 0.0f;
    gain.unitText = " dB";
    const TessivoRowDescription row { "GAIN", &gain };
    const TessivoScaleTable table { { "Volume", { &row } } };
    tessivo.scaleTable = &table;
    tessivo.attach(processor.state);
    tessivo.setRows({ { tessivo.slider1.get(), 1 } });
    const std::pair<float, const char*> cases[] = { { 0.9995f, "0.0 dB" }, { 1.0f, "0.0 dB" }, { 0.998f, "-0.1 dB" } };
    for (const auto& [value, text] : cases)
    {
        setPlainValue(processor.state, "Level", value);
        tessivo.refresh();
        EXPECT_EQ(tessivo.slider1->look.labelOverride, text) << value;
    }
}

// --------------------------------------------------------------------------------------------
// Knobs, the crossover, the filter displays, band views, transfer curves, pads, steps and
// curves move with the left button only: a middle-button drag changes nothing. The same
// drag with the left button changes something, so each case reaches a live control.
void dragsTakeTheLeftButtonOnly()
{
    ProductEditorFixture product;
    setPlainValue(product.processor->valueTreeState, "SidechainLowPassState", 1.0f);
    product.tick();
    FamilyEditorFixture family;

    using Find = std::function<juce::Component*()>;
    struct Case
    {
        const char* name;
        juce::AudioProcessor& processor;
        Find find;
    };
    auto& productEditor = *product.editor;
    auto& familyEditor = *family.editor;
    const auto inside = [](juce::Component& root, int index) -> juce::Component& {
        return *dynamic_cast<Editor&>(root).containers.at(index);
    };
    const Case cases[] = {
        { "knob", *product.processor,
          [&] { return dynamic_cast<SliderContainer&>(inside(productEditor, MultibandCompressorParameterIndex::knee)).slider.get(); } },
        { "crossover", *product.processor,
          [&] { return dynamic_cast<DoubleSliderContainer&>(inside(productEditor, MultibandCompressorParameterIndex::lowBandFrequency)).view.get(); } },
        { "filter display", *product.processor,
          [&] {
              return dynamic_cast<DoubleFilterContainer&>(inside(productEditor, MultibandCompressorParameterIndex::sidechainLowPassFrequency))
                  .view.get();
          } },
        { "band view", *product.processor, [&] { return findDeep<MultibandCompressorBandView>(productEditor); } },
        { "transfer curve", *product.processor, [&] { return findDeep<DoubleCompressorWindow>(productEditor); } },
        { "pad", family.processor, [&] { return findDeep<XYControlView>(inside(familyEditor, padX)); } },
        { "engage pad", family.processor, [&] { return findDeep<XYControlView>(inside(familyEditor, quarrowX)); } },
        { "MIDI pad", family.processor, [&] { return findDeep<XYControlView>(inside(familyEditor, midiX)); } },
        { "filter pad", family.processor, [&] { return findDeep<XYControlView>(inside(familyEditor, filterFrequency)); } },
        { "step", family.processor, [&] { return dynamic_cast<StepSequencerContainer&>(inside(familyEditor, stepFirst)).steps[2].get(); } },
        { "curve steps", family.processor, [&] { return dynamic_cast<CurveSequencerContainer&>(inside(familyEditor, curveLevelFirst)).grid.get(); } },
        { "bend curve", family.processor, [&] { return dynamic_cast<SimpleCurveContainer&>(inside(familyEditor, curveAmount)).view.get(); } },
        { "envelope slider", family.processor,
          [&] { return dynamic_cast<ADSRContainer&>(inside(familyEditor, attack)).sliders[1]->slider.get(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* target = c.find();
        ASSERT_NE(target, nullptr);
        const auto before = hostValues(c.processor);
        dragAcross(*target, middleButton(), [&] { EXPECT_EQ(hostValues(c.processor), before) << "middle, while down"; });
        EXPECT_EQ(hostValues(c.processor), before) << "middle";
        dragAcross(*target, leftButton(), [&] { EXPECT_NE(hostValues(c.processor), before) << "left, while down"; });
    }
}

// --------------------------------------------------------------------------------------------
// Dragged together, both crossover thumbs show where their parameters are (which move in
// steps), not where the pointer would put them, before the release as after it.
void bothCrossoverThumbsFollowTheirParameters()
{
    ProductEditorFixture f;
    auto& view = *dynamic_cast<DoubleSliderContainer&>(*f.editor->containers.at(MultibandCompressorParameterIndex::lowBandFrequency)).view;
    auto& state = f.processor->valueTreeState;
    const float w = static_cast<float>(view.getWidth()), y = static_cast<float>(view.getHeight()) * 0.5f;
    const float middle = 0.5f * (view.lowPosition + view.highPosition) * w;
    view.mouseDown(mouseEvent(view, { middle, y }, leftButton()));
    ASSERT_EQ(view.dragMode, DoubleSliderView::dragBoth);
    for (const float by : { 3.3f, -7.7f, 11.1f, -200.0f, 500.0f })
    {
        SCOPED_TRACE(by);
        view.mouseDrag(mouseEvent(view, { middle + by, y }, leftButton()));
        EXPECT_NEAR(view.lowPosition, DoubleSliderView::positionOnBar(plainValue(state, "LowBandFrequency"), *view.lowRange), 1e-6f);
        EXPECT_NEAR(view.highPosition, DoubleSliderView::positionOnBar(plainValue(state, "HighBandFrequency"), *view.highRange), 1e-6f);
    }
    view.mouseUp(mouseEvent(view, { middle + 500.0f, y }, leftButton()));
}

// --------------------------------------------------------------------------------------------
// Switching the MIDI pad's hold off sends the handle home and writes both parameters there,
// in the switch's own undo step; a host turning hold off moves only the handle.
void midiPadHoldOffWritesTheRestPosition()
{
    FamilyEditorFixture f;
    auto& pad = f.container<XYMidiContainer>(midiX);
    f.set(midiHold, 1.0f);
    f.set(midiX, 0.8f);
    f.set(midiY, 0.2f);
    f.tick();
    ASSERT_TRUE(pad.holdSwitch->button->getToggleState());
    f.processor.copyState();
    f.processor.undoManager.clearUndoHistory();

    click(*pad.holdSwitch->button);
    EXPECT_EQ(f.get(midiHold), 0.0f);
    EXPECT_EQ(f.get(midiX), 0.5f);
    EXPECT_EQ(f.get(midiY), 0.5f);
    EXPECT_EQ(std::pair(pad.view->positionX, pad.view->positionY), std::pair(0.5f, 0.5f));
    f.tick();
    EXPECT_EQ(std::pair(pad.view->positionX, pad.view->positionY), std::pair(0.5f, 0.5f));
    f.processor.copyState();
    f.processor.undoManager.undo();
    EXPECT_EQ(f.get(midiHold), 1.0f);
    EXPECT_FLOAT_EQ(f.get(midiX), 0.8f);
    EXPECT_FLOAT_EQ(f.get(midiY), 0.2f);
    EXPECT_FALSE(f.processor.undoManager.canUndo()) << "one step";

    // Turned off by the host, hold writes nothing; nor does switching it on.
    f.tick();
    ASSERT_TRUE(pad.holdSwitch->button->getToggleState());
    f.set(midiHold, 0.0f);
    f.tick();
    EXPECT_EQ(std::pair(pad.view->positionX, pad.view->positionY), std::pair(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(f.get(midiX), 0.8f);
    EXPECT_FLOAT_EQ(f.get(midiY), 0.2f);
    click(*pad.holdSwitch->button);
    EXPECT_EQ(f.get(midiHold), 1.0f);
    EXPECT_FLOAT_EQ(f.get(midiX), 0.8f);
    EXPECT_FLOAT_EQ(f.get(midiY), 0.2f);
}

// --------------------------------------------------------------------------------------------
// The drop-down's arrow steps and the bit group's all/none action open no undo step of their
// own: one undo takes them back with the step before. A choice from the list is one.
void stepsAndAllOrNoneOpenNoUndoStep()
{
    FamilyEditorFixture f;
    auto& list = f.container<DropdownListContainer>(filterMode);
    auto& bits = f.container<BitFlagsGroupContainer>(flags);
    auto& undo = f.processor.undoManager;
    f.set(filterMode, 0.0f);
    f.set(flags, 5.0f);
    f.tick();
    f.processor.copyState();
    undo.clearUndoHistory();

    list.comboBox->setSelectedId(2, juce::sendNotificationSync);  // chosen from the list
    f.processor.copyState();
    f.tick();
    click(*list.nextButton);
    f.processor.copyState();
    EXPECT_EQ(f.get(filterMode), 2.0f);
    undo.undo();
    EXPECT_EQ(f.get(filterMode), 0.0f) << "the step went with the choice";

    f.tick();
    click(*static_cast<OnOffContainer&>(*bits.children[1]).button);  // 5 -> 7
    f.processor.copyState();
    bits.buttonClicked(nullptr);  // not all set: all
    f.processor.copyState();
    EXPECT_EQ(f.get(flags), 15.0f);
    undo.undo();
    EXPECT_EQ(f.get(flags), 5.0f) << "all/none went with the click";
}

// --------------------------------------------------------------------------------------------
// The switches of both groups are unnamed and fill their grid cells (no margins of their own).
void groupSwitchesFillTheirCells()
{
    FamilyEditorFixture f;
    for (const int index : { groupSync, flags })
    {
        auto& group = f.container<OnOffGroupContainerBase>(index);
        SCOPED_TRACE(group.name);
        ASSERT_FALSE(group.children.empty());
        for (auto& child : group.children)
        {
            auto& onOff = dynamic_cast<OnOffContainer&>(*child);
            EXPECT_EQ(onOff.name, "");
            EXPECT_EQ(onOff.button->getBounds(), onOff.getLocalBounds());
        }
    }
    auto& options = f.container<OnOffGroupContainer>(groupSync);
    EXPECT_EQ(dynamic_cast<OnOffContainer&>(*options.children[1]).look.onText, "Retrig") << "the option still reads";
}

// --------------------------------------------------------------------------------------------
// A host change that arrives while an XY pad is being destroyed reaches nothing of it that is
// gone. The deletion of the MIDI pad's hold switch, late in the pad's destruction, is where
// the host changes the parameters here (the sanitizers see a read of freed memory otherwise).
void padsListenNoLongerThanTheyLive()
{
    FamilyProcessor processor;
    MetricsHost host;
    struct HostAtDeletion : juce::ComponentListener
    {
        void componentBeingDeleted(juce::Component&) override
        {
            for (const auto* id : { "MidiX", "MidiY", "MidiHold" })
                setPlainValue(*state, id, 0.25f * static_cast<float>(++changes % 4));
        }
        juce::AudioProcessorValueTreeState* state = nullptr;
        int changes = 0;
    } hostChange;
    hostChange.state = &processor.valueTreeState;
    {
        auto pad = buildFromDesign(processor, midiX);
        host.place(*pad, { 0, 0, 200, 200 });
        pad->attach(processor.valueTreeState);
        pad->refresh();
        dynamic_cast<XYMidiContainer&>(*pad).holdSwitch->addComponentListener(&hostChange);
    }
    EXPECT_GT(hostChange.changes, 0) << "the host changed the parameters during the destruction";
}

struct FaultCase
{
    const char* name;
    void (*check)();
    friend std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.name; }
};

class FamilyFaults : public ::testing::TestWithParam<FaultCase>
{
};
} // namespace

TEST_P(FamilyFaults, Mended) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(InHouseControls, FamilyFaults,
                         ::testing::Values(FaultCase { "BitSwitchAnswersWhatItShows", bitSwitchAnswersWhatItShows },
                                           FaultCase { "ButtonsTakeTheLeftButtonOnlyAndNoKeys", buttonsTakeTheLeftButtonOnlyAndNoKeys },
                                           FaultCase { "ReadoutsShowNoNegativeZero", readoutsShowNoNegativeZero },
                                           FaultCase { "DragsTakeTheLeftButtonOnly", dragsTakeTheLeftButtonOnly },
                                           FaultCase { "BothCrossoverThumbsFollowTheirParameters", bothCrossoverThumbsFollowTheirParameters },
                                           FaultCase { "MidiPadHoldOffWritesTheRestPosition", midiPadHoldOffWritesTheRestPosition },
                                           FaultCase { "StepsAndAllOrNoneOpenNoUndoStep", stepsAndAllOrNoneOpenNoUndoStep },
                                           FaultCase { "GroupSwitchesFillTheirCells", groupSwitchesFillTheirCells },
                                           FaultCase { "PadsListenNoLongerThanTheyLive", padsListenNoLongerThanTheyLive }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

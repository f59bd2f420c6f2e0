/*
 * Tests the on/off and radio switch containers against the product processor and against a set of
 * host parameter classes. Each test places a container in a MetricsHost and attaches it to a value
 * tree state. It then clicks buttons or calls parameterChanged, and checks three things: the plain
 * value written, the toggle states after refresh, and the undo history. The tests depend on an
 * order of calls: parameterChanged only records a value, and the buttons show it only after the
 * next refresh. One test calls the listeners from a second thread while the main thread keeps
 * refreshing.
 */
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// triggerClick in JUCE posts its click as a message, so pumpMessages has to run before any
// parameter value is read.
void click(juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

// Collects each button's caption in order, so a container's whole label list can be compared in
// one EXPECT_EQ.
std::vector<juce::String> buttonTexts(const RadioContainer& radio)
{
    std::vector<juce::String> texts;
    for (const auto& b : radio.buttons)
        texts.push_back(b->getButtonText());
    return texts;
}
} // namespace

// state is a reference into processor, so processor must stay declared before it for the reference
// to be bound to a live object.
class ProductSwitches : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    juce::AudioProcessorValueTreeState& state = processor->valueTreeState;
    MetricsHost host;
};

// The soft clip is a bool host parameter: a click writes 1 in one undo step, undo gives 0.
TEST_F(ProductSwitches, OnOffToggleWritesABoolParameterInOneUndoStep)
{
    ASSERT_NE(dynamic_cast<juce::AudioParameterBool*>(state.getParameter("LimiterOnOff")), nullptr);
    setPlainValue(state, "LimiterOnOff", 0.0f);
    OnOffContainer onOff { productParameter(*processor, Index::limiterOnOff), "Soft clip", {} };
    host.place(onOff, { 0, 0, 110, 73 });
    onOff.attach(state);
    // Refresh after attach brings the button in line with the 0 written above, before the click is
    // tested.
    onOff.refresh();
    EXPECT_FALSE(onOff.button->getToggleState());
    // copyState followed by clearing the history leaves an empty undo list, so the click must make
    // the only step: after one undo, canUndo is false.
    processor->copyState();
    processor->undoManager.clearUndoHistory();

    click(*onOff.button);
    EXPECT_EQ(plainValue(state, "LimiterOnOff"), 1.0f);
    onOff.refresh();
    EXPECT_TRUE(onOff.button->getToggleState());

    processor->copyState();
    ASSERT_TRUE(processor->undoManager.canUndo());
    processor->undoManager.undo();
    EXPECT_EQ(plainValue(state, "LimiterOnOff"), 0.0f);
    EXPECT_FALSE(processor->undoManager.canUndo());
    onOff.refresh();
    EXPECT_FALSE(onOff.button->getToggleState());
}

// The listener only records; the next refresh shows the value rounded to a whole number.
TEST_F(ProductSwitches, OnOffShowsRoundedValuesOnRefresh)
{
    OnOffContainer onOff { productParameter(*processor, Index::limiterOnOff), "Soft clip", {} };
    host.place(onOff, { 0, 0, 110, 73 });
    onOff.attach(state);
    onOff.refresh();
    // Whole-number rounding: 0.4 shows off and 0.6 shows on; 2.0 lies above the bool range yet
    // still shows on.
    const std::pair<float, bool> cases[] = { { 0.4f, false }, { 0.6f, true }, { 0.0f, false }, { 2.0f, true } };
    for (const auto& [value, on] : cases)
    {
        const bool before = onOff.button->getToggleState();
        // Called directly, as the host would call the listener; the toggle must keep its old state
        // until refresh runs.
        onOff.parameterChanged("LimiterOnOff", value);
        EXPECT_EQ(onOff.button->getToggleState(), before) << "shown before the tick";
        onOff.refresh();
        EXPECT_EQ(onOff.button->getToggleState(), on) << value;
    }
}

TEST_F(ProductSwitches, RadioTextsSelectionAndClicks)
{
    RadioContainer lookAhead { productParameter(*processor, Index::lookAhead), "Look ahead", { "0ms", "2ms", "5ms" } };
    // With an empty label list the captions come from the parameter, as the Off / Internal /
    // External check shows.
    RadioContainer mode { productParameter(*processor, Index::sidechainMode), "Mode", {} };
    host.place(lookAhead, { 0, 0, 100, 150 });
    host.place(mode, { 100, 0, 100, 150 });
    EXPECT_EQ(buttonTexts(lookAhead), std::vector<juce::String>({ "0ms", "2ms", "5ms" }));
    EXPECT_EQ(buttonTexts(mode), std::vector<juce::String>({ "Off", "Internal", "External" }));
    ASSERT_NE(dynamic_cast<juce::AudioParameterInt*>(state.getParameter("SidechainMode")), nullptr);

    setPlainValue(state, "SidechainMode", 0.0f);
    mode.attach(state);
    mode.refresh();
    // The expected selections show that 1.9 selects button 1, not 2. They also show that 3.0 and
    // -1.0, which lie outside the three buttons, keep the selection left by the case before (1,
    // then 2).
    const std::pair<float, int> cases[] = { { 1.9f, 1 }, { 3.0f, 1 }, { 2.0f, 2 }, { -1.0f, 2 }, { 0.0f, 0 } };
    for (const auto& [value, selected] : cases)
    {
        mode.parameterChanged("SidechainMode", value);
        mode.refresh();
        for (std::size_t i = 0; i < mode.buttons.size(); ++i)
            EXPECT_EQ(mode.buttons[i]->getToggleState(), static_cast<int>(i) == selected) << value;
    }

    // Marks a clean undo start before the click, as in the on/off test.
    processor->copyState();
    processor->undoManager.clearUndoHistory();
    click(*mode.buttons[2]);
    EXPECT_EQ(plainValue(state, "SidechainMode"), 2.0f);
    mode.refresh();
    EXPECT_TRUE(mode.buttons[2]->getToggleState());
    EXPECT_FALSE(mode.buttons[0]->getToggleState());
    // Clicking the chosen button again changes nothing.
    click(*mode.buttons[2]);
    EXPECT_EQ(plainValue(state, "SidechainMode"), 2.0f);
}

TEST_F(ProductSwitches, RadioLayoutStackedAndSideBySide)
{
    RadioContainer radio { productParameter(*processor, Index::lookAhead), "Look ahead", { "0ms", "2ms", "5ms" } };
    host.place(radio, { 0, 0, 120, 150 });
    // Stacked: full content width, equal heights, the same gap between buttons.
    const auto first = radio.buttons[0]->getBounds();
    const auto second = radio.buttons[1]->getBounds();
    EXPECT_EQ(first.getX(), second.getX());
    EXPECT_EQ(first.getWidth(), 114);
    // The second button starts below the first one's last row, so stacked buttons never overlap.
    EXPECT_GT(second.getY(), first.getBottom() - 1);

    // Setting horizontal alone moves nothing; resized must run to lay the buttons out again.
    radio.horizontal = true;
    radio.resized();
    // Equal widths filling the content width, the stacked layout's gap between them.
    const juce::Rectangle<int> expected[] = { { 2, 35, 37, 108 }, { 41, 35, 37, 108 }, { 79, 35, 37, 108 } };
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(radio.buttons[i]->getBounds(), expected[i]) << i;
}

// Own looks per button (band colours) are owned by the container and replaceable.
TEST_F(ProductSwitches, RadioButtonLooks)
{
    RadioContainer selector { productParameter(*processor, Index::bandSelector), "Band", {} };
    EXPECT_EQ(buttonTexts(selector), std::vector<juce::String>({ "Low", "Mid", "High" }));
    const juce::uint32 colours[] = { 0xffff6759, 0xffffa600, 0xffffcc00 };
    for (std::size_t i = 0; i < 3; ++i)
        selector.addButtonLook(i).accentColour = juce::Colour(colours[i]);
    EXPECT_EQ(&selector.buttons[1]->getLookAndFeel(), selector.buttonLooks[1].get());
    // setInactive reaches the per-button looks as well as the container.
    selector.setInactive(true);
    EXPECT_TRUE(selector.buttonLooks[2]->inactive);
    // After clearing, the buttons fall back to the container's shared look.
    selector.clearButtonLooks();
    EXPECT_EQ(&selector.buttons[1]->getLookAndFeel(), &selector.look);
}

// Switches write every host parameter class through the ranged parameter interface.
TEST(HostClassSwitches, OnOffAndRadioWriteEveryParameterClass)
{
    HostClassParameters records;
    HostClassesProcessor processor;
    MetricsHost host;
    // Each id names a parameter of a different host class; a toggle from 0 must write 1, and a
    // second toggle must write 0.
    const struct
    {
        const char* id;
        float onValue;  // what a toggle from off writes
    } cases[] = { { "Level", 1.0f }, { "Power", 1.0f }, { "Mode", 1.0f }, { "Shape", 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        setPlainValue(processor.state, c.id, 0.0f);
        // A new container is built for each case and placed in the same host, so each one starts
        // from the 0 written just before.
        OnOffContainer onOff { records.get(c.id), c.id, {} };
        host.place(onOff, { 0, 0, 110, 73 });
        onOff.attach(processor.state);
        onOff.refresh();
        click(*onOff.button);
        EXPECT_EQ(processor.plainValue(c.id), c.onValue);
        click(*onOff.button);
        EXPECT_EQ(processor.plainValue(c.id), 0.0f);
    }

    RadioContainer shape { records.get("Shape"), "Shape", {} };
    EXPECT_EQ(buttonTexts(shape), std::vector<juce::String>({ "Sine", "Triangle", "Saw", "Square" }));
    host.place(shape, { 0, 0, 100, 200 });
    shape.attach(processor.state);
    click(*shape.buttons[3]);
    EXPECT_EQ(processor.plainValue("Shape"), 3.0f);

    RadioContainer level { records.get("Level"), "Level", { "-1", "0", "1" } };
    // With normalisedValues the middle of three buttons writes 0.5, that is index 1 over last
    // index 2, instead of the index itself.
    level.normalisedValues = true;
    host.place(level, { 0, 0, 100, 200 });
    level.attach(processor.state);
    click(*level.buttons[1]);
    EXPECT_FLOAT_EQ(processor.plainValue("Level"), 0.5f);
    level.refresh();
    EXPECT_TRUE(level.buttons[1]->getToggleState());
}

// Host automation calls the listeners on its own threads while the editor's tick shows the
// recorded state on the message thread.
TEST(SwitchListenersThreaded, RecordOnAnyThreadShowOnTheTick)
{
    HostClassParameters records;
    MetricsHost host;
    // These containers are never attached; the test drives only their listener and refresh paths.
    OnOffContainer onOff { records.get("Power"), "Power", {} };
    RadioContainer radio { records.get("Mode"), "Mode", {} };
    host.place(onOff, { 0, 0, 110, 73 });
    host.place(radio, { 0, 80, 110, 150 });

    // The automation thread alternates values and ends on Power 1 and Mode 2, the values checked
    // after join.
    std::thread automation(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                onOff.parameterChanged("Power", static_cast<float>(i & 1));
                radio.parameterChanged("Mode", static_cast<float>(i % 3));
            }
            onOff.parameterChanged("Power", 1.0f);
            radio.parameterChanged("Mode", 2.0f);
        });
    // Refreshes run while the thread writes; no state is checked here, only that the two can run
    // together.
    for (int i = 0; i < 2000; ++i)
    {
        onOff.refresh();
        radio.refresh();
    }
    automation.join();
    // After join, one more refresh must show the last values recorded.
    onOff.refresh();
    radio.refresh();
    EXPECT_TRUE(onOff.button->getToggleState());
    EXPECT_TRUE(radio.buttons[2]->getToggleState());
}

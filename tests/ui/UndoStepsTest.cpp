// Every user action is an undo step of its own, also when the actions follow one another
// with no message handled in between (the value tree's own timer never runs here): one undo
// through the header takes back exactly the last action, a redo brings it back, and the
// value tree holds what the parameters hold after each.

#include "tests/ui/ControlFamilyFixture.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/editor/ControlEditorOverlay.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/editor/PluginHeader.h"
#include "ui/framework/containers/ButtonGroupContainers.h"
#include "ui/framework/containers/DropdownListContainer.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/SliderContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// An editor over its processor, ticked by hand (no tick runs here at all).
struct OpenEditor
{
    // Takes ownership of the processor and has it create the editor. The cast requires that editor
    // to be an Editor.
    explicit OpenEditor(std::unique_ptr<PluginProcessor> p)
        : processor(std::move(p)), editor(dynamic_cast<Editor*>(processor->createEditor()))
    {
        // No tick runs on its own. headerClick runs the tick by hand before each header click.
        static_cast<juce::Timer&>(*editor).stopTimer();
        // copyState's result is discarded. The call flushes the parameters' values into the value
        // tree before the history is cleared.
        processor->valueTreeState.copyState();
        // Clears the history, so the first undo a test makes can only reach an action the test
        // performed itself.
        processor->undoManager.clearUndoHistory();
    }

    // The container at index in the editor's list. at() throws std::out_of_range for a bad index,
    // and the reference cast throws std::bad_cast for a wrong type.
    template <typename T>
    T& container(int index)
    {
        return dynamic_cast<T&>(*editor->containers.at(index));
    }

    // Declared first, so it is constructed before the processor and editor and destroyed after
    // both. The editor is declared after the processor, so it is destroyed first.
    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<Editor> editor;
};

// press also delivers the down and up events to every UIContainer above c.
void leftClick(juce::Component& c) { press(c, leftButton()); }

// A header button as the user clicks it: the editor's tick has shown what the history holds.
void headerClick(OpenEditor& e, juce::Button& button)
{
    // The timer was stopped in the constructor, so the header only learns what the history holds
    // from this call.
    static_cast<juce::Timer&>(*e.editor).timerCallback();
    leftClick(button);
}

// A left drag from the centre of c by (dx, dy), delivered to c as JUCE delivers it.
void drag(juce::Component& c, float dx, float dy)
{
    // Two drag events, halfway and then the full distance, end at the same point as the release.
    // Unlike press, only c receives them.
    const auto start = c.getLocalBounds().getCentre().toFloat();
    c.mouseDown(mouseEvent(c, start, leftButton()));
    c.mouseDrag(mouseEvent(c, start + juce::Point<float>(dx * 0.5f, dy * 0.5f), leftButton()));
    c.mouseDrag(mouseEvent(c, start + juce::Point<float>(dx, dy), leftButton()));
    c.mouseUp(mouseEvent(c, start + juce::Point<float>(dx, dy), leftButton()));
}

using Action = std::function<void(OpenEditor&)>;

Action switchClick(int index)
{
    // Fails with bad_cast if the container at index is not an on/off container.
    return [index](OpenEditor& e) { leftClick(*e.container<OnOffContainer>(index).button); };
}

Action knobTurn(int index, float dy)
{
    // A negative dy drags upwards.
    return [index, dy](OpenEditor& e) { drag(*e.container<SliderContainer>(index).slider, 0.0f, dy); };
}

Action typedValue(int index, const char* text)
{
    // text is held as a pointer, so it must outlive the action. The rows below pass string
    // literals.
    return [index, text](OpenEditor& e) {
        auto* parameter = e.processor->kernel->parameterList->parameterAt(static_cast<std::size_t>(index));
        e.editor->openControlEditor({ ControlEditorEntry::create("VALUE", parameter) });
        // The control editor was opened with one entry, so its first row is that parameter's row.
        auto& row = *e.editor->controlEditorOverlay->rows.front();
        row.valueField->setText(text, true);
        row.applyTypedValue();
    };
}

void dice(OpenEditor& e) { headerClick(e, e.editor->header->diceButton); }

// Normalised values in the processor's parameter order. Whole vectors are compared to see whether
// an action changed anything.
std::vector<float> hostValues(PluginProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

// The value tree's value of every parameter, as the parameter's normalised value.
void expectTreeHoldsTheParameters(PluginProcessor& p)
{
    // Each child's "value" property is a plain value, converted to 0..1 before comparing. The
    // check fails if an undo or redo moved the parameter but not the tree, or the other way round.
    for (const auto& child : p.valueTreeState.state)
    {
        const auto id = child.getProperty("id").toString();
        auto* parameter = p.valueTreeState.getParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        const auto treeValue = static_cast<float>(child.getProperty("value"));
        EXPECT_NEAR(parameter->convertTo0to1(treeValue), parameter->getValue(), 1.0e-3f) << id;
    }
}

void expectValues(PluginProcessor& p, const std::vector<float>& expected, const char* when)
{
    const auto values = hostValues(p);
    ASSERT_EQ(values.size(), expected.size());
    // The failure message names the stage and the parameter that differs.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1.0e-5f) << when << ": " << p.getParameters()[static_cast<int>(i)]->getName(64);
}

// A row needs at least two actions, because the test reads before[last - 1].
struct UndoRow
{
    const char* name;
    std::function<std::unique_ptr<PluginProcessor>()> processor;
    std::vector<Action> actions;  // each one user action, no message handled between them
};

// Lets googletest print a row by its name.
void PrintTo(const UndoRow& row, std::ostream* out) { *out << row.name; }

class EachActionOneUndoStep : public ::testing::TestWithParam<UndoRow>
{
};

std::unique_ptr<PluginProcessor> product() { return productProcessor(); }
std::unique_ptr<PluginProcessor> familyProduct() { return std::make_unique<family::FamilyProcessor>(); }
} // namespace

TEST_P(EachActionOneUndoStep, UndoTakesBackTheLastActionAndRedoBringsItBack)
{
    const auto& row = GetParam();
    // A new processor and editor for each row, so no history carries over between rows.
    OpenEditor e(row.processor());
    auto& p = *e.processor;

    std::vector<std::vector<float>> before;
    for (const auto& action : row.actions)
    {
        before.push_back(hostValues(p));
        action(e);
        // An action that changes nothing would leave no undo step to check, so the row is stopped
        // at once.
        ASSERT_NE(hostValues(p), before.back()) << "action " << before.size() << " changes something";
    }
    const auto after = hostValues(p);
    const auto last = before.size() - 1;

    headerClick(e, e.editor->header->undoButton);
    expectValues(p, before[last], "undo");
    expectTreeHoldsTheParameters(p);

    headerClick(e, e.editor->header->redoButton);
    expectValues(p, after, "redo");
    expectTreeHoldsTheParameters(p);

    // After the redo, two undos take back the last action and then the one before it.
    headerClick(e, e.editor->header->undoButton);
    headerClick(e, e.editor->header->undoButton);
    expectValues(p, before[last - 1], "second undo");
    expectTreeHoldsTheParameters(p);
    // One redo brings back only the next-to-last action, leaving the values held before the last
    // one.
    headerClick(e, e.editor->header->redoButton);
    expectValues(p, before[last], "redo after the second undo");
}

// Each instance is named after its row's name.
INSTANTIATE_TEST_SUITE_P(
    ProductAndFamilyEditors, EachActionOneUndoStep,
    ::testing::Values(
        UndoRow { "LowPowerThenMidPower", product,
                  { switchClick(Index::lowBandBase), switchClick(Index::midBandBase) } },
        UndoRow { "RandomiseThenKnob", product, { dice, knobTurn(Index::knee, -60.0f) } },
        UndoRow { "KnobThenRandomise", product, { knobTurn(Index::inputGain, -60.0f), dice } },
        UndoRow { "SwitchThenTypedValue", product,
                  { switchClick(Index::limiterOnOff), typedValue(Index::dryWet, "37") } },
        UndoRow { "TypedValueThenKnob", product, { typedValue(Index::knee, "3"), knobTurn(Index::knee, 60.0f) } },
        UndoRow { "FamilyListChoiceThenBitSwitch", familyProduct,
                  { [](OpenEditor& e) {
                       // A synchronous notification makes the selection take effect within the
                       // call, with no message handled.
                       e.container<DropdownListContainer>(family::filterMode)
                           .comboBox->setSelectedId(3, juce::sendNotificationSync);
                   },
                    [](OpenEditor& e) {
                        auto& bits = e.container<BitFlagsGroupContainer>(family::flags);
                        // The second child of the bit-flag group, clicked like any on/off switch.
                        leftClick(*dynamic_cast<OnOffContainer&>(*bits.children[1]).button);
                    } } },
        UndoRow { "FamilyBitSwitchThenRandomise", familyProduct,
                  { [](OpenEditor& e) {
                       auto& bits = e.container<BitFlagsGroupContainer>(family::flags);
                       leftClick(*dynamic_cast<OnOffContainer&>(*bits.children[1]).button);
                   },
                    dice } }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

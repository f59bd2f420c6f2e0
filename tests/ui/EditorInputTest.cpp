// Which parts of the product editor take the keyboard, which mouse button its buttons
// answer, and where the host window test finds the controls it drives.

#include "tests/host/window/EditorSpots.h"
#include "tests/plugin/PresetTestSupport.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "presets/PresetManager.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/editor/PresetBrowser.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;
namespace spots = vantor::editorspots;

namespace
{
// The product editor at its design size, with the user's preset folder of its own.
struct ProductEditorFixture : ::testing::Test
{
    ProductEditorFixture()
    {
        processor->presetManager->waitForCategoryScan();
        editor.reset(dynamic_cast<MultibandCompressorEditor*>(processor->createEditor()));
        editor->setSize(spots::editorWidth, spots::editorHeight);
        editor->setVisible(true);  // as a host window shows it
        pumpMessages();
        tick();
    }

    void tick() { static_cast<juce::Timer&>(*editor).timerCallback(); }
    PresetBrowser& browser() { return *editor->header->presetBrowser; }
    PluginHeader& header() { return *editor->header; }
    UIContainer& container(int index) { return *editor->containers.at(index); }
    juce::ToggleButton& switchOf(int index) { return *dynamic_cast<OnOffContainer&>(container(index)).button; }
    juce::ToggleButton& optionOf(int index, std::size_t option)
    {
        return *dynamic_cast<RadioContainer&>(container(index)).buttons.at(option);
    }

    std::vector<float> parameterValues() const
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back(p->getValue());
        return values;
    }

    void hideOverlays()
    {
        browser().saveAsDialog->setVisible(false);
        browser().confirmDialog->setVisible(false);
        editor->controlEditorOverlay->setVisible(false);
        editor->header->overlaysManager.presetBrowser->setVisible(false);
        editor->header->overlaysManager.aboutOverlay->setVisible(false);
    }

    TemporaryRoots roots;
    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    std::unique_ptr<MultibandCompressorEditor> editor;
};

} // namespace

// Keys go to text fields, to the preset list (whose arrows step through the presets) and to
// the browser's open question (Return answers it), and to nothing else: a button holding
// the focus unseen would be pressed again by Return.
TEST_F(ProductEditorFixture, OnlyTextFieldsAndThePresetListTakeTheKeyboard)
{
    // Every part shown once, so that the browser's rows and the control editor's rows exist.
    header().togglePresetBrowser();
    browser().saveAsDialog->setVisible(true);
    browser().confirmDialog->setVisible(true);
    press(container(Index::knee), rightButton());
    ASSERT_TRUE(editor->controlEditorOverlay->isVisible());
    ASSERT_GT(browser().presetList->getNumRowsOnScreen(), 0);
    ASSERT_NE(browser().directoryList->getComponentForRowNumber(0), nullptr);

    int buttons = 0, fields = 0;
    juce::StringArray focusableButtons, buttonsFocusedByClicks, otherKeyboardTakers;
    forEachComponent(*editor, [&](juce::Component& c) {
        if (dynamic_cast<juce::Button*>(&c) != nullptr)
        {
            ++buttons;
            if (c.getWantsKeyboardFocus())
                focusableButtons.add(describe(c));
            if (c.getMouseClickGrabsKeyboardFocus())
                buttonsFocusedByClicks.add(describe(c));
        }
        else if (c.getWantsKeyboardFocus())
        {
            if (dynamic_cast<juce::TextEditor*>(&c) != nullptr)
                ++fields;
            else if (&c != browser().presetList.get() && &c != browser().confirmDialog.get())
                otherKeyboardTakers.add(describe(c));
        }
    });
    EXPECT_TRUE(focusableButtons.isEmpty()) << focusableButtons.joinIntoString("\n");
    EXPECT_TRUE(buttonsFocusedByClicks.isEmpty()) << buttonsFocusedByClicks.joinIntoString("\n");
    EXPECT_TRUE(otherKeyboardTakers.isEmpty()) << otherKeyboardTakers.joinIntoString("\n");
    EXPECT_GT(buttons, 60);
    EXPECT_EQ(fields, 4);  // search, save-as name, two control editor rows

    // A click on a directory row, or a dialog that closes, leaves the keys with the preset list
    // (the browser's first focusable part would be the search field, which would take typing);
    // the editor itself hands them to nothing, not even with the browser's fields showing.
    browser().saveAsDialog->setVisible(false);
    browser().confirmDialog->setVisible(false);
    editor->controlEditorOverlay->setVisible(false);
    const auto browserTraverser = browser().createKeyboardFocusTraverser();
    const auto editorTraverser = editor->createKeyboardFocusTraverser();
    ASSERT_TRUE(browserTraverser != nullptr && editorTraverser != nullptr);
    EXPECT_EQ(browserTraverser->getDefaultComponent(&browser()), browser().presetList.get());
    EXPECT_EQ(editorTraverser->getDefaultComponent(editor.get()), nullptr);
}

// A right click on a control opens the control editor and changes nothing else; on a button
// of the header or the browser it does nothing at all. Left clicks still act.
TEST_F(ProductEditorFixture, RightClicksOpenTheControlEditorAndPressNoButton)
{
    // Something to undo and redo, so that those buttons are live.
    for (const float knee : { 9.0f, 12.0f })
    {
        processor->undoManager.beginNewTransaction();
        setPlainValue(processor->valueTreeState, "Knee", knee);
        processor->valueTreeState.copyState();
    }
    processor->undoManager.undo();
    tick();
    ASSERT_TRUE(header().undoButton.isEnabled());
    ASSERT_TRUE(header().redoButton.isEnabled());

    const struct
    {
        const char* name;
        std::function<juce::Component&()> target;
        int controlIndex;  // the parameter the control editor offers; -1: nothing opens
        std::function<void()> setUp;
    } cases[] = {
        { "previous preset", [&]() -> juce::Component& { return header().previousButton; }, -1, {} },
        { "next preset", [&]() -> juce::Component& { return header().nextButton; }, -1, {} },
        { "preset name", [&]() -> juce::Component& { return header().presetNameButton; }, -1, {} },
        { "randomise", [&]() -> juce::Component& { return header().diceButton; }, -1, {} },
        { "undo", [&]() -> juce::Component& { return header().undoButton; }, -1, {} },
        { "redo", [&]() -> juce::Component& { return header().redoButton; }, -1, {} },
        { "app name", [&]() -> juce::Component& { return header().appNameButton; }, -1, {} },
        { "SAVE AS...", [&]() -> juce::Component& { return *browser().saveAsButton; }, -1,
          [&] { header().togglePresetBrowser(); } },
        { "DONE", [&]() -> juce::Component& { return *browser().doneButton; }, -1, [&] { header().togglePresetBrowser(); } },
        { "category", [&]() -> juce::Component& { return *browser().categoriesSelector->buttons.at(0); }, -1,
          [&] { header().togglePresetBrowser(); } },
        { "LOW band state", [&]() -> juce::Component& { return switchOf(Index::lowBandBase); }, Index::lowBandBase, {} },
        { "LOW band mute", [&]() -> juce::Component& { return switchOf(22); }, 22, {} },
        { "LOW band solo", [&]() -> juce::Component& { return switchOf(23); }, 23, {} },
        { "SOFT CLIP", [&]() -> juce::Component& { return switchOf(Index::limiterOnOff); }, Index::limiterOnOff, {} },
        { "below attack", [&]() -> juce::Component& { return switchOf(Index::belowCompressorAttackExpander); },
          Index::belowCompressorAttackExpander, {} },
        { "look-ahead 5ms", [&]() -> juce::Component& { return optionOf(Index::lookAhead, 2); }, Index::lookAhead, {} },
        { "band selector High", [&]() -> juce::Component& { return optionOf(Index::bandSelector, 2); }, Index::bandSelector,
          {} },
        { "side-chain External", [&]() -> juce::Component& { return optionOf(Index::sidechainMode, 2); },
          Index::sidechainMode, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hideOverlays();
        if (c.setUp)
            c.setUp();
        tick();
        const auto values = parameterValues();
        const auto presetName = processor->presetManager->getCurrentPresetName();
        const bool browserShown = browser().isVisible();
        const bool aboutShown = header().overlaysManager.aboutOverlay->isVisible();
        const auto categories = browser().categoriesSelector->selectedCategories;

        press(c.target(), rightButton());
        pumpMessages();
        tick();

        EXPECT_EQ(parameterValues(), values);
        EXPECT_EQ(processor->presetManager->getCurrentPresetName(), presetName);
        EXPECT_EQ(header().overlaysManager.aboutOverlay->isVisible(), aboutShown);
        EXPECT_EQ(browser().categoriesSelector->selectedCategories, categories);
        EXPECT_FALSE(browser().saveAsDialog->isVisible());
        if (c.controlIndex < 0)
        {
            EXPECT_EQ(browser().isVisible(), browserShown);
            EXPECT_FALSE(editor->controlEditorOverlay->isVisible());
        }
        else
        {
            EXPECT_TRUE(editor->controlEditorOverlay->isVisible());
            ASSERT_FALSE(editor->controlEditorOverlay->entries.empty());
            EXPECT_EQ(editor->controlEditorOverlay->entries.front().entry.parameter,
                      productParameter(*processor, c.controlIndex));
        }
    }

    // The same press with the left button is a click.
    hideOverlays();
    const auto before = processor->getParameterValue(Index::limiterOnOff);
    press(switchOf(Index::limiterOnOff), leftButton());
    EXPECT_NE(processor->getParameterValue(Index::limiterOnOff), before);
    press(header().presetNameButton, leftButton());
    EXPECT_TRUE(browser().isVisible());
}

// The window test clicks these points of a real window: each must lie on its control.
TEST_F(ProductEditorFixture, SpotsTheWindowTestDrivesLieOnTheirControls)
{
    const auto expectAt = [this](const spots::Spot& spot, juce::Component& expected) {
        auto* hit = editor->getComponentAt(spot.x, spot.y);
        EXPECT_TRUE(hit == &expected || expected.isParentOf(hit))
            << spot.name << " at " << spot.x << ", " << spot.y << " finds "
            << (hit != nullptr ? describe(*hit) : juce::String("nothing")) << "; the control is at "
            << editor->getLocalArea(&expected, expected.getLocalBounds()).toString();
    };

    // What the window test reads at a spot to know what the editor shows.
    const auto colourAt = [this](const spots::Spot& spot) {
        const auto picture = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        return picture.getPixelAt(spot.x, spot.y).getARGB() & 0xffffffu;
    };

    ASSERT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, spots::editorWidth, spots::editorHeight));
    EXPECT_EQ(colourAt(spots::headerBackground), spots::headerColour);
    EXPECT_EQ(editor->getComponentAt(spots::headerBackground.x, spots::headerBackground.y), &header())
        << "the window test's first click must hit no control";
    EXPECT_NE(colourAt(spots::searchField), spots::searchFieldColour) << "the page shows the browser's colour";
    for (const auto& spot : { spots::controlEditorPanel, spots::questionBackground, spots::saveAsBackground })
        EXPECT_NE(colourAt(spot), spots::panelColour) << spot.name << " shows a panel's colour with none open";
    expectAt(spots::appName, header().appNameButton);
    expectAt(spots::previousPreset, header().previousButton);
    expectAt(spots::presetName, header().presetNameButton);
    expectAt(spots::nextPreset, header().nextButton);
    expectAt(spots::randomise, header().diceButton);
    expectAt(spots::lowBandState, switchOf(Index::lowBandBase));
    expectAt(spots::limiterSwitch, switchOf(Index::limiterOnOff));
    expectAt(spots::kneeKnob, container(Index::knee));
    expectAt(spots::attackFactorKnob, container(Index::attackFactor));

    press(container(Index::knee), rightButton());
    expectAt(spots::controlEditorField, *editor->controlEditorOverlay->rows.front()->valueField);
    auto* beside = editor->getComponentAt(spots::outsideControlEditor.x, spots::outsideControlEditor.y);
    EXPECT_EQ(beside, editor->controlEditorOverlay.get());
    // The window test reads the panel's colour here: no child paints over it.
    const auto& overlay = *editor->controlEditorOverlay;
    EXPECT_TRUE(overlay.panelBounds.contains(
        overlay.getLocalPoint(editor.get(), juce::Point<int>(spots::controlEditorPanel.x, spots::controlEditorPanel.y))));
    EXPECT_EQ(colourAt(spots::controlEditorPanel), spots::panelColour);
    EXPECT_FALSE(editor->controlEditorOverlay->panelBounds.contains(
        editor->controlEditorOverlay->getLocalPoint(editor.get(), juce::Point<int>(spots::outsideControlEditor.x,
                                                                                   spots::outsideControlEditor.y))));
    hideOverlays();

    expectAt(spots::undo, header().undoButton);
    expectAt(spots::redo, header().redoButton);

    header().togglePresetBrowser();
    expectAt(spots::searchField, *browser().searchField);
    EXPECT_EQ(colourAt(spots::searchField), spots::searchFieldColour);
    EXPECT_EQ(colourAt(spots::headerBackground), spots::headerColour);
    for (const auto& spot : { spots::questionBackground, spots::saveAsBackground })
        EXPECT_NE(colourAt(spot), spots::panelColour) << spot.name << " shows a panel's colour with no dialog open";
    expectAt(spots::saveButton, *browser().saveButton);
    expectAt(spots::saveAsButton, *browser().saveAsButton);
    expectAt(spots::deleteButton, *browser().deleteButton);
    expectAt(spots::doneButton, *browser().doneButton);
    // The row spots lie on the shown rows from the top, each in the middle of its row
    // (the list scrolls by whole rows).
    auto& list = *browser().presetList;
    const auto rowAt = [&](const spots::Spot& spot) {
        const auto inList = list.getLocalPoint(editor.get(), juce::Point<int>(spot.x, spot.y));
        return list.getRowContainingPosition(inList.x, inList.y);
    };
    const int topRow = rowAt(spots::presetRow(0));
    EXPECT_EQ(editor->getLocalArea(&list, list.getRowPosition(topRow, true)).getCentreY(), spots::presetRow(0).y);
    EXPECT_EQ(editor->getLocalArea(&list, list.getLocalBounds()).getY(), spots::presetRow(0).y - 20);
    for (int row = 0; row < spots::presetRowCount; ++row)
    {
        SCOPED_TRACE(row);
        expectAt(spots::presetRow(row), list);
        EXPECT_EQ(rowAt(spots::presetRow(row)), topRow + row);
        // The background spot lies on the row, beside its star and name, and shows whether
        // the row is highlighted.
        expectAt(spots::presetRowBackground(row), list);
        EXPECT_EQ(rowAt(spots::presetRowBackground(row)), topRow + row);
        EXPECT_EQ(colourAt(spots::presetRowBackground(row)),
                  list.isRowSelected(topRow + row) ? spots::highlightColour : spots::rowColours[(topRow + row) % 2]);
        if (auto* item = list.getComponentForRowNumber(topRow + row))
        {
            for (auto* child : item->getChildren())
            {
                EXPECT_FALSE(editor->getLocalArea(child, child->getLocalBounds())
                                 .contains(spots::presetRowBackground(row).x, spots::presetRowBackground(row).y))
                    << describe(*child);
            }
        }
    }
    auto& folders = *browser().directoryList;
    expectAt(spots::userDirectory, folders);
    const auto userRow = folders.getLocalPoint(editor.get(), juce::Point<int>(spots::userDirectory.x, spots::userDirectory.y));
    EXPECT_EQ(folders.getRowContainingPosition(userRow.x, userRow.y),
              browser().directoryModel->indexOf(processor->presetManager->userDirectory));

    // A dialog's background spot lies on the dialog itself, on none of its children.
    const auto expectOnBackground = [this](const spots::Spot& spot, juce::Component& dialog) {
        EXPECT_EQ(editor->getComponentAt(spot.x, spot.y), &dialog) << spot.name;
    };
    auto& question = *browser().confirmDialog;
    question.setVisible(true);
    expectAt(spots::questionConfirm, question.confirmButton);
    expectAt(spots::questionCancel, question.cancelButton);
    expectOnBackground(spots::questionBackground, question);
    EXPECT_EQ(colourAt(spots::questionBackground), spots::panelColour);
    EXPECT_NE(colourAt(spots::saveAsBackground), spots::panelColour);
    EXPECT_NE(colourAt(spots::searchField), spots::searchFieldColour) << "the question leaves the search field as it was";
    // Under the confirm button lies a preset row, which a click passing through would choose.
    question.setVisible(false);
    expectAt(spots::questionConfirm, list);

    browser().saveAsDialog->setVisible(true);
    auto& saveAs = *browser().saveAsDialog;
    expectAt(spots::saveAsNameField, saveAs.nameField);
    expectAt(spots::saveAsSave, saveAs.saveButton);
    expectAt(spots::saveAsCancel, saveAs.cancelButton);
    expectOnBackground(spots::saveAsBackground, saveAs);
    EXPECT_EQ(colourAt(spots::saveAsBackground), spots::panelColour);
    EXPECT_NE(colourAt(spots::questionBackground), spots::panelColour);
}

/*
 * Drives the multiband compressor editor against a real processor and preset manager rooted in
 * temporary folders: saving, stepping and filtering in the preset browser, a typed value in the
 * control editor, the dice and its undo, the overlay layouts, and a host thread selecting presets
 * while the editor works. The fixture waits for the category scan, builds the editor with its
 * timer stopped and acts through button clicks followed by a message pump, so the header and list
 * refresh only when a test calls tick. Pictures of each overlay are saved at the smallest and
 * largest editor sizes.
 */
#include "tests/plugin/PresetTestSupport.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "presets/PresetFileReplacement.h"
#include "presets/PresetManager.h"
#include "ui/editor/BrowserDialogs.h"
#include "ui/editor/CategoriesSelector.h"
#include "ui/editor/ControlEditorOverlay.h"
#include "ui/editor/ControlEditorParameter.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/editor/PresetBrowser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// The editor's preset and value requests reaching the real preset manager and parameters.
// The editor's tick runs only when a test runs it: a tick of its own timer inside a message
// pump would refresh the list and the header at a moment that differs from run to run.
struct EditorPresetsFixture : ::testing::Test
{
    EditorPresetsFixture()
    {
        // The scan is finished before any editor is built, so the first browser reads complete
        // categories.
        processor->presetManager->waitForCategoryScan();
        reopen();
    }

    void reopen()
    {
        // The old editor is destroyed before the new one is created, so two editors never exist at
        // once.
        editor.reset();
        editor.reset(dynamic_cast<MultibandCompressorEditor*>(processor->createEditor()));
        // Stopping the timer leaves every refresh to tick(); the pump then delivers what
        // construction posted.
        editor->stopTimer();
        pumpMessages();
    }

    // Calls the editor's timer callback directly through its juce::Timer base, the only refresh
    // while the timer is stopped.
    void tick() { static_cast<juce::Timer&>(*editor).timerCallback(); }
    PresetBrowser& browser() { return *editor->header->presetBrowser; }
    PresetManager& manager() { return *processor->presetManager; }

    void click(juce::Button& b)
    {
        // triggerClick posts the click as a message, so the pump is needed before its effect can
        // be checked.
        b.triggerClick();
        pumpMessages();
    }

    juce::String selectedName()
    {
        // With no selected row the list reports -1, and an empty name is returned instead of
        // indexing the items with it.
        const int row = browser().presetList->getSelectedRow();
        return row < 0 ? juce::String() : browser().presetModel->items[static_cast<std::size_t>(row)]->name;
    }

    // Declared before the processor so its folders exist when the preset manager is built; the
    // editor, declared last, is destroyed first.
    TemporaryRoots roots;
    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    std::unique_ptr<MultibandCompressorEditor> editor;
};
} // namespace

TEST_F(EditorPresetsFixture, BrowserSavesStepsAndKeepsItsFilterAcrossReopening)
{
    click(editor->header->presetNameButton);
    ASSERT_TRUE(browser().isVisible());

    click(*browser().saveAsButton);
    browser().saveAsDialog->nameField.setText("My Bass", true);
    browser().saveAsDialog->nameField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pumpMessages();
    // The file keeps the typed case, while the list and header below show the name upper-cased.
    EXPECT_TRUE(roots.presetsFolder().getChildFile("My Bass.qpzset").existsAsFile());
    EXPECT_EQ(selectedName(), "MY BASS");
    // The header's name button only follows the new preset after a tick.
    tick();
    EXPECT_EQ(editor->header->presetNameButton.getButtonText(), "MY BASS");

    // The arrows load the next listed preset and the browser follows.
    const int row = browser().presetList->getSelectedRow();
    click(editor->header->nextButton);
    // The modulo wraps past the end: with 5 rows and "MY BASS" at row 4, the expected preset is
    // row 0.
    const auto* next = browser().presetModel->items[static_cast<std::size_t>(
        (row + 1) % browser().presetModel->getNumRows())];
    ASSERT_NE(manager().getCurrentPreset(), nullptr);
    EXPECT_EQ(manager().getCurrentPreset()->name, next->name);
    EXPECT_EQ(selectedName(), next->name);

    // A category filter chosen in one editor is shown by the next one.
    click(*browser().categoriesSelector->buttons[1]);  // HARD
    // The filter is stored lower-case in the manager, which is what lets the reopened editor
    // restore it.
    EXPECT_EQ(manager().selectedCategories, (std::vector<juce::String> { "hard" }));
    // The old editor is gone, so the toggle states and list below can only come from the manager.
    reopen();
    EXPECT_TRUE(browser().categoriesSelector->buttons[1]->getToggleState());
    EXPECT_FALSE(browser().categoriesSelector->buttons[0]->getToggleState());
    ASSERT_GT(browser().presetModel->getNumRows(), 0);
    // Every listed preset must carry the chosen category, not just the first one.
    for (auto* item : browser().presetModel->items)
    {
        const auto categories = manager().getCategories(dynamic_cast<Preset*>(item));
        EXPECT_NE(std::find(categories.begin(), categories.end(), "hard"), categories.end()) << item->name;
    }
}

TEST_F(EditorPresetsFixture, TypedValueIsClampedAndOneUndoStep)
{
    auto* gain = processor->valueTreeState.getParameter("InputGain");
    ASSERT_NE(gain, nullptr);
    // A right-click on the input gain opens the control editor overlay with its first row for that
    // parameter.
    press(*editor->containers.at(Index::inputGain), rightButton());
    ASSERT_TRUE(editor->controlEditorOverlay->isVisible());
    auto& row = *editor->controlEditorOverlay->rows[0];
    ASSERT_TRUE(row.isVisible());

    const float before = gain->convertFrom0to1(gain->getValue());
    // A value far below the range must be clamped to the range start rather than rejected.
    row.valueField->setText("-1e9", true);
    click(*row.okButton);
    EXPECT_FALSE(editor->controlEditorOverlay->isVisible());
    EXPECT_FLOAT_EQ(gain->convertFrom0to1(gain->getValue()), gain->getNormalisableRange().start);

    // The value tree takes parameter values on its own timer; copying the state flushes them.
    processor->valueTreeState.copyState();
    // undo() succeeds only if a transaction was recorded; one undo restoring the old value shows
    // the typed change was a single step.
    ASSERT_TRUE(processor->undoManager.undo());
    EXPECT_NEAR(gain->convertFrom0to1(gain->getValue()), before, 1e-4f);
}

// The dice leaves the band shown as it was, and the undo button takes back everything one
// randomise did: nothing follows either of them later.
TEST_F(EditorPresetsFixture, RandomiseKeepsTheBandShownAndOneUndoTakesItBack)
{
    // Three rounds of the processor's timer and the editor's tick let any late follow-up changes
    // land before the state is copied for comparison.
    const auto settle = [this] {
        for (int i = 0; i < 3; ++i)
        {
            processor->timerCallback();
            tick();
        }
        return processor->copyState();
    };
    for (const float band : { 0.0f, 1.0f })
    {
        SCOPED_TRACE(band);
        setPlainValue(processor->valueTreeState, "BandSelector", band);
        const auto before = settle();
        // Cleared so the only undoable step afterwards is the one the dice makes.
        processor->undoManager.clearUndoHistory();

        // Seeds 3 and 4 for bands 0 and 1 make each randomise repeatable.
        processor->kernel->seedRandom(static_cast<std::uint32_t>(band) + 3);
        click(editor->header->diceButton);
        EXPECT_FALSE(settle().isEquivalentTo(before));
        // Randomising must not move the band selector away from the band shown.
        EXPECT_EQ(processor->getParameterValue(Index::bandSelector), band);

        ASSERT_TRUE(editor->header->undoButton.isEnabled());
        click(editor->header->undoButton);
        EXPECT_TRUE(settle().isEquivalentTo(before));
        // No further undo and one redo prove the randomise was recorded as exactly one step.
        EXPECT_FALSE(processor->undoManager.canUndo());
        EXPECT_TRUE(processor->undoManager.canRedo());
    }
}

TEST_F(EditorPresetsFixture, OverlaysAtTheSmallestAndLargestSizes)
{
    for (auto [w, h] : { std::pair { 784, 350 }, std::pair { 1680, 750 } })
    {
        SCOPED_TRACE(w);
        editor->setSize(w, h);
        click(editor->header->presetNameButton);
        ASSERT_TRUE(browser().isVisible());
        // The browser occupies the same area as the control editor overlay at each size.
        EXPECT_EQ(browser().getBounds(), editor->controlEditorOverlay->getBounds());
        const auto size = juce::String(w) + "x" + juce::String(h);
        savePicture(render(*editor), "editor-browser-" + size);
        browser().saveAsDialog->setVisible(true);
        savePicture(render(*editor), "editor-browser-save-as-" + size);
        browser().saveAsDialog->setVisible(false);
        browser().confirmDialog->setMode(ConfirmDialog::deleteMode);
        browser().confirmDialog->setVisible(true);
        savePicture(render(*editor), "editor-browser-confirm-delete-" + size);
        browser().confirmDialog->setVisible(false);

        // The refusal lines at their longest: inside the panel, clear of the question and the
        // buttons, and wide enough for the whole line at the font it is drawn with.
        const auto refusalFits = [](Dialog& dialog, std::initializer_list<juce::Component*> others) {
            const auto& line = dialog.refusal;
            EXPECT_TRUE(line.isVisible());
            // The panel is a float rectangle, so it is rounded and widened by one pixel before the
            // containment check.
            EXPECT_TRUE(dialog.panel.toNearestInt().expanded(1).contains(line.getBounds()));
            for (auto* other : others)
                EXPECT_FALSE(line.getBounds().intersects(other->getBounds())) << other->getName();
            // getLabelFont takes a non-const Label, hence the cast.
            const auto font = line.getLookAndFeel().getLabelFont(const_cast<juce::Label&>(line));
            EXPECT_LE(font.getStringWidthFloat(line.getText()), static_cast<float>(line.getWidth()));
            // The line must not have been shrunk below a 7 pixel font to fit.
            EXPECT_GE(font.getHeight(), 7.0f);
        };
        auto& saveAs = *browser().saveAsDialog;
        saveAs.setVisible(true);
        saveAs.nameField.setText("My Bass", true);
        saveAs.showRefusal("Not saved: the presets folder cannot be created");
        refusalFits(saveAs, { &saveAs.title, &saveAs.nameField, &saveAs.categoriesSelector, &saveAs.saveButton,
                              &saveAs.cancelButton });
        savePicture(render(*editor), "editor-browser-save-as-refused-" + size);
        saveAs.setVisible(false);
        auto& question = *browser().confirmDialog;
        question.setMode(ConfirmDialog::deleteMode);
        question.setVisible(true);
        question.showRefusal("Not deleted: the presets folder cannot be written");
        refusalFits(question, { &question.message, &question.confirmButton, &question.cancelButton });
        savePicture(render(*editor), "editor-browser-confirm-delete-refused-" + size);
        // Every reason a save refused by its file gives, in either dialog.
        question.setMode(ConfirmDialog::overwriteMode);
        using Outcome = PresetFileReplacement::Outcome;
        // Each reason is tried in both dialogs; every pass ends with the confirm dialog visible
        // again for the next one.
        for (const auto outcome : { Outcome::nameTooLong, Outcome::diskFull, Outcome::diskError, Outcome::readOnly,
                                    Outcome::tooLarge, Outcome::linkLoop, Outcome::linkedFolderNotWritable,
                                    Outcome::accessListNotKept, Outcome::attributesNotKept, Outcome::notWritable })
        {
            const auto line = "Not saved: " + PresetFileReplacement::reasonFor(outcome);
            SCOPED_TRACE(line);
            question.showRefusal(line);
            refusalFits(question, { &question.message, &question.confirmButton, &question.cancelButton });
            question.setVisible(false);
            saveAs.setVisible(true);
            saveAs.showRefusal(line);
            refusalFits(saveAs, { &saveAs.title, &saveAs.nameField, &saveAs.categoriesSelector, &saveAs.saveButton,
                                  &saveAs.cancelButton });
            saveAs.setVisible(false);
            question.setVisible(true);
        }
        // The longest of them, as each dialog draws it.
        const auto longest = "Not saved: " + PresetFileReplacement::reasonFor(Outcome::linkLoop);
        // The link-loop reason is drawn in both dialogs as the longest of the listed reasons.
        question.showRefusal(longest);
        savePicture(render(*editor), "editor-browser-confirm-save-refused-link-" + size);
        question.setVisible(false);
        saveAs.setVisible(true);
        saveAs.showRefusal(longest);
        savePicture(render(*editor), "editor-browser-save-as-refused-link-" + size);
        saveAs.setVisible(false);
        question.setVisible(true);
        question.showRefusal("Not saved: the name is too long for the presets folder");
        savePicture(render(*editor), "editor-browser-confirm-save-refused-" + size);
        question.setVisible(false);
        click(editor->header->presetNameButton);

        // A right-click on the low band frequency opens the control editor overlay for the last
        // picture.
        press(*editor->containers.at(Index::lowBandFrequency), rightButton());
        ASSERT_TRUE(editor->controlEditorOverlay->isVisible());
        savePicture(render(*editor), "editor-control-editor-" + juce::String(w) + "x" + juce::String(h));
        editor->controlEditorOverlay->setVisible(false);
    }
}

// A host may restore its state on its own thread, which selects the preset it names while
// the editor steps, saves and reads the current and requested preset on the message thread.
TEST(EditorPresetsThreaded, HostRestoreWhileTheEditorReadsThePreset)
{
    TemporaryRoots roots;
    const Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    auto processor = productProcessor();
    auto& manager = *processor->presetManager;
    manager.waitForCategoryScan();
    std::unique_ptr<MultibandCompressorEditor> editor(dynamic_cast<MultibandCompressorEditor*>(processor->createEditor()));
    auto& header = *editor->header;

    std::atomic<bool> stop { false };
    // The host thread alternates between two preset names until stop is set, racing every
    // message-thread action below.
    std::thread host([&] {
        // What the state restore asks of the preset manager.
        for (int i = 0; !stop.load(); ++i)
            manager.selectPresetByName(i % 2 == 0 ? "INIT" : "BASS BOOST", false);
    });
    // Thirty rounds of stepping, saving under three rotating names so later rounds overwrite
    // earlier files, saving again, ticking and refreshing.
    for (int round = 0; round < 30; ++round)
    {
        header.nextButton.triggerClick();
        pumpMessages();
        editor->savePresetAs("Mine " + juce::String(round % 3), {});
        header.savePreset();
        static_cast<juce::Timer&>(*editor).timerCallback();
        editor->refreshPresetList();
    }
    // The host thread is stopped and joined before the final checks, so no selection can race
    // them.
    stop.store(true);
    host.join();

    // Once the host is done, the header and browser follow what it selected.
    manager.selectPresetByName("BASS BOOST", false);
    // Set by hand so the next tick treats the selection as changed and updates the header.
    manager.presetChanged = true;
    static_cast<juce::Timer&>(*editor).timerCallback();
    editor->refreshPresetList();
    // Any leading asterisks on the header text are trimmed before the name is compared.
    EXPECT_EQ(header.presetNameButton.getButtonText().trimCharactersAtStart("*"), "BASS BOOST");
    EXPECT_EQ(header.presetBrowser->presetModel->items.at(static_cast<std::size_t>(
                  header.presetBrowser->presetList->getSelectedRow()))->name,
              "BASS BOOST");
}

#include "tests/ui/UiTestHarness.h"

#include "tests/ui/DiskCallLog.h"
#include "tests/ui/FileAccess.h"

#include "tests/plugin/PresetTestSupport.h"

#include "engine/processor/SettingsFile.h"
#include "engine/text/Utf8Text.h"
#include "presets/PresetManager.h"
#include "ui/editor/Artwork.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/editor/PluginHeader.h"
#include "ui/editor/PresetBrowser.h"
#include "ui/editor/WebPageLauncher.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace uitest;

namespace
{
const std::vector<juce::String> productCategories { "Light", "Hard", "Mix", "Sidechain", "Distortion", "Creative",
                                                    "Utils" };

// Records the header's requests and hands each on to the product editor, which carries it out.
struct RecordingEditor : PluginHeaderDelegate
{
    RecordingEditor(Editor& e, PresetManager& m) : editor(e), manager(m) {}

    void refreshPresetList() { editor.refreshPresetList(); }

    void directorySelected(PresetDirectory* directory) override { delegate().directorySelected(directory); }
    void presetSelected(Preset* preset) override
    {
        reports.push_back(preset->name);
        const auto* before = manager.getCurrentPreset();
        delegate().presetSelected(preset);
        if (manager.getCurrentPreset() == preset && before != preset)
            loads.push_back(preset->name);
    }
    PresetActionResult savePreset(Preset* preset) override
    {
        saves.push_back(preset->name);
        return delegate().savePreset(preset);
    }
    PresetActionResult savePresetAs(juce::String name, std::vector<juce::String> categories) override
    {
        saves.push_back(name);
        return delegate().savePresetAs(name, std::move(categories));
    }
    PresetActionResult deletePreset(Preset* preset, const PresetFileRemoval::Asked& asked) override
    {
        return delegate().deletePreset(preset, asked);
    }
    void categoriesChanged(std::vector<juce::String> categories) override
    {
        delegate().categoriesChanged(std::move(categories));
    }
    void searchTextChanged(juce::String text) override { delegate().searchTextChanged(std::move(text)); }
    void favouritesChanged() override
    {
        ++favouriteReports;
        delegate().favouritesChanged();
    }
    void randomiseParameters() override { delegate().randomiseParameters(); }
    void undo() override { delegate().undo(); }
    void redo() override { delegate().redo(); }
    void presetBrowserOpened() override { delegate().presetBrowserOpened(); }
    void presetBrowserClosed() override { delegate().presetBrowserClosed(); }
    void rereadUserPresets() override { delegate().rereadUserPresets(); }

    PluginHeaderDelegate& delegate() { return editor; }

    Editor& editor;
    PresetManager& manager;
    std::vector<juce::String> reports, loads, saves;
    int favouriteReports = 0;
};

void click(juce::Button& b)
{
    b.triggerClick();
    pumpMessages();
}

void type(juce::TextEditor& field, const juce::String& text)
{
    field.setText(text, true);
    pumpMessages();
}

void pressKey(juce::Component& c, int key)
{
    c.keyPressed(juce::KeyPress(key));
    pumpMessages();
}

// The product's editor over the real preset manager, on the documents and settings folders
// in force; the header's requests pass a recorder on their way to the editor, and the
// editor's tick runs only when a test runs it.
struct EditorSession
{
    EditorSession()
    {
        productEditor->stopTimer();
        manager.waitForCategoryScan();
        manager.handOverPresetList();
        header.delegate = &editor;
        tick();
        // Selecting the loaded preset reported it once; the tests count from here.
        editor.reports.clear();
    }

    void tick() { static_cast<juce::Timer&>(*productEditor).timerCallback(); }

    Preset* find(const juce::String& name) { return findOfKind(name, -1); }

    // kind -1: any kind.
    Preset* findOfKind(const juce::String& name, int kind)
    {
        for (auto* preset : manager.presets)
            if (preset->name == name && (kind < 0 || preset->kind == kind))
                return preset;
        return nullptr;
    }

    int rowOf(const juce::String& name) { return browser.presetModel->indexOf(find(name)); }

    juce::String selectedName()
    {
        const int row = browser.presetList->getSelectedRow();
        return row < 0 ? juce::String() : browser.presetModel->items[static_cast<std::size_t>(row)]->name;
    }

    void chooseDirectory(const juce::String& name)
    {
        for (int row = 0; row < browser.directoryModel->getNumRows(); ++row)
            if (browser.directoryModel->items[static_cast<std::size_t>(row)]->name == name)
                browser.directoryList->selectRow(row);
    }

    void saveAs(const juce::String& name)
    {
        click(*browser.saveAsButton);
        type(browser.saveAsDialog->nameField, name);
        pressKey(browser.saveAsDialog->nameField, juce::KeyPress::returnKey);
    }

    void confirm(juce::Button& button)
    {
        click(button);
        click(browser.confirmDialog->confirmButton);
    }

    juce::StringArray listed()
    {
        juce::StringArray names;
        for (const auto* item : browser.presetModel->items)
            names.add(item->name);
        return names;
    }

    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    PresetManager& manager = *processor->presetManager;
    std::unique_ptr<MultibandCompressorEditor> productEditor {
        dynamic_cast<MultibandCompressorEditor*>(processor->createEditor())
    };
    PluginHeader& header = *productEditor->header;
    PresetBrowser& browser = *header.presetBrowser;
    RecordingEditor editor { *productEditor, manager };
};

struct WithTemporaryRoots
{
    TemporaryRoots roots;
};

// An editor session on a fresh documents folder and settings folder of its own.
struct EditorWithPresets : WithTemporaryRoots, EditorSession
{
};

struct BrowserFixture : ::testing::Test, EditorWithPresets
{
};
} // namespace

TEST(PresetBrowserLayout, FollowsThePanelAndTheMetrics)
{
    struct Expected
    {
        juce::Rectangle<int> search, directories, presets, categories;
        int rowHeight;
        int buttonX[4];
        juce::Rectangle<int> firstButton;
    };
    const Expected unsetMetrics { { 6, 6, 988, 33 },      { 6, 45, 338, 193 }, { 356, 45, 638, 310 },
                                  { 6, 244, 338, 111 },   35,                  { 6, 256, 506, 756 },
                                  { 6, 362, 246, 32 } };
    const Expected inEditor { { 6, 6, 1106, 37 },     { 6, 50, 378, 218 }, { 398, 50, 714, 350 },
                              { 6, 275, 378, 125 },   40,                  { 6, 286, 566, 846 },
                              { 6, 408, 273, 36 } };

    // Unset metrics: no line unit, so the buttons' gap k is its minimum of 1.
    EditorMetrics unset;
    unset.thickLineUnit = 0.0f;
    MetricsHost bare { unset };
    PresetBrowser alone { productCategories, false };
    bare.place(alone, { 0, 0, 1000, 400 });
    MetricsHost host;
    PresetBrowser overlay { productCategories, false };
    host.place(overlay, { 0, 49, 1120, 451 });

    for (const auto& [browser, expected] : { std::pair<PresetBrowser*, const Expected&> { &alone, unsetMetrics },
                                             std::pair<PresetBrowser*, const Expected&> { &overlay, inEditor } })
    {
        SCOPED_TRACE(browser->getWidth());
        EXPECT_EQ(browser->searchField->getBounds(), expected.search);
        EXPECT_EQ(browser->directoryList->getBounds(), expected.directories);
        EXPECT_EQ(browser->presetList->getBounds(), expected.presets);
        EXPECT_EQ(browser->categoriesSelector->getBounds(), expected.categories);
        EXPECT_EQ(browser->categoriesSelector->rows.size(), 3u);
        EXPECT_EQ(browser->presetList->getRowHeight(), expected.rowHeight);
        EXPECT_EQ(browser->directoryList->getRowHeight(), expected.rowHeight);
        const juce::TextButton* buttons[] = { browser->saveButton.get(), browser->saveAsButton.get(),
                                              browser->deleteButton.get(), browser->doneButton.get() };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->getBounds(), expected.firstButton.withX(expected.buttonX[i])) << i;
        EXPECT_EQ(browser->confirmDialog->getBounds(), browser->getLocalBounds());
        EXPECT_EQ(browser->saveAsDialog->getBounds(), browser->getLocalBounds());
        EXPECT_FALSE(browser->packInfoView->isVisible() && browser->packInfoView->getParentComponent() != nullptr);
    }

    // Without tags the directory list reaches down to the buttons and no selector is shown.
    PresetBrowser untagged { {}, false };
    bare.place(untagged, { 0, 0, 1000, 400 });
    EXPECT_EQ(untagged.directoryList->getBounds(), juce::Rectangle<int>(6, 45, 338, 310));
    EXPECT_EQ(untagged.categoriesSelector->getParentComponent(), nullptr);
}

TEST(CategoriesSelector, FlowingRowsSingleRowAndToggles)
{
    struct Recorder : CategoriesSelectorDelegate
    {
        void categoriesChanged(std::vector<juce::String> c) override { reports.push_back(std::move(c)); }
        std::vector<std::vector<juce::String>> reports;
    } recorder;

    CategoriesSelector selector;
    selector.setCategories(productCategories);
    selector.delegate = &recorder;
    ASSERT_EQ(selector.layoutRows(300.0f), 3);

    const struct
    {
        int row;
        const char* text;
        float x, width;
    } placements[] = {
        { 0, "LIGHT", 2.94f, 70.59f },       { 0, "HARD", 73.53f, 58.82f },      { 0, "MIX", 132.35f, 47.06f },
        { 0, "SIDECHAIN", 179.41f, 117.65f }, { 1, "DISTORTION", 32.35f, 129.41f }, { 1, "CREATIVE", 161.76f, 105.88f },
        { 2, "UTILS", 114.71f, 70.59f },
    };
    std::size_t index[3] = { 0, 0, 0 };
    for (const auto& p : placements)
    {
        const auto& placed = selector.rows.at(static_cast<std::size_t>(p.row)).at(index[p.row]++);
        EXPECT_EQ(placed.button->getButtonText(), p.text);
        EXPECT_NEAR(placed.x, p.x, 0.01f) << p.text;
        EXPECT_NEAR(placed.width, p.width, 0.01f) << p.text;
    }

    click(*selector.buttons[2]);
    click(*selector.buttons[0]);
    click(*selector.buttons[2]);
    const std::vector<std::vector<juce::String>> expected { { "mix" }, { "mix", "light" }, { "light" } };
    EXPECT_EQ(recorder.reports, expected);

    // Silent, exact lower-case match, kept as given.
    selector.setSelectedCategories({ "mix", "MIX", "other" });
    EXPECT_TRUE(selector.buttons[2]->getToggleState());
    EXPECT_FALSE(selector.buttons[0]->getToggleState());
    EXPECT_EQ(selector.selectedCategories, (std::vector<juce::String> { "mix", "MIX", "other" }));
    EXPECT_EQ(recorder.reports.size(), 3u);

    selector.singleRow = true;
    for (const float width : { 300.0f, 523.7f })
    {
        ASSERT_EQ(selector.layoutRows(width), 1);
        float sum = 0.0f;
        for (const auto& p : selector.rows[0])
            sum += p.width;
        EXPECT_NEAR(sum, width, 0.001f);
        EXPECT_NEAR(selector.rows[0].back().x + selector.rows[0].back().width, width, 0.001f);
    }

    CategoriesSelector empty;
    EXPECT_EQ(empty.layoutRows(300.0f), 0);
}

TEST_F(BrowserFixture, ChoosingRowsReportsOnceAndLoadsOnce)
{
    const int bass = rowOf("BASS BOOST");
    ASSERT_GE(bass, 0);
    browser.presetList->selectRow(bass);
    EXPECT_EQ(editor.loads, (std::vector<juce::String> { "BASS BOOST" }));
    EXPECT_EQ(editor.reports.size(), 1u);
    EXPECT_EQ(selectedName(), "BASS BOOST");

    browser.presetList->selectRow(bass);  // already selected
    browser.presetList->deselectAllRows();
    EXPECT_EQ(editor.reports.size(), 1u);

    // The arrow keys of the focused list step through the presets.
    browser.presetList->selectRow(bass);
    pressKey(*browser.presetList, juce::KeyPress::downKey);
    EXPECT_EQ(manager.getCurrentPreset(), browser.presetModel->items[static_cast<std::size_t>(bass + 1)]);
    EXPECT_EQ(editor.loads.size(), 2u);
    EXPECT_EQ(editor.reports.size(), 3u);  // the reselected BASS BOOST was the loaded preset: no load

    // A directory choice clears the selection first, then the header reselects the requested
    // preset by name when the new list shows it.
    const auto requested = manager.getRequestedPreset()->name;
    chooseDirectory("FACTORY");
    EXPECT_EQ(selectedName(), requested);
    chooseDirectory("USER");
    EXPECT_EQ(browser.presetList->getNumSelectedRows(), 0);
    EXPECT_EQ(editor.loads.size(), 2u);
}

TEST_F(BrowserFixture, PreviousAndNextStepThroughTheListedPresets)
{
    std::vector<Preset*> five;
    for (std::size_t i = 10; i < 15; ++i)
        five.push_back(manager.presets[i]);
    Preset* unlisted = find("INIT");
    ASSERT_EQ(std::find(five.begin(), five.end(), unlisted), five.end());

    const struct
    {
        int requestedRow;  // -1: a preset the list does not show
        bool next;
        int expectedRow;
    } cases[] = {
        { 4, true, 0 }, { 1, true, 2 }, { 0, false, 4 }, { 3, false, 2 }, { -1, true, 0 }, { -1, false, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.requestedRow << (c.next ? " next" : " previous"));
        manager.loadPreset(c.requestedRow < 0 ? unlisted : five[static_cast<std::size_t>(c.requestedRow)]);
        header.refreshPresetList(five);
        browser.presetList->deselectAllRows();
        click(c.next ? static_cast<juce::Button&>(header.nextButton) : header.previousButton);
        EXPECT_EQ(browser.presetList->getSelectedRow(), c.expectedRow);
        EXPECT_EQ(manager.getCurrentPreset(), five[static_cast<std::size_t>(c.expectedRow)]);
    }

    // With nothing to step to, the arrow reads the list again and steps through it.
    header.refreshPresetList({});
    click(header.nextButton);
    const auto visible = manager.getVisiblePresets();
    ASSERT_EQ(browser.presetModel->getNumRows(), static_cast<int>(visible.size()));
    const auto after = std::find(visible.begin(), visible.end(), five[4]) + 1;
    ASSERT_NE(after, visible.end());
    EXPECT_EQ(manager.getCurrentPreset(), *after);
}

TEST_F(BrowserFixture, SaveAndDeleteFollowThePresetKindAndAskFirst)
{
    PresetBrowser fresh { productCategories, false };
    EXPECT_FALSE(fresh.saveButton->isEnabled());
    EXPECT_FALSE(fresh.deleteButton->isEnabled());

    editor.savePresetAs("Mine", { "hard" });
    ASSERT_EQ(manager.getCurrentPreset(), find("MINE"));
    EXPECT_TRUE(browser.saveButton->isEnabled());
    EXPECT_TRUE(browser.deleteButton->isEnabled());
    browser.selectPreset(find("INIT"));
    EXPECT_FALSE(browser.saveButton->isEnabled());
    EXPECT_FALSE(browser.deleteButton->isEnabled());
    browser.selectPreset(find("MINE"));

    auto& dialog = *browser.confirmDialog;
    const struct
    {
        juce::TextButton& opener;
        const char* question;
        const char* confirmText;
        juce::uint32 confirmColour;
    } cases[] = {
        { *browser.saveButton, "Are your sure you want to overwrite this preset?", "SAVE", Palette::accent },
        { *browser.deleteButton, "Are you sure you want to delete this preset?", "DELETE", Palette::red },
    };
    const auto before = editor.saves;
    for (const auto& c : cases)
    {
        click(c.opener);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.message.getText(), c.question);
        EXPECT_EQ(dialog.confirmButton.getButtonText(), c.confirmText);
        EXPECT_EQ(dialog.confirmButton.findColour(juce::TextButton::textColourOnId), juce::Colour(c.confirmColour));
        EXPECT_EQ(dialog.cancelButton.findColour(juce::TextButton::textColourOnId), juce::Colour(Palette::grey));
        click(dialog.cancelButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(editor.saves, before);
    EXPECT_TRUE(roots.presetsFolder().getChildFile("Mine.qpzset").existsAsFile());

    // Overwrite: the confirmed SAVE writes the current preset under its own name.
    confirm(*browser.saveButton);
    ASSERT_EQ(editor.saves.size(), before.size() + 1);
    EXPECT_EQ(editor.saves.back(), "MINE");
    EXPECT_FALSE(dialog.isVisible());

    dialog.setMode(7);
    EXPECT_EQ(dialog.confirmButton.getButtonText(), "");
    EXPECT_EQ(dialog.message.getText(), "");
}

TEST_F(BrowserFixture, SaveAsDialogOffersOnlyNamesTheManagerWrites)
{
    auto& dialog = *browser.saveAsDialog;
    auto& field = dialog.nameField;
    click(*browser.saveAsButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(field.getText(), "INIT");  // proposed by the loaded preset

    const struct
    {
        const char* name;
        bool savable;
    } names[] = {
        { "My Bass", true }, { "FADE OUT..", true }, { "", false },   { "   ", false },
        { "a/b", false },    { "..", false },        { ".hidden", false }, { "what?", false },
        { "tab\there", false },
        // Nothing left once what shows nothing is taken from the ends.
        { "\xc2\xa0", false }, { "\xe2\x80\x8b\xe3\x80\x80", false },
        // Inside, characters that hide or reorder text: zero-width space, byte-order mark,
        // right-to-left override, soft hyphen, line separator.
        { "AL\xe2\x80\x8bPHA", false }, { "AL\xef\xbb\xbfPHA", false }, { "ab\xe2\x80\xae" "cd", false },
        { "AL\xc2\xadPHA", false }, { "AL\xe2\x80\xa8PHA", false },
        // Inside, the other characters that draw nothing: a combining grapheme joiner, a
        // Hangul filler, a Khmer inherent vowel, a variation selector after another.
        { "AL\xcd\x8fPHA", false }, { "AL\xe3\x85\xa4PHA", false }, { "AL\xe1\x9e\xb4PHA", false },
        { "AL\xef\xb8\x8f\xef\xb8\x8fPHA", false },
        // The joiners words and emoji are spelled with: a family emoji, a Persian word; the
        // emoji of a red heart (a variation selector after it), Hangul syllables.
        { "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", true },
        { "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85", true },
        { "\xe2\x9d\xa4\xef\xb8\x8f", true }, { "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", true },
        { "NO\xc2\xa0" "BREAK", true },
    };
    for (const auto& n : names)
    {
        const auto typed = juce::String::fromUTF8(n.name);
        type(field, typed);
        EXPECT_EQ(dialog.saveButton.isEnabled(), n.savable) << n.name;
        EXPECT_EQ(SaveAsDialog::isSavableName(typed), PresetManager::isValidPresetName(typed)) << n.name;
        // A refused name says why as it is typed: it may look like a good one.
        EXPECT_EQ(dialog.refusal.isVisible(), !n.savable && typed.isNotEmpty()) << n.name;
        if (!n.savable)
        {
            pressKey(field, juce::KeyPress::returnKey);
            EXPECT_TRUE(dialog.isVisible()) << n.name;
        }
    }
    type(field, juce::String::fromUTF8("AL\xe2\x80\x8bPHA"));
    EXPECT_EQ(dialog.refusal.getText(), "Cannot be saved: the name holds characters that do not show");
    savePicture(onBackground(render(dialog)), "browser-save-as-hidden-character-refused");
    type(field, juce::String::fromUTF8("\xe3\x80\x80"));
    EXPECT_EQ(dialog.refusal.getText(), "Cannot be saved: the name is blank");
    EXPECT_TRUE(editor.saves.empty());

    type(field, "My Bass");
    // A list refresh while the dialog is open leaves the typed name alone.
    manager.presetListChanged = true;
    tick();
    EXPECT_EQ(field.getText(), "My Bass");
    pressKey(field, juce::KeyPress::returnKey);
    EXPECT_EQ(editor.saves, (std::vector<juce::String> { "My Bass" }));
    EXPECT_FALSE(dialog.isVisible());

    // The selected preset proposes its name and categories.
    browser.selectPreset(find("INIT"));
    pumpMessages();
    EXPECT_EQ(field.getText(), "INIT");
    EXPECT_TRUE(dialog.saveButton.isEnabled());
    juce::StringArray on;
    for (const auto& b : dialog.categoriesSelector.buttons)
        if (b->getToggleState())
            on.add(b->getButtonText());
    EXPECT_EQ(on, juce::StringArray({ "LIGHT", "MIX" }));
    // ... and the browser's selector outlines them.
    for (const auto& b : browser.categoriesSelector->buttons)
        EXPECT_EQ(b->findColour(juce::TextButton::textColourOffId),
                  on.contains(b->getButtonText()) ? juce::Colours::white : juce::Colour(0x00000000));
}

TEST_F(BrowserFixture, SaveAsThenDeleteEndToEnd)
{
    saveAs("My Bass");
    EXPECT_TRUE(roots.presetsFolder().getChildFile("My Bass.qpzset").existsAsFile());
    EXPECT_EQ(selectedName(), "MY BASS");
    header.refresh();
    EXPECT_EQ(header.presetNameButton.getButtonText(), "MY BASS");
    EXPECT_TRUE(browser.saveButton->isEnabled());
    EXPECT_TRUE(browser.deleteButton->isEnabled());

    // A new name that a user preset already has asks first, then overwrites that one file.
    saveAs("my bass");
    ASSERT_TRUE(browser.confirmDialog->isVisible());
    click(browser.confirmDialog->confirmButton);
    const auto names = listed();
    EXPECT_EQ(std::count(names.begin(), names.end(), juce::String("MY BASS")), 1);
    EXPECT_EQ(roots.presetsFolder().findChildFiles(juce::File::findFiles, false, "*.qpzset").size(), 1);

    confirm(*browser.deleteButton);
    EXPECT_FALSE(roots.presetsFolder().getChildFile("My Bass.qpzset").exists());
    EXPECT_EQ(browser.presetList->getNumSelectedRows(), 0);
    EXPECT_TRUE(browser.saveButton->isEnabled());
    EXPECT_FALSE(browser.deleteButton->isEnabled());
    EXPECT_FALSE(browser.confirmDialog->isVisible());

    // The deleted preset stays in use: SAVE writes it anew under its own name and with its
    // categories, not under the last save-as name with the browser's filter.
    manager.selectedCategories = { "hard" };
    click(*browser.saveButton);
    EXPECT_FALSE(browser.confirmDialog->isVisible()) << "there is no file to overwrite";
    EXPECT_EQ(roots.presetsFolder().findChildFiles(juce::File::findFiles, false, "*.qpzset"),
              juce::Array<juce::File>({ roots.presetsFolder().getChildFile("My Bass.qpzset") }));
    EXPECT_EQ(manager.getCategories(find("MY BASS")), (std::vector<juce::String> { "light", "mix" }));
}

// A session saved on a factory preset and opened beside a user preset of the same name:
// the editor acts on the factory preset, so neither SAVE nor DELETE (each answered yes when
// asked) touches the user's file. The same holds for an editor that is open on the user's
// preset while the host restores the session, before and after the editor's next tick.
TEST(PresetBrowserSession, ARestoredFactoryPresetLeavesTheUsersPresetOfItsNameAlone)
{
    const struct
    {
        const char* button;
        juce::TextButton* (*of)(PresetBrowser&);
    } buttons[] = {
        { "SAVE", [](PresetBrowser& b) { return b.saveButton.get(); } },
        { "DELETE", [](PresetBrowser& b) { return b.deleteButton.get(); } },
    };
    enum class When { editorOpenedAfterTheRestore, editorOpenDuringTheRestore, editorOpenDuringTheRestoreNoTick };
    for (const auto when : { When::editorOpenedAfterTheRestore, When::editorOpenDuringTheRestore,
                             When::editorOpenDuringTheRestoreNoTick })
    {
        for (const auto& c : buttons)
        {
            SCOPED_TRACE(juce::String(c.button) + " when " + juce::String(static_cast<int>(when)));
            TemporaryRoots roots;
            Editor::ScopedDisplayWidth noDisplay { std::nullopt };
            ASSERT_TRUE(roots.presetsFolder().createDirectory().wasOk());
            const auto userFile = roots.presetsFolder().getChildFile("KICK TIGHTENER.qpzset");
            ASSERT_TRUE(userFile.replaceWithText(presetFileText({ "mix" }, { { "Knee", "7" } })));
            juce::MemoryBlock userBytes;
            ASSERT_TRUE(userFile.loadFileAsData(userBytes));

            juce::MemoryBlock session;
            {
                const auto source = productProcessor();
                auto& manager = *source->presetManager;
                for (auto* preset : manager.presets)
                    if (preset->name == "KICK TIGHTENER" && preset->kind == PresetKind::archive)
                        manager.loadPreset(preset);
                ASSERT_EQ(manager.getCurrentPreset()->kind, PresetKind::archive);
                source->getStateInformation(session);
            }

            const auto processor = productProcessor();
            std::unique_ptr<MultibandCompressorEditor> editor;
            const auto openEditor = [&] {
                editor.reset(dynamic_cast<MultibandCompressorEditor*>(processor->createEditor()));
                editor->stopTimer();
                processor->presetManager->waitForCategoryScan();
                static_cast<juce::Timer&>(*editor).timerCallback();
            };
            if (when != When::editorOpenedAfterTheRestore)
            {
                // The browser is open on the user's preset, whose SAVE and DELETE are live.
                openEditor();
                click(editor->header->presetNameButton);
                for (auto* preset : processor->presetManager->presets)
                {
                    if (preset->name == "KICK TIGHTENER" && preset->kind == PresetKind::user)
                        editor->header->presetBrowser->selectPreset(preset);
                }
                ASSERT_EQ(processor->presetManager->getCurrentPreset()->kind, PresetKind::user);
                ASSERT_TRUE(c.of(*editor->header->presetBrowser)->isEnabled());
            }
            processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
            if (when == When::editorOpenedAfterTheRestore)
            {
                openEditor();
                click(editor->header->presetNameButton);
            }
            else if (when == When::editorOpenDuringTheRestore)
                static_cast<juce::Timer&>(*editor).timerCallback();

            auto& header = *editor->header;
            auto& browser = *header.presetBrowser;
            if (when != When::editorOpenDuringTheRestoreNoTick)
            {
                EXPECT_EQ(header.presetNameButton.getButtonText(), "KICK TIGHTENER");
            }
            ASSERT_TRUE(browser.isVisible());

            click(*c.of(browser));
            if (browser.confirmDialog->isVisible())
                click(browser.confirmDialog->confirmButton);

            juce::MemoryBlock bytesNow;
            ASSERT_TRUE(userFile.loadFileAsData(bytesNow));
            EXPECT_EQ(bytesNow, userBytes);
            EXPECT_EQ(processor->presetManager->getCurrentPresetName(), "KICK TIGHTENER");
            EXPECT_EQ(processor->presetManager->getCurrentPreset()->kind, PresetKind::archive);
        }
    }
}

// After a save the saved user preset is the current one, unmodified, and the row the
// browser selects; a name that is already a user preset's asks before it overwrites.
TEST(PresetBrowserSaves, TheSavedPresetIsCurrentAndOverwritesAskFirst)
{
    const struct
    {
        const char* name;
        const char* userPresetBefore;  // saved before the case starts, or nullptr
        const char* start;             // loaded before the edit (a user preset when one has its name)
        const char* typed;             // save-as under this name; nullptr: SAVE
        bool asked;                    // the overwrite question comes up
        bool answer;                   // the answer to it
        const char* file;              // the preset file the case is about
        bool written;
    } cases[] = {
        { "SAVE over the current user preset", "Mine", "MINE", nullptr, true, true, "Mine", true },
        { "save-as under a new name", nullptr, "INIT", "Fresh", false, false, "Fresh", true },
        { "save-as under a factory preset's name", nullptr, "ACOUSTIC GUITAR", "ACOUSTIC GUITAR", false, false,
          "ACOUSTIC GUITAR", true },
        { "SAVE over the user's copy of a factory preset", "ACOUSTIC GUITAR", "ACOUSTIC GUITAR", nullptr, true, true,
          "ACOUSTIC GUITAR",
          true },
        { "save-as over a user preset, cancelled", "Mine", "INIT", "mine", true, false, "Mine", false },
        { "save-as over a user preset, confirmed", "Mine", "INIT", "mine", true, true, "Mine", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorWithPresets e;
        auto& state = e.processor->valueTreeState;
        if (c.userPresetBefore != nullptr)
        {
            ASSERT_TRUE(e.manager.savePresetAs(c.userPresetBefore, { "hard" }));
        }
        const juce::String start { c.start };
        auto* startPreset = e.findOfKind(start, PresetKind::user);
        if (startPreset == nullptr)
            startPreset = e.findOfKind(start, PresetKind::archive);
        ASSERT_NE(startPreset, nullptr);
        e.editor.presetSelected(startPreset);
        e.editor.refreshPresetList();
        ASSERT_EQ(e.manager.getCurrentPreset(), startPreset);

        // The user's edit, which only a save keeps.
        setPlainValue(state, "InputGain", -7.0f);
        ASSERT_TRUE(e.manager.modified.load());
        const auto file = e.roots.presetsFolder().getChildFile(juce::String(c.file) + ".qpzset");
        const auto before = file.loadFileAsString();

        if (c.typed != nullptr)
            e.saveAs(c.typed);
        else
            click(*e.browser.saveButton);
        EXPECT_EQ(e.browser.confirmDialog->isVisible(), c.asked);
        if (e.browser.confirmDialog->isVisible())
            click(c.answer ? e.browser.confirmDialog->confirmButton : e.browser.confirmDialog->cancelButton);
        EXPECT_FALSE(e.browser.confirmDialog->isVisible());
        e.tick();

        const auto after = file.loadFileAsString();
        EXPECT_EQ(after != before, c.written);
        EXPECT_TRUE(file.existsAsFile());
        auto* current = e.manager.getCurrentPreset();
        ASSERT_NE(current, nullptr);
        // Nothing was loaded over the edit.
        EXPECT_FLOAT_EQ(plainValue(state, "InputGain"), -7.0f);
        if (c.written)
        {
            EXPECT_EQ(current->kind, PresetKind::user);
            EXPECT_EQ(current->filePath, file.getFullPathName());
            EXPECT_EQ(e.manager.getRequestedPreset(), current);
            EXPECT_EQ(e.browser.presetList->getSelectedRow(), e.browser.presetModel->indexOf(current));
            EXPECT_FALSE(e.manager.modified.load());
            EXPECT_EQ(e.header.presetNameButton.getButtonText(), juce::String(c.file).toUpperCase());
        }
        else
        {
            EXPECT_EQ(current, startPreset);
            EXPECT_TRUE(e.manager.modified.load());
            EXPECT_EQ(e.header.presetNameButton.getButtonText(), "*" + start);
        }
    }
}

// A refusal changes nothing but says why: the question stays open with the reason, and the
// list is read again from the folder.
TEST_F(BrowserFixture, RefusedSaveOrDeleteSaysWhy)
{
    // With no save-as name yet, SAVE without a current preset has nothing to save under.
    manager.currentPreset = nullptr;
    header.savePreset();
    EXPECT_TRUE(editor.saves.empty());
    editor.refreshPresetList();

    saveAs("Keep");
    header.refresh();
    ASSERT_EQ(selectedName(), "KEEP");
    const auto name = header.presetNameButton.getButtonText();

    // The file went away behind the manager's back: it refuses the delete, and says so.
    ASSERT_TRUE(roots.presetsFolder().getChildFile("Keep.qpzset").deleteFile());
    confirm(*browser.deleteButton);
    header.refresh();
    EXPECT_TRUE(browser.confirmDialog->isVisible());
    EXPECT_EQ(browser.confirmDialog->refusal.getText(), "Not deleted: its file is already gone");
    EXPECT_FALSE(listed().contains("KEEP"));
    EXPECT_EQ(selectedName(), "");
    EXPECT_TRUE(browser.saveButton->isEnabled()) << "SAVE writes its file anew";
    EXPECT_FALSE(browser.deleteButton->isEnabled());
    // Still in use under its name, marked as held by no preset file.
    EXPECT_EQ(header.presetNameButton.getButtonText(), "*" + name);
    click(browser.confirmDialog->cancelButton);

    // A name the manager refuses, reaching the browser without the dialog's check.
    browser.save("bad/name", {});
    header.refresh();
    EXPECT_EQ(browser.saveAsDialog->refusal.getText(), "Not saved: the name cannot be a file name");
    EXPECT_EQ(header.presetNameButton.getButtonText(), "*" + name);
    EXPECT_EQ(editor.saves.back(), "bad/name");
}

TEST_F(BrowserFixture, FiltersFavouritesAndTheirPersistence)
{
    auto visibleNames = [this] {
        juce::StringArray names;
        for (const auto* p : manager.getVisiblePresets())
            names.add(p->name);
        return names;
    };

    click(*browser.categoriesSelector->buttons[1]);  // HARD
    EXPECT_EQ(manager.selectedCategories, (std::vector<juce::String> { "hard" }));
    EXPECT_EQ(listed(), visibleNames());
    EXPECT_LT(listed().size(), 59);
    click(*browser.categoriesSelector->buttons[1]);

    type(*browser.searchField, "bAsS");
    EXPECT_EQ(listed(), visibleNames());
    ASSERT_FALSE(listed().isEmpty());
    for (const auto& name : listed())
        EXPECT_TRUE(name.containsIgnoreCase("bass")) << name;
    type(*browser.searchField, "");

    // A star click flips the mark, reports once and leaves the selection alone.
    browser.setVisible(true);
    const int row = rowOf("BASS BOOST");
    const int selected = browser.presetList->getSelectedRow();
    ASSERT_NE(selected, row);
    const auto reportsBefore = editor.reports.size();
    browser.presetList->scrollToEnsureRowIsOnscreen(row);
    auto* item = dynamic_cast<BrowserListBoxItem*>(browser.presetList->getComponentForRowNumber(row));
    ASSERT_NE(item, nullptr);
    click(item->button);
    EXPECT_TRUE(find("BASS BOOST")->favourite);
    EXPECT_EQ(editor.favouriteReports, 1);
    EXPECT_EQ(browser.presetList->getSelectedRow(), selected);
    EXPECT_EQ(editor.reports.size(), reportsBefore);

    chooseDirectory("FAVOURITES");
    EXPECT_EQ(listed(), juce::StringArray({ "BASS BOOST" }));

    productEditor.reset();  // editors go before their processor
    processor.reset();
    auto reopened = productProcessor();
    bool starred = false;
    for (const auto* p : reopened->presetManager->presets)
        if (p->name == "BASS BOOST")
            starred = p->favourite;
    EXPECT_TRUE(starred);
}

TEST_F(BrowserFixture, RowsAndIconsAsDrawn)
{
    const juce::String longName = "A PRESET NAME FAR TOO LONG FOR ANY ROW OF THE LIST, WHICH GOES ON AND ON ABOUT "
                                  "THE SOUND IT MAKES AND THE MIX IT WAS MADE FOR AND MORE";
    ASSERT_TRUE(manager.savePresetAs(longName, {}));
    manager.searchText = "A PRESET";
    editor.refreshPresetList();
    manager.searchText = "";
    editor.refreshPresetList();
    browser.setVisible(true);
    const int longRow = rowOf(longName);
    ASSERT_GE(longRow, 0);
    browser.presetList->scrollToEnsureRowIsOnscreen(0);
    browser.presetList->selectRow(2);

    const auto image = render(*browser.presetList);
    savePicture(onBackground(image), "preset-list");
    const int h = browser.presetList->getRowHeight();
    const struct
    {
        int row;
        juce::uint32 colour;
    } rows[] = { { 0, 0xff252525 }, { 1, 0xff2d2d2d }, { 2, Palette::accent }, { 3, 0xff2d2d2d } };
    for (const auto& r : rows)
        EXPECT_EQ(image.getPixelAt(image.getWidth() - 30, r.row * h + 3), juce::Colour(r.colour)) << r.row;

    // The long name is cut with an ellipsis at the row's right edge (see the picture).
    browser.presetList->scrollToEnsureRowIsOnscreen(longRow);
    auto* item = dynamic_cast<BrowserListBoxItem*>(browser.presetList->getComponentForRowNumber(longRow));
    ASSERT_NE(item, nullptr);
    const auto row = render(*item);
    savePicture(onBackground(row), "preset-row-long-name");
    const auto lit = [](juce::Colour c) { return c.getBrightness() > 0.9f; };
    EXPECT_GT(countPixels(row, { 0, 0, row.getWidth() / 2, row.getHeight() }, lit), 0);
    EXPECT_GT(countPixels(row, { row.getWidth() - 20, 0, 20, row.getHeight() }, lit), 0);
}

TEST_F(BrowserFixture, SnapshotsOfTheOpenBrowserAndDialogs)
{
    click(header.presetNameButton);
    ASSERT_TRUE(browser.isVisible());
    EXPECT_GT(browser.presetList->getNumSelectedRows(), 0);
    browser.categoriesSelector->buttons[2]->setToggleState(true, juce::dontSendNotification);
    savePicture(onBackground(render(*productEditor)), "browser-open");

    click(*browser.saveAsButton);
    savePicture(onBackground(render(*productEditor)), "browser-save-as");
    click(browser.saveAsDialog->cancelButton);

    saveAs("My Bass");
    click(*browser.deleteButton);
    const auto confirmImage = render(*productEditor);
    savePicture(onBackground(confirmImage), "browser-confirm-delete");
    // The dialog's panel around the question, over the darkened browser.
    const auto panel = browser.confirmDialog->panel.translated(0.0f, static_cast<float>(browser.getY())).toNearestInt();
    EXPECT_EQ(confirmImage.getPixelAt(panel.getX() + 2, panel.getY() + 2), juce::Colour(0xff003d52));
    click(browser.confirmDialog->cancelButton);

    click(*browser.doneButton);
    EXPECT_FALSE(browser.isVisible());
}

TEST_F(BrowserFixture, PackPanelShowsTheDirectory)
{
    for (const auto* name : { "One", "Two", "Three" })
        ASSERT_TRUE(manager.savePresetAs(name, {}));
    PresetPackInfoView view;
    view.setSize(300, 400);
    view.update(manager.userDirectory);

    EXPECT_EQ(view.nameLabel.getText(), "User Presets");
    EXPECT_EQ(view.descriptionLabel.getText(), "Your own amazing presets!");
    EXPECT_EQ(view.countLabel.getText(), "3 presets");
    EXPECT_TRUE(view.artwork.isVisible());
    EXPECT_FALSE(view.linkButton.isVisible());
    const struct
    {
        juce::Component& c;
        juce::Rectangle<int> bounds;
    } layout[] = {
        { view.artwork, { 18, 18, 84, 84 } },        { view.linkButton, { 86, 86, 15, 15 } },
        { view.nameLabel, { 106, 15, 178, 91 } },    { view.countLabel, { 106, 66, 178, 40 } },
        { view.descriptionLabel, { 15, 106, 270, 230 } },
    };
    for (const auto& l : layout)
        EXPECT_EQ(l.c.getBounds(), l.bounds);
    savePicture(onBackground(render(view), juce::Colours::black), "pack-panel-user");

    PresetDirectory pack { DirectoryKind::pack, "PACK" };
    pack.packInfo.name = "Pack";
    Preset single { "ONLY", &pack, {}, {} };
    pack.packInfo.webUrl = juce::URL("https://www.vantor-audio.com/packs/one");
    view.update(&pack);
    EXPECT_EQ(view.countLabel.getText(), "1 presets");
    EXPECT_FALSE(view.artwork.isVisible());
    ASSERT_TRUE(view.linkButton.isVisible());

    std::vector<juce::String> opened;
    const WebPageLauncher::ScopedOpener scope { [&opened](const juce::String& a) {
        opened.push_back(a);
        return true;
    } };
    click(view.linkButton);
    EXPECT_EQ(opened, (std::vector<juce::String> { "https://www.vantor-audio.com/packs/one" }));

    PresetDirectory empty { DirectoryKind::pack, "EMPTY" };
    view.update(&empty);
    EXPECT_EQ(view.countLabel.getText(), "");
    EXPECT_FALSE(view.linkButton.isVisible());

    // Pack addresses come from outside files: one the launcher refuses opens nothing.
    pack.packInfo.webUrl = juce::URL("javascript:alert(1)");
    view.update(&pack);
    click(view.linkButton);
    EXPECT_EQ(opened.size(), 1u);
}

// A preset's name is shown in capitals in the header and the list, every letter that has
// one; the file keeps the name as typed.
TEST(PresetNames, EveryLetterThatHasACapitalIsShownInIt)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const struct
    {
        juce::String typed, shown;
    } names[] = {
        // café_ü, ωμέγα, бас ÿ, and a ß, which has no capital of one letter
        { utf8("caf\xc3\xa9_\xc3\xbc"), utf8("CAF\xc3\x89_\xc3\x9c") },
        { utf8("\xcf\x89\xce\xbc\xce\xad\xce\xb3\xce\xb1"), utf8("\xce\xa9\xce\x9c\xce\x88\xce\x93\xce\x91") },
        { utf8("\xd0\xb1\xd0\xb0\xd1\x81 \xc3\xbf"), utf8("\xd0\x91\xd0\x90\xd0\xa1 \xc5\xb8") },
        { utf8("stra\xc3\x9f" "e 2"), utf8("STRA\xc3\x9f" "E 2") },
    };
    for (const auto& n : names)
    {
        SCOPED_TRACE(n.typed);
        EditorWithPresets e;
        e.saveAs(n.typed);
        e.tick();
        EXPECT_TRUE(e.roots.presetsFolder().getChildFile(n.typed + ".qpzset").existsAsFile());
        EXPECT_EQ(e.header.presetNameButton.getButtonText(), n.shown);
        const int row = e.browser.presetList->getSelectedRow();
        auto* item = dynamic_cast<BrowserListBoxItem*>(e.browser.presetList->getComponentForRowNumber(row));
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->item, nullptr);
        EXPECT_EQ(item->item->name, n.shown);
        // The name in any case finds the preset.
        EXPECT_TRUE(e.manager.selectPresetByName(n.shown, false));
        EXPECT_EQ(e.manager.getCurrentPreset(), e.browser.presetModel->items[static_cast<std::size_t>(row)]);
        if (&n == &names[0])
        {
            click(e.header.presetNameButton);
            savePicture(onBackground(render(*e.productEditor)), "browser-name-in-capitals");
        }
    }
}

// The process in the "C" locale, as many hosts run, for the test's lifetime.
struct ScopedCLocale
{
    ScopedCLocale() : previous(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    ~ScopedCLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;
    const std::string previous;
};

TEST(PresetSearch, TypedTextFindsNamesInAnyCaseWhateverTheLocale)
{
    const ScopedCLocale cLocale;
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const auto cafe = utf8("CAF\xc3\x89");               // saved as café
    const auto uber = utf8("\xc3\x9c" "BER BASS");        // saved as Über Bass
    const auto strasse = utf8("STRA\xc3\x9f" "E");        // saved as Straße: ß has no capital of one letter
    const auto omega = utf8("\xce\xa9\xce\x9c\xce\x88\xce\x93\xce\x91");  // saved as ωμέγα

    EditorWithPresets e;
    for (const auto* saved : { "caf\xc3\xa9", "\xc3\x9c" "ber Bass", "Stra\xc3\x9f" "e", "\xcf\x89\xce\xbc\xce\xad\xce\xb3\xce\xb1" })
        e.editor.savePresetAs(utf8(saved), {});
    e.chooseDirectory("USER");

    const struct
    {
        juce::String typed;
        juce::StringArray expected;
    } cases[] = {
        { utf8("caf\xc3\xa9"), { cafe } },
        { utf8("CAF\xc3\x89"), { cafe } },
        { utf8("Caf\xc3\xa9"), { cafe } },
        { utf8("\xc3\xa9"), { cafe } },
        { utf8("\xc3\xbc" "ber"), { uber } },
        { utf8("\xc3\x9c" "BER"), { uber } },
        { "bass", { uber } },
        { "BaSs", { uber } },
        { utf8("stra\xc3\x9f" "e"), { strasse } },
        { utf8("\xcf\x89\xce\xbc\xce\xad"), { omega } },
        { "caf", { cafe } },
        { "xyz", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        type(*e.browser.searchField, c.typed);
        EXPECT_EQ(e.listed(), c.expected);
    }
    type(*e.browser.searchField, {});
    EXPECT_EQ(e.listed().size(), 4);
}

//==============================================================================
// Input while a dialog of the browser is open, delivered as JUCE delivers it in a window:
// a press to the component found under the pointer, keys to the component that holds the
// keyboard and then to its parents until one uses them.
namespace
{
// The component JUCE gives the keyboard when `asking` asks for it (a click on it, a dialog
// opening): itself when it takes the keyboard, otherwise the default part its focus
// traverser names, otherwise its parent decides.
juce::Component* keyboardTakerFor(juce::Component& asking)
{
    for (auto* c = &asking; c != nullptr; c = c->getParentComponent())
    {
        if (c->getWantsKeyboardFocus() && c->isEnabled())
            return c;
        if (auto traverser = c->createKeyboardFocusTraverser())
            if (auto* preferred = traverser->getDefaultComponent(c))
                return preferred;
    }
    return nullptr;
}

// A key for the component holding the keyboard; a Tab that nothing uses hands the keyboard
// on to the next part that takes it.
void deliverKey(juce::Component*& holder, int keyCode)
{
    const juce::KeyPress key { keyCode };
    for (auto* c = holder; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed(key))
        {
            pumpMessages();
            return;
        }
    if (key.isKeyCode(juce::KeyPress::tabKey) && holder != nullptr)
        if (auto traverser = holder->createKeyboardFocusTraverser())
            if (auto* next = traverser->getNextComponent(holder))
                holder = keyboardTakerFor(*next);
    pumpMessages();
}

// A press and release of one button at `at` in root: the component found there gets them
// (and the keyboard, when a click takes it there). JUCE's buttons see a press only with the
// real pointer over them, so a left click on a button presses it directly.
juce::Component* clickAt(juce::Component& root, juce::Point<int> at, juce::ModifierKeys mods,
                         juce::Component** keyboardHolder = nullptr)
{
    auto* target = root.getComponentAt(at);
    if (target == nullptr)
        return nullptr;
    if (keyboardHolder != nullptr && target->getMouseClickGrabsKeyboardFocus())
        if (auto* taker = keyboardTakerFor(*target))
            *keyboardHolder = taker;
    if (auto* button = dynamic_cast<juce::Button*>(target); button != nullptr && mods.isLeftButtonDown())
    {
        button->triggerClick();
        pumpMessages();
        return target;
    }
    const juce::Component::SafePointer<juce::Component> alive { target };
    const auto local = target->getLocalPoint(&root, at).toFloat();
    target->mouseDown(mouseEvent(*target, local, mods));
    if (alive != nullptr)
        target->mouseUp(mouseEvent(*target, local, mods));
    pumpMessages();
    return target;
}

juce::ModifierKeys middleButton() { return juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier); }

// The parameter values a preset file holds, by id.
std::map<juce::String, juce::String> storedValues(const juce::XmlElement& plist)
{
    std::map<juce::String, juce::String> values;
    if (auto* dict = plist.getChildByName("dict"))
        for (auto* e = dict->getFirstChildElement(); e != nullptr; e = e->getNextElement())
            if (e->hasTagName("key") && e->getNextElement() != nullptr && !e->getNextElement()->hasTagName("array"))
                values[e->getAllSubText()] = e->getNextElement()->getAllSubText();
    return values;
}

std::map<juce::String, juce::String> storedValues(const juce::File& file)
{
    const auto xml = juce::parseXML(file);
    return xml != nullptr ? storedValues(*xml) : std::map<juce::String, juce::String> {};
}

// Two user presets saved through save-as, AAUSER then ABUSER; ABUSER is in use with an edit
// not saved yet (the LOW band switched off, the input lowered), something to undo and to
// redo, and the browser open.
struct BrowserWithUserPresets : EditorWithPresets
{
    BrowserWithUserPresets()
    {
        productEditor->setVisible(true);  // as a host window shows it
        saveAs("AAUSER");
        saveAs("ABUSER");
        auto& state = processor->valueTreeState;
        for (const auto& [id, value] : { std::pair { "LowBandCompressorState", 0.0f }, std::pair { "InputGain", -7.0f },
                                         std::pair { "Knee", 9.0f } })
        {
            processor->undoManager.beginNewTransaction();
            setPlainValue(state, id, value);
            processor->valueTreeState.copyState();
        }
        processor->undo();
        tick();
        click(header.presetNameButton);
    }

    enum class Opener
    {
        deleteQuestion,
        overwriteQuestion,
        saveAs
    };

    Dialog& open(Opener opener)
    {
        sound = parameterValues();
        userSound.reset(manager.getParser()->writePreset(processor->copyState(), processor->kernel->parameterList, {}));
        aauser = file("AAUSER").loadFileAsString();
        abuser = file("ABUSER").loadFileAsString();
        switch (opener)
        {
            case Opener::deleteQuestion: click(*browser.deleteButton); break;
            case Opener::overwriteQuestion: click(*browser.saveButton); break;
            case Opener::saveAs:
                click(*browser.saveAsButton);
                type(browser.saveAsDialog->nameField, "mine");
                break;
        }
        Dialog& dialog = opener == Opener::saveAs ? static_cast<Dialog&>(*browser.saveAsDialog) : *browser.confirmDialog;
        EXPECT_TRUE(dialog.isVisible());
        keyboard = keyboardTakerFor(dialog);
        return dialog;
    }

    juce::File file(const juce::String& name) { return roots.presetsFolder().getChildFile(name + ".qpzset"); }

    std::vector<float> parameterValues() const
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back(p->getValue());
        return values;
    }

    // The answer acted on ABUSER, the preset in use when the dialog opened, and kept the
    // user's sound; or, unanswered, touched no file.
    void expectAnswered(Opener opener, bool answered)
    {
        EXPECT_EQ(file("AAUSER").loadFileAsString(), aauser) << "the other preset is untouched";
        EXPECT_EQ(parameterValues(), sound) << "the user's sound is still there";
        if (!answered)
        {
            EXPECT_EQ(file("ABUSER").loadFileAsString(), abuser);
            EXPECT_FALSE(file("mine").exists());
            return;
        }
        switch (opener)
        {
            case Opener::deleteQuestion: EXPECT_FALSE(file("ABUSER").exists()); break;
            case Opener::overwriteQuestion: EXPECT_EQ(storedValues(file("ABUSER")), storedValues(*userSound)); break;
            case Opener::saveAs:
                EXPECT_EQ(storedValues(file("mine")), storedValues(*userSound));
                EXPECT_EQ(file("ABUSER").loadFileAsString(), abuser);
                break;
        }
    }

    juce::Point<int> centreOf(juce::Component& c) { return productEditor->getLocalArea(&c, c.getLocalBounds()).getCentre(); }

    std::vector<float> sound;
    std::unique_ptr<juce::XmlElement> userSound;
    juce::String aauser, abuser;
    juce::Component* keyboard = nullptr;
};

using Opener = BrowserWithUserPresets::Opener;

const char* nameOf(Opener opener)
{
    return opener == Opener::deleteQuestion ? "delete question" : opener == Opener::overwriteQuestion ? "overwrite question" : "save-as dialog";
}
} // namespace

// While a dialog is open, no key and no click reaches anything behind or around it: the
// keyboard stays in the dialog after a click on its background or its text, keys that move
// through the list do nothing, the header's buttons take no click; Return answers, and the
// answer acts on the preset the dialog opened on with the user's sound.
TEST(BrowserDialogInput, KeysAndClicksReachOnlyTheOpenDialog)
{
    const struct
    {
        const char* name;
        std::function<void(BrowserWithUserPresets&, Dialog&)> stray;
    } strays[] = {
        { "Up after a click on the background",
          [](BrowserWithUserPresets& b, Dialog& d) {
              clickAt(*b.productEditor, b.centreOf(d).translated(0, -d.getHeight() / 3), leftButton(), &b.keyboard);
              deliverKey(b.keyboard, juce::KeyPress::upKey);
          } },
        { "Down after a click on the text",
          [](BrowserWithUserPresets& b, Dialog& d) {
              auto& text = dynamic_cast<ConfirmDialog*>(&d) != nullptr ? static_cast<juce::Component&>(b.browser.confirmDialog->message)
                                                                        : b.browser.saveAsDialog->title;
              clickAt(*b.productEditor, b.centreOf(text), leftButton(), &b.keyboard);
              deliverKey(b.keyboard, juce::KeyPress::downKey);
          } },
        { "Home, End, Page Up, Page Down",
          [](BrowserWithUserPresets& b, Dialog&) {
              for (const int key : { juce::KeyPress::homeKey, juce::KeyPress::endKey, juce::KeyPress::pageUpKey,
                                     juce::KeyPress::pageDownKey })
                  deliverKey(b.keyboard, key);
          } },
        { "Tab, then Up",
          [](BrowserWithUserPresets& b, Dialog&) {
              deliverKey(b.keyboard, juce::KeyPress::tabKey);
              deliverKey(b.keyboard, juce::KeyPress::upKey);
          } },
        { "header clicks",
          [](BrowserWithUserPresets& b, Dialog&) {
              for (juce::Component* c : std::initializer_list<juce::Component*> {
                       &b.header.previousButton, &b.header.nextButton, &b.header.diceButton, &b.header.undoButton,
                       &b.header.redoButton, &b.header.presetNameButton, &b.header.appNameButton })
              {
                  auto* hit = clickAt(*b.productEditor, b.centreOf(*c), leftButton(), &b.keyboard);
                  EXPECT_FALSE(b.header.isParentOf(hit)) << c->getName();
              }
          } },
    };
    for (const auto opener : { Opener::deleteQuestion, Opener::overwriteQuestion, Opener::saveAs })
        for (const auto& stray : strays)
        {
            SCOPED_TRACE(testing::Message() << nameOf(opener) << ", " << stray.name);
            BrowserWithUserPresets b;
            auto& dialog = b.open(opener);
            ASSERT_NE(b.keyboard, nullptr);
            stray.stray(b, dialog);
            b.tick();
            ASSERT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.isParentOf(b.keyboard) || b.keyboard == &dialog) << "the dialog holds the keyboard";
            EXPECT_EQ(b.parameterValues(), b.sound) << "nothing was loaded behind the dialog";

            deliverKey(b.keyboard, juce::KeyPress::returnKey);
            EXPECT_FALSE(dialog.isVisible()) << "Return answers";
            b.expectAnswered(opener, true);
        }
}

// The click that closes a dialog, and a second click on its spot (a double click, or two
// clicks 400 ms apart), reach nothing under it.
TEST(BrowserDialogInput, TheClickThatClosesADialogEndsThere)
{
    const struct
    {
        Opener opener;
        bool confirm;
        juce::uint32 secondAfterMs;
    } cases[] = {
        { Opener::deleteQuestion, true, 0 },      { Opener::deleteQuestion, true, 400 },
        { Opener::overwriteQuestion, true, 0 },   { Opener::overwriteQuestion, true, 400 },
        { Opener::saveAs, true, 0 },              { Opener::saveAs, true, 400 },
        { Opener::deleteQuestion, false, 0 },     { Opener::saveAs, false, 400 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << nameOf(c.opener) << (c.confirm ? " confirmed" : " cancelled") << ", again "
                                        << c.secondAfterMs << " ms later");
        juce::uint32 clock = 5000;
        BrowserWithUserPresets b;
        b.browser.repeatClickGuard->now = [&clock] { return clock; };
        auto& dialog = b.open(c.opener);
        juce::Button* button = nullptr;
        if (auto* question = dynamic_cast<ConfirmDialog*>(&dialog))
            button = c.confirm ? &question->confirmButton : &question->cancelButton;
        else
            button = c.confirm ? &b.browser.saveAsDialog->saveButton : &b.browser.saveAsDialog->cancelButton;
        const auto spot = b.centreOf(*button);

        ASSERT_EQ(clickAt(*b.productEditor, spot, leftButton()), button);
        ASSERT_FALSE(dialog.isVisible());
        b.tick();
        const auto afterFirst = b.parameterValues();
        const auto* current = b.manager.getCurrentPreset();
        const auto selected = b.selectedName();

        clock += c.secondAfterMs;
        auto* second = clickAt(*b.productEditor, spot, leftButton());
        b.tick();
        EXPECT_FALSE(b.browser.presetList->isParentOf(second) || b.browser.directoryList->isParentOf(second))
            << "the second press found a list row";
        EXPECT_EQ(b.parameterValues(), afterFirst);
        EXPECT_EQ(b.manager.getCurrentPreset(), current);
        EXPECT_EQ(b.selectedName(), selected);
        b.expectAnswered(c.opener, c.confirm);

        // Later, the spot takes clicks again.
        clock += RepeatClickGuard::holdMs;
        EXPECT_NE(b.productEditor->getComponentAt(spot), b.browser.repeatClickGuard.get());
    }
}

// A dialog acts only on the preset in use when it opened: a host restore or a preset load
// meanwhile closes it at the editor's next tick, and an answer given before that tick
// deletes and writes nothing.
TEST(BrowserDialogInput, APresetChangeUnderADialogClosesIt)
{
    const struct
    {
        const char* name;
        bool restore;  // a host restore; otherwise a preset load
        bool answerBeforeTheTick;
    } changes[] = {
        { "host restore", true, false },
        { "host restore, answered before the tick", true, true },
        { "preset load", false, false },
        { "preset load, answered before the tick", false, true },
    };
    for (const auto opener : { Opener::deleteQuestion, Opener::overwriteQuestion, Opener::saveAs })
        for (const auto& change : changes)
        {
            SCOPED_TRACE(testing::Message() << nameOf(opener) << ", " << change.name);
            BrowserWithUserPresets b;
            juce::MemoryBlock hostState;
            b.processor->getStateInformation(hostState);
            auto& dialog = b.open(opener);
            if (change.restore)
                b.processor->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
            else
                b.manager.loadPreset(b.find("AAUSER"));
            b.sound = b.parameterValues();
            if (!change.answerBeforeTheTick)
            {
                b.tick();
                EXPECT_FALSE(dialog.isVisible());
            }
            if (dialog.isVisible())
                deliverKey(b.keyboard, juce::KeyPress::returnKey);
            b.tick();
            EXPECT_FALSE(dialog.isVisible());
            b.expectAnswered(opener, false);
        }
}

// Rows of every list act on the left button only: a right or middle click on a preset, a
// directory or a pack selects and loads nothing.
TEST(BrowserDialogInput, RowsActOnTheLeftButtonOnly)
{
    BrowserWithUserPresets b;
    // Right of the row's icon.
    const auto rowCentre = [&b](juce::ListBox& list, int row) {
        auto* component = list.getComponentForRowNumber(row);
        if (component == nullptr)
        {
            ADD_FAILURE() << "row " << row << " is not on screen";
            return juce::Point<int> { -1, -1 };
        }
        return b.centreOf(*component).translated(component->getWidth() / 4, 0);
    };
    const struct
    {
        const char* name;
        juce::ListBox& list;
        std::function<int()> row;
    } rows[] = {
        { "preset AAUSER", *b.browser.presetList, [&b] { return b.rowOf("AAUSER"); } },
        { "directory USER", *b.browser.directoryList,
          [&b] { return b.browser.directoryModel->indexOf(b.manager.userDirectory); } },
        { "pack FACTORY", *b.browser.directoryList,
          [&b] {
              for (int i = 0; i < b.browser.directoryModel->getNumRows(); ++i)
                  if (b.browser.directoryModel->items[static_cast<std::size_t>(i)]->name == "FACTORY")
                      return i;
              return -1;
          } },
    };
    for (const auto& r : rows)
        for (const auto& [button, mods] : { std::pair { "right", rightButton() }, std::pair { "middle", middleButton() } })
        {
            SCOPED_TRACE(testing::Message() << r.name << ", " << button << " button");
            const int row = r.row();
            ASSERT_GE(row, 0);
            const auto values = b.parameterValues();
            const auto* current = b.manager.getCurrentPreset();
            const auto* directory = b.manager.selectedDirectory;
            const auto selectedPreset = b.selectedName();
            const auto selectedDirectoryRow = b.browser.directoryList->getSelectedRow();

            clickAt(*b.productEditor, rowCentre(r.list, row), mods);
            b.tick();
            EXPECT_EQ(b.parameterValues(), values);
            EXPECT_EQ(b.manager.getCurrentPreset(), current);
            EXPECT_EQ(b.manager.selectedDirectory, directory);
            EXPECT_EQ(b.selectedName(), selectedPreset);
            EXPECT_EQ(b.browser.directoryList->getSelectedRow(), selectedDirectoryRow);
        }

    // The left button selects and loads.
    clickAt(*b.productEditor, rowCentre(*b.browser.presetList, b.rowOf("AAUSER")), leftButton());
    EXPECT_EQ(b.manager.getCurrentPreset(), b.find("AAUSER"));
    clickAt(*b.productEditor,
            rowCentre(*b.browser.directoryList, b.browser.directoryModel->indexOf(b.manager.userDirectory)), leftButton());
    EXPECT_EQ(b.manager.selectedDirectory, b.manager.userDirectory);
}

//==============================================================================
// A presets folder that other programs and other instances of the plug-in change while the
// browser is open. The user presets ALPHA, BETA and GAMMA; the browser open on USER; rows
// clicked with the mouse, the header's arrows and the dialogs' buttons clicked.
namespace
{
struct SharedFolder : EditorWithPresets
{
    SharedFolder()
    {
        productEditor->setVisible(true);
        for (const auto* name : { "Alpha", "Beta", "Gamma" })
        {
            setPlainValue(processor->valueTreeState, "InputGain", -static_cast<float>(std::strlen(name)));
            EXPECT_TRUE(manager.savePresetAs(name, { "hard" }));
        }
        click(header.presetNameButton);
        chooseDirectory("USER");
        tick();
    }

    juce::File file(const juce::String& name) { return roots.presetsFolder().getChildFile(name + ".qpzset"); }

    // What another program does: the file goes, or turns into bytes that are no preset.
    void removeFile(const juce::String& name) { ASSERT_TRUE(file(name).deleteFile()); }
    void garbleFile(const juce::String& name)
    {
        juce::Random random { 33 };
        juce::MemoryBlock bytes { 600 };
        random.fillBitsRandomly(bytes.getData(), bytes.getSize());
        ASSERT_TRUE(file(name).replaceWithData(bytes.getData(), bytes.getSize()));
    }

    // A second instance of the plug-in on the same folder.
    MultibandCompressorProcessor& otherInstance()
    {
        if (other == nullptr)
            other = productProcessor();
        return *other;
    }
    void otherInstanceDeletes(const juce::String& name)
    {
        auto& m = *otherInstance().presetManager;
        for (auto* p : m.presets)
            if (p->name == name && p->kind == PresetKind::user)
            {
                ASSERT_TRUE(m.deletePreset(p));
                return;
            }
        ADD_FAILURE() << "the other instance does not list " << name;
    }

    void clickRow(const juce::String& name)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name << " is not listed";
        browser.presetList->scrollToEnsureRowIsOnscreen(row);
        auto* component = browser.presetList->getComponentForRowNumber(row);
        ASSERT_NE(component, nullptr);
        const auto spot = productEditor->getLocalArea(component, component->getLocalBounds()).getCentre();
        clickAt(*productEditor, spot.translated(component->getWidth() / 4, 0), leftButton());
    }

    // The preset loaded from its row, then an edit not saved yet (InputGain -11 dB).
    void loadAndEdit(const juce::String& name)
    {
        clickRow(name);
        setPlainValue(processor->valueTreeState, "InputGain", -11.0f);
        tick();
    }

    juce::String current()
    {
        auto* p = manager.getCurrentPreset();
        return p != nullptr ? p->name : juce::String();
    }

    juce::StringArray filesOnDisk()
    {
        juce::StringArray names;
        for (const auto& f : roots.presetsFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.add(f.getFileName());
        names.sort(false);
        return names;
    }

    std::unique_ptr<MultibandCompressorProcessor> other;
};

// The line a dialog shows beside its question saying why nothing happened, or nothing.
juce::String refusalLine(Dialog& dialog)
{
    for (auto* child : dialog.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isVisible()
                                                             && label->getText().startsWith("Not "))
            return label->getText();
    return {};
}
} // namespace

// A load that the file refuses leaves the preset in use as it was and its row selected, so
// that DELETE and SAVE act on the preset the list shows; the arrows step over presets that
// cannot be loaded and stop once round the list when none can.
TEST(SharedPresetFolder, ARefusedLoadLeavesTheSelectionOnThePresetInUse)
{
    enum class Step { clickGamma, next, previous };
    const struct
    {
        const char* name;
        const char* start;
        std::function<void(SharedFolder&)> behindTheBack;
        Step step;
        const char* expected;  // in use and selected afterwards
    } cases[] = {
        { "GAMMA's file removed, its row clicked", "BETA", [](SharedFolder& s) { s.removeFile("Gamma"); },
          Step::clickGamma, "BETA" },
        { "GAMMA's file overwritten with random bytes, its row clicked", "BETA",
          [](SharedFolder& s) { s.garbleFile("Gamma"); }, Step::clickGamma, "BETA" },
        { "another instance deleted GAMMA, its row clicked", "BETA",
          [](SharedFolder& s) { s.otherInstanceDeletes("GAMMA"); }, Step::clickGamma, "BETA" },
        { "next from ALPHA, BETA's file removed", "ALPHA", [](SharedFolder& s) { s.removeFile("Beta"); }, Step::next,
          "GAMMA" },
        { "previous from ALPHA, GAMMA garbled", "ALPHA", [](SharedFolder& s) { s.garbleFile("Gamma"); },
          Step::previous, "BETA" },
        { "next from ALPHA, BETA and GAMMA removed", "ALPHA",
          [](SharedFolder& s) {
              s.removeFile("Beta");
              s.removeFile("Gamma");
          },
          Step::next, "ALPHA" },
        { "previous from ALPHA, every file removed", "ALPHA",
          [](SharedFolder& s) {
              for (const auto* n : { "Alpha", "Beta", "Gamma" })
                  s.removeFile(n);
          },
          // The refused load reads the folder again: ALPHA's file is gone too, so no row is left.
          Step::previous, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.clickRow(c.start);
        ASSERT_EQ(s.current(), c.start);
        ASSERT_EQ(s.listed(), juce::StringArray({ "ALPHA", "BETA", "GAMMA" }));
        c.behindTheBack(s);
        const auto files = s.filesOnDisk();

        switch (c.step)
        {
            case Step::clickGamma: s.clickRow("GAMMA"); break;
            case Step::next: click(s.header.nextButton); break;
            case Step::previous: click(s.header.previousButton); break;
        }
        EXPECT_EQ(s.current(), c.expected);
        EXPECT_EQ(s.selectedName(), c.expected);
        EXPECT_EQ(s.filesOnDisk(), files);

        // DELETE acts on the preset the list shows selected.
        s.tick();
        if (s.manager.getCurrentPreset() == nullptr || ! juce::File(s.manager.getCurrentPreset()->filePath).existsAsFile())
            continue;
        const auto shown = s.selectedName();
        const auto shownFile = juce::File(s.manager.getCurrentPreset()->filePath);
        s.confirm(*s.browser.deleteButton);
        EXPECT_FALSE(shownFile.exists()) << shown;
        EXPECT_EQ(s.filesOnDisk().size(), files.size() - 1);
    }
}

// The list follows the folder: it is read again when the browser opens and after a load,
// save or delete that was refused, and keeps the preset in use, its row, the favourites and
// the category filter.
TEST(SharedPresetFolder, TheListIsReadAgainWhenTheBrowserOpensAndAfterARefusal)
{
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> trigger;
    } cases[] = {
        { "the browser closed and opened",
          [](SharedFolder& s) {
              click(s.header.presetNameButton);
              click(s.header.presetNameButton);
          } },
        { "a refused load (GAMMA's file gone), then the tick",
          [](SharedFolder& s) {
              s.clickRow("GAMMA");
              s.tick();
          } },
        { "a refused save (a folder in the way of its file)",
          [](SharedFolder& s) {
              ASSERT_TRUE(s.file("Blocked").createDirectory());
              s.saveAs("Blocked");
              click(s.browser.saveAsDialog->cancelButton);
          } },
        { "a refused delete (ALPHA's file already gone)",
          [](SharedFolder& s) {
              s.clickRow("ALPHA");
              s.removeFile("Alpha");
              s.confirm(*s.browser.deleteButton);
              click(s.browser.confirmDialog->cancelButton);
              s.clickRow("BETA");
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.clickRow("BETA");
        auto* star = dynamic_cast<BrowserListBoxItem*>(s.browser.presetList->getComponentForRowNumber(s.rowOf("BETA")));
        ASSERT_NE(star, nullptr);
        click(star->button);
        click(*s.browser.categoriesSelector->buttons[1]);  // HARD
        ASSERT_EQ(s.listed(), juce::StringArray({ "ALPHA", "BETA", "GAMMA" }));

        // Another instance saves a preset, another program removes one.
        setPlainValue(s.otherInstance().valueTreeState, "InputGain", -3.0f);
        ASSERT_TRUE(s.otherInstance().presetManager->savePresetAs("From B", { "hard" }));
        s.removeFile("Gamma");

        c.trigger(s);
        EXPECT_TRUE(s.listed().contains("FROM B"));
        EXPECT_FALSE(s.listed().contains("GAMMA"));
        EXPECT_EQ(s.current(), "BETA");
        EXPECT_EQ(s.selectedName(), "BETA");
        ASSERT_NE(s.find("BETA"), nullptr);
        EXPECT_TRUE(s.find("BETA")->favourite);
        EXPECT_EQ(s.manager.getCategories(s.find("BETA")), (std::vector<juce::String> { "hard" }));
        EXPECT_EQ(s.manager.selectedCategories, (std::vector<juce::String> { "hard" }));

        // The new preset loads from its row.
        s.clickRow("FROM B");
        EXPECT_EQ(s.current(), "FROM B");
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -3.0f);
    }
}

// One name is one file, whatever the case of its letters: a save-as under the name of a file
// in the folder asks first, as for a listed preset, and overwrites that file. Blanks typed
// before or after a name are no part of it.
TEST(SharedPresetFolder, ANameInAnyCaseOnDiskIsAskedAboutAndOverwritten)
{
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> behindTheBack;
        const char* typed;
        bool asked;
        bool answer;
        const char* file;  // the file that holds the sound afterwards, or nullptr for none
    } cases[] = {
        { "\"shared\" written by another program, confirmed",
          [](SharedFolder& s) { s.file("shared").replaceWithText(presetFileText({}, { { "InputGain", "-1" } })); },
          "SHARED", true, true, "shared" },
        { "\"shared\" written by another program, cancelled",
          [](SharedFolder& s) { s.file("shared").replaceWithText(presetFileText({}, { { "InputGain", "-1" } })); },
          "SHARED", true, false, nullptr },
        { "\"Shared\" saved by another instance, confirmed",
          [](SharedFolder& s) { ASSERT_TRUE(s.otherInstance().presetManager->savePresetAs("Shared", {})); },
          "shared", true, true, "Shared" },
        { "a listed preset in another case", [](SharedFolder&) {}, "gamma", true, true, "Gamma" },
        { "a new name", [](SharedFolder&) {}, "Fresh", false, false, "Fresh" },
        { "a listed preset's name with a blank after it", [](SharedFolder&) {}, "ALPHA ", true, true, "Alpha" },
        { "a listed preset's name with a blank before it", [](SharedFolder&) {}, " alpha", true, true, "Alpha" },
        { "a new name between blanks", [](SharedFolder&) {}, "  Fresh  ", false, false, "Fresh" },
        // What shows nothing at either end is no part of the name, whatever kind of space it is.
        { "a listed preset's name with a no-break space after it", [](SharedFolder&) {}, "ALPHA\xc2\xa0", true, true, "Alpha" },
        { "a listed preset's name after a zero-width space", [](SharedFolder&) {}, "\xe2\x80\x8b" "alpha", true, true, "Alpha" },
        { "a listed preset's name after a byte-order mark", [](SharedFolder&) {}, "\xef\xbb\xbf" "alpha", true, true, "Alpha" },
        { "a listed preset's name between ideographic and em spaces", [](SharedFolder&) {},
          "\xe3\x80\x80" "alpha" "\xe2\x80\x83", true, true, "Alpha" },
        { "a listed preset's name before a right-to-left mark", [](SharedFolder&) {}, "Alpha\xe2\x80\x8f", true, true, "Alpha" },
        { "a new name between no-break spaces", [](SharedFolder&) {}, "\xc2\xa0" "Fresh" "\xc2\xa0", false, false, "Fresh" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        c.behindTheBack(s);
        const auto before = s.filesOnDisk();
        setPlainValue(s.processor->valueTreeState, "InputGain", -11.0f);

        s.saveAs(juce::String::fromUTF8(c.typed));
        EXPECT_EQ(s.browser.confirmDialog->isVisible(), c.asked);
        if (s.browser.confirmDialog->isVisible())
            click(c.answer ? s.browser.confirmDialog->confirmButton : s.browser.confirmDialog->cancelButton);
        EXPECT_FALSE(s.browser.confirmDialog->isVisible());
        s.tick();

        auto expectedFiles = before;
        if (c.file != nullptr)
            expectedFiles.addIfNotAlreadyThere(juce::String(c.file) + ".qpzset");
        expectedFiles.sort(false);
        EXPECT_EQ(s.filesOnDisk(), expectedFiles) << "no second file of the same name";
        if (c.file == nullptr)
            continue;
        EXPECT_FLOAT_EQ(storedValues(s.file(c.file))["InputGain"].getFloatValue(), -11.0f);
        ASSERT_NE(s.manager.getCurrentPreset(), nullptr);
        EXPECT_EQ(s.manager.getCurrentPreset()->filePath, s.file(c.file).getFullPathName());
        EXPECT_EQ(s.selectedName(), juce::String(c.file).toUpperCase());
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), juce::String(c.file).toUpperCase());
    }
}

// A save or delete that did not happen says so in one line and leaves its dialog open; no
// file changes, and the preset in use stays.
TEST(SharedPresetFolder, ARefusedSaveOrDeleteSaysWhyAndKeepsItsDialog)
{
    // The presets folder replaced by a plain file, its presets moved aside.
    const auto fileInPlaceOfFolder = [](SharedFolder& s) {
        ASSERT_TRUE(s.roots.presetsFolder().moveFileTo(s.roots.root.getChildFile("moved")));
        ASSERT_TRUE(s.roots.presetsFolder().replaceWithText("not a folder"));
    };
    const auto fileInPlaceOfProductFolder = [](SharedFolder& s) {
        ASSERT_TRUE(s.roots.productFolder().moveFileTo(s.roots.root.getChildFile("moved")));
        ASSERT_TRUE(s.roots.productFolder().replaceWithText("not a folder"));
    };
    enum class Ask { saveAs, saveAsOverListed, save, remove };
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> behindTheBack;
        Ask ask;
        const char* line;
        const char* inUse;  // the preset in use afterwards: none once its folder or file is gone
    } cases[] = {
        { "save-as, a file in place of the presets folder", fileInPlaceOfFolder, Ask::saveAs,
          "Not saved: the presets folder cannot be created", "" },
        { "save-as, the presets folder's path under a plain file", fileInPlaceOfProductFolder, Ask::saveAs,
          "Not saved: the presets folder cannot be created", "" },
        { "save-as, a folder in the way of the file",
          [](SharedFolder& s) { ASSERT_TRUE(s.file("New").createDirectory()); }, Ask::saveAs,
          "Not saved: a folder of that name is in the way", "BETA" },
        { "save-as over a listed preset, confirmed", fileInPlaceOfFolder, Ask::saveAsOverListed,
          "Not saved: the presets folder cannot be created", "" },
        { "SAVE, confirmed", fileInPlaceOfFolder, Ask::save, "Not saved: the presets folder cannot be created", "" },
        { "DELETE, the file already removed by another program", [](SharedFolder& s) { s.removeFile("Beta"); },
          Ask::remove, "Not deleted: its file is already gone", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.loadAndEdit("BETA");
        const auto shownName = s.header.presetNameButton.getButtonText();
        c.behindTheBack(s);
        const auto everything = s.roots.allFiles();

        Dialog* dialog = nullptr;
        switch (c.ask)
        {
            case Ask::saveAs: s.saveAs("New"); dialog = s.browser.saveAsDialog.get(); break;
            case Ask::saveAsOverListed:
                // The folder went after the list was read: the question comes, then the refusal.
                s.saveAs("alpha");
                ASSERT_TRUE(s.browser.confirmDialog->isVisible());
                click(s.browser.confirmDialog->confirmButton);
                dialog = s.browser.confirmDialog.get();
                break;
            case Ask::save:
                s.confirm(*s.browser.saveButton);
                dialog = s.browser.confirmDialog.get();
                break;
            case Ask::remove:
                s.confirm(*s.browser.deleteButton);
                dialog = s.browser.confirmDialog.get();
                break;
        }
        s.tick();
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(refusalLine(*dialog), c.line);
        EXPECT_EQ(s.roots.allFiles(), everything) << "nothing was written or removed";
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -11.0f);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), shownName);
        EXPECT_EQ(s.current(), c.inUse);
        EXPECT_EQ(s.selectedName(), c.inUse);
        if (c.ask == Ask::remove)
        {
            EXPECT_FALSE(s.browser.confirmDialog->confirmButton.isEnabled()) << "nothing is left to delete";
            EXPECT_FALSE(s.listed().contains("BETA")) << "the list was read again";
        }
        if (c.ask == Ask::saveAs)
        {
            EXPECT_EQ(s.browser.saveAsDialog->nameField.getText(), "New") << "what was typed stays";
        }

        // Cancel closes it; opened again, it asks afresh.
        click(dynamic_cast<ConfirmDialog*>(dialog) != nullptr ? s.browser.confirmDialog->cancelButton
                                                              : s.browser.saveAsDialog->cancelButton);
        EXPECT_FALSE(dialog->isVisible());
        click(*s.browser.saveAsButton);
        EXPECT_EQ(refusalLine(*s.browser.saveAsDialog), "");
        click(s.browser.saveAsDialog->cancelButton);
    }
}

namespace
{
// Pictures of the editor as it stands at its smallest and largest sizes ("name-784x350"), then
// at the size it had ("name"), which it keeps.
void savePictures(juce::Component& editor, const juce::String& name)
{
    const auto size = editor.getBounds();
    for (const auto& [w, h] : { std::pair { 784, 350 }, std::pair { 1680, 750 } })
    {
        editor.setSize(w, h);
        savePicture(onBackground(render(editor)), name + "-" + juce::String(w) + "x" + juce::String(h));
    }
    editor.setBounds(size);
    savePicture(onBackground(render(editor)), name);
}

// How many entries of the presets folder carry name, in any case (files and folders).
int filesHolding(SharedFolder& s, const juce::String& name)
{
    int n = 0;
    for (const auto& f : s.roots.presetsFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        n += f.getFileNameWithoutExtension().toUpperCase() == name ? 1 : 0;
    return n;
}

// What the host's next save records of the preset in use.
juce::String recordedPreset(PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    return xml->getStringAttribute("PresetName") + " " + xml->getStringAttribute("PresetKind") + " modified "
         + xml->getStringAttribute("HasPresetBeenModified");
}

juce::String proposedSaveAsName(SharedFolder& s)
{
    click(*s.browser.saveAsButton);
    const auto name = s.browser.saveAsDialog->nameField.getText();
    click(s.browser.saveAsDialog->cancelButton);
    return name;
}
} // namespace

// SAVE's question stays open after a refusal; once what was in the way is gone, confirming
// it again saves the preset it asked about (writing its file anew) and never another one,
// whatever was saved under a new name before.
TEST(SharedPresetFolder, ARetriedSaveWritesThePresetItAskedAboutAndNoOther)
{
    const auto folderInPlaceOfItsFile = [](SharedFolder& s) {
        s.removeFile("BRAVO");
        ASSERT_TRUE(s.file("BRAVO").createDirectory());
    };
    const auto removeThatFolder = [](SharedFolder& s) { ASSERT_TRUE(s.file("BRAVO").deleteRecursively()); };
    const auto fileInPlaceOfPresetsFolder = [](SharedFolder& s) {
        ASSERT_TRUE(s.roots.presetsFolder().moveFileTo(s.roots.root.getChildFile("moved")));
        ASSERT_TRUE(s.roots.presetsFolder().replaceWithText("not a folder"));
    };
    const auto presetsFolderBack = [](SharedFolder& s) {
        ASSERT_TRUE(s.roots.presetsFolder().deleteFile());
        ASSERT_TRUE(s.roots.root.getChildFile("moved").moveFileTo(s.roots.presetsFolder()));
    };
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> block, unblock;
        const char* refusal;
        bool savedAsBefore;  // ECHO was saved under a new name before BRAVO was loaded
    } cases[] = {
        { "a folder in its file's place, after a save-as", folderInPlaceOfItsFile, removeThatFolder,
          "Not saved: a folder of that name is in the way", true },
        { "a folder in its file's place, no save-as before", folderInPlaceOfItsFile, removeThatFolder,
          "Not saved: a folder of that name is in the way", false },
        { "a file in place of the presets folder, after a save-as", fileInPlaceOfPresetsFolder, presetsFolderBack,
          "Not saved: the presets folder cannot be created", true },
        { "a file in place of the presets folder, no save-as before", fileInPlaceOfPresetsFolder, presetsFolderBack,
          "Not saved: the presets folder cannot be created", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        // BRAVO was saved in another session: this one never saved under its name.
        ASSERT_TRUE(s.manager.savePresetAs("BRAVO", { "hard" }));
        click(s.header.presetNameButton);
        click(s.header.presetNameButton);
        if (c.savedAsBefore)
            s.saveAs("Echo");
        s.loadAndEdit("BRAVO");
        ASSERT_EQ(s.current(), "BRAVO");
        const auto echoBefore = s.file("Echo").loadFileAsString();

        c.block(s);
        s.confirm(*s.browser.saveButton);
        s.tick();
        ASSERT_TRUE(s.browser.confirmDialog->isVisible());
        EXPECT_EQ(refusalLine(*s.browser.confirmDialog), c.refusal);

        c.unblock(s);
        click(s.browser.confirmDialog->confirmButton);
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        EXPECT_TRUE(s.file("BRAVO").existsAsFile());
        EXPECT_EQ(filesHolding(s, "BRAVO"), 1);
        EXPECT_FLOAT_EQ(storedValues(s.file("BRAVO"))["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(s.file("Echo").loadFileAsString(), echoBefore) << "ECHO is left alone";
        EXPECT_EQ(s.current(), "BRAVO");
        EXPECT_EQ(s.selectedName(), "BRAVO");
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), "BRAVO");
        EXPECT_EQ(recordedPreset(*s.processor), "BRAVO user modified 0");
    }
}

// The preset in use keeps its name when its file goes, the user deletes it or a restored
// session names one this machine lacks: the header shows it marked modified (after the
// user's own DELETE it keeps the name as it was shown), the host's next save records it
// modified, and SAVE AS proposes it, until another preset is loaded. A session saved then
// opens on it marked modified, never on another preset nor as an unmodified one.
TEST(PresetInUseWithoutItsFile, HeaderHostStateAndSaveAsAgreeOnItsName)
{
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> behindTheBack;
        const char* header;
        const char* recorded;
        bool listed;  // the preset in use has a row afterwards
    } cases[] = {
        { "another instance deletes it, the browser is opened again",
          [](SharedFolder& s) {
              s.otherInstanceDeletes("BETA");
              click(s.header.presetNameButton);
              click(s.header.presetNameButton);
          },
          "*BETA", "BETA user modified 1", false },
        { "another program removes its file, a refused load reads the folder again",
          [](SharedFolder& s) {
              s.removeFile("Beta");
              s.removeFile("Gamma");
              s.clickRow("GAMMA");
          },
          "*BETA", "BETA user modified 1", false },
        { "the host restores a session on it after another instance deleted it",
          [](SharedFolder& s) {
              juce::MemoryBlock session;
              s.processor->getStateInformation(session);
              s.clickRow("ALPHA");
              s.otherInstanceDeletes("BETA");
              click(s.header.presetNameButton);
              click(s.header.presetNameButton);
              s.processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
          },
          "*BETA", "BETA user modified 1", false },
        { "its file comes back from another instance",
          [](SharedFolder& s) {
              s.otherInstanceDeletes("BETA");
              click(s.header.presetNameButton);
              click(s.header.presetNameButton);
              s.tick();
              ASSERT_TRUE(s.otherInstance().presetManager->savePresetAs("Beta", { "hard" }));
              click(s.header.presetNameButton);
              click(s.header.presetNameButton);
          },
          "*BETA", "BETA user modified 1", true },
        { "the user's own DELETE", [](SharedFolder& s) { s.confirm(*s.browser.deleteButton); }, "BETA",
          "BETA user modified 1", false },
        { "the user's own DELETE after an edit",
          [](SharedFolder& s) {
              setPlainValue(s.processor->valueTreeState, "InputGain", -11.0f);
              s.tick();
              s.confirm(*s.browser.deleteButton);
          },
          "*BETA", "BETA user modified 1", false },
        { "the user's own DELETE, then another instance saves BETA anew",
          [](SharedFolder& s) {
              s.confirm(*s.browser.deleteButton);
              s.tick();
              setPlainValue(s.otherInstance().valueTreeState, "InputGain", -3.0f);
              ASSERT_TRUE(s.otherInstance().presetManager->savePresetAs("Beta", { "hard" }));
              click(s.header.presetNameButton);
              click(s.header.presetNameButton);
          },
          "*BETA", "BETA user modified 1", true },
        { "the host restores a session saved after the user's own DELETE",
          [](SharedFolder& s) {
              s.confirm(*s.browser.deleteButton);
              juce::MemoryBlock session;
              s.processor->getStateInformation(session);
              s.clickRow("ALPHA");
              s.processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
          },
          "*BETA", "BETA user modified 1", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.clickRow("BETA");
        s.tick();
        ASSERT_EQ(s.header.presetNameButton.getButtonText(), "BETA");

        c.behindTheBack(s);
        s.tick();
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.header);
        EXPECT_EQ(recordedPreset(*s.processor), c.recorded);
        if (&c == &cases[0])
        {
            for (const auto& [w, h] : { std::pair { 784, 350 }, std::pair { 1680, 750 }, std::pair { 1120, 500 } })
            {
                s.productEditor->setSize(w, h);
                const auto size = juce::String(w) + "x" + juce::String(h);
                savePicture(onBackground(render(*s.productEditor)), "browser-preset-in-use-without-file-" + size);
                click(*s.browser.saveAsButton);
                savePicture(onBackground(render(*s.productEditor)), "browser-save-as-preset-without-file-" + size);
                click(s.browser.saveAsDialog->cancelButton);
            }
        }
        if (juce::String(c.name).startsWith("the host restores a session saved after"))
            savePictures(*s.productEditor, "browser-restored-after-own-delete");
        EXPECT_EQ(proposedSaveAsName(s), "BETA");
        EXPECT_EQ(s.current(), c.listed ? "BETA" : "");
        EXPECT_EQ(s.selectedName(), c.listed ? "BETA" : "");
        EXPECT_FALSE(s.browser.deleteButton->isEnabled() && ! c.listed) << "nothing to delete without a file";
        EXPECT_TRUE(s.browser.saveButton->isEnabled()) << "SAVE writes its file anew";

        // A session saved now and opened in a new instance still names it, marked modified.
        juce::MemoryBlock session;
        s.processor->getStateInformation(session);
        const auto reopened = productProcessor();
        reopened->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
        EXPECT_EQ(recordedPreset(*reopened), c.recorded);
        {
            std::unique_ptr<MultibandCompressorEditor> reopenedEditor {
                dynamic_cast<MultibandCompressorEditor*>(reopened->createEditor())
            };
            reopenedEditor->stopTimer();
            static_cast<juce::Timer&>(*reopenedEditor).timerCallback();
            EXPECT_EQ(reopenedEditor->header->presetNameButton.getButtonText(), "*BETA");
            EXPECT_EQ(reopenedEditor->header->presetBrowser->saveAsDialog->nameField.getText(), "BETA");
        }

        // Loading another preset ends it.
        s.clickRow("ALPHA");
        s.tick();
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), "ALPHA");
        EXPECT_EQ(recordedPreset(*s.processor), "ALPHA user modified 0");
    }
}

// A save writes over the one file that holds the name in the folder at that moment, in any
// case of its letters, never a second file beside it; the list then shows the saved file,
// and DELETE removes it.
TEST(SharedPresetFolder, ASaveReplacesTheOneFileThatHoldsTheNameNow)
{
    enum class Ask { save, saveAs };
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> behindTheBack;
        Ask ask;
        const char* preset;
        const char* holder;  // the file name that holds the preset afterwards
    } cases[] = {
        { "another program renames BETA's file to bETA, then SAVE",
          [](SharedFolder& s) { ASSERT_TRUE(s.file("Beta").moveFileTo(s.file("bETA"))); }, Ask::save, "BETA",
          "bETA" },
        { "another instance deletes BETA and saves beta, then SAVE",
          [](SharedFolder& s) {
              s.otherInstanceDeletes("BETA");
              ASSERT_TRUE(s.otherInstance().presetManager->savePresetAs("beta", {}));
          },
          Ask::save, "BETA", "beta" },
        { "another instance deletes GAMMA and saves gamma, then SAVE AS GAMMA",
          [](SharedFolder& s) {
              s.otherInstanceDeletes("GAMMA");
              setPlainValue(s.otherInstance().valueTreeState, "InputGain", -3.0f);
              ASSERT_TRUE(s.otherInstance().presetManager->savePresetAs("gamma", {}));
          },
          Ask::saveAs, "GAMMA", "gamma" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.loadAndEdit("BETA");
        c.behindTheBack(s);

        if (c.ask == Ask::save)
            s.confirm(*s.browser.saveButton);
        else
        {
            s.saveAs(c.preset);
            ASSERT_TRUE(s.browser.confirmDialog->isVisible()) << "a file of that name is asked about";
            click(s.browser.confirmDialog->confirmButton);
        }
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible());

        EXPECT_EQ(filesHolding(s, c.preset), 1) << s.filesOnDisk().joinIntoString(", ");
        EXPECT_TRUE(s.file(c.holder).existsAsFile());
        EXPECT_FLOAT_EQ(storedValues(s.file(c.holder))["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(s.current(), c.preset);
        EXPECT_EQ(s.selectedName(), c.preset);
        ASSERT_NE(s.manager.getCurrentPreset(), nullptr);
        EXPECT_EQ(s.manager.getCurrentPreset()->filePath, s.file(c.holder).getFullPathName());

        s.confirm(*s.browser.deleteButton);
        s.tick();
        EXPECT_EQ(filesHolding(s, c.preset), 0) << s.filesOnDisk().joinIntoString(", ");
        EXPECT_FALSE(s.listed().contains(c.preset));
    }
}

namespace
{
// The presets folder made read-only, as a read-only mount leaves it, until makeWritable.
// Permission bits stop no one running as root: there the test also takes on an unprivileged
// user's rights (its effective user) meanwhile.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const juce::File& f) : folder(f)
    {
        EXPECT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
        if (::geteuid() == 0)
        {
            EXPECT_EQ(::seteuid(unprivilegedUser), 0);
            asRoot = true;
        }
    }
    ~ReadOnlyFolder() { makeWritable(); }

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    void makeWritable()
    {
        if (std::exchange(asRoot, false))
        {
            EXPECT_EQ(::seteuid(0), 0);
        }
        ::chmod(folder.getFullPathName().toRawUTF8(), 0755);
    }

private:
    static constexpr uid_t unprivilegedUser = 65534;
    const juce::File folder;
    bool asRoot = false;
};

void reopenBrowser(SharedFolder& s)
{
    click(s.header.presetNameButton);
    click(s.header.presetNameButton);
    s.tick();
}
} // namespace

// A DELETE refused because the presets folder cannot be written now is answered again from
// the same question, by a click or Return, once it can: the retry deletes the preset it
// asked about and nothing else.
TEST(SharedPresetFolder, ARefusedDeleteIsRetriedFromItsQuestion)
{
    const struct
    {
        const char* name;
        int refusals;  // answers while the folder is read-only
        bool retryWithReturn;
    } cases[] = {
        { "retried with a click", 1, false },
        { "retried with Return", 1, true },
        { "refused twice, then retried with a click", 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.clickRow("BETA");
        const auto alphaBefore = s.file("Alpha").loadFileAsString();
        {
            ReadOnlyFolder readOnly { s.roots.presetsFolder() };
            click(*s.browser.deleteButton);
            for (int i = 0; i < c.refusals; ++i)
            {
                click(s.browser.confirmDialog->confirmButton);
                s.tick();
                ASSERT_TRUE(s.browser.confirmDialog->isVisible());
                EXPECT_EQ(refusalLine(*s.browser.confirmDialog), "Not deleted: the presets folder cannot be written");
                EXPECT_TRUE(s.browser.confirmDialog->confirmButton.isEnabled()) << "the cause may pass";
            }
            EXPECT_TRUE(s.file("Beta").existsAsFile());
        }
        if (&c == &cases[0])
            savePictures(*s.productEditor, "browser-delete-refused-folder-read-only");

        if (c.retryWithReturn)
            pressKey(*s.browser.confirmDialog, juce::KeyPress::returnKey);
        else
            click(s.browser.confirmDialog->confirmButton);
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        EXPECT_EQ(s.filesOnDisk(), juce::StringArray({ "Alpha.qpzset", "Gamma.qpzset" }));
        EXPECT_EQ(s.file("Alpha").loadFileAsString(), alphaBefore);
        EXPECT_EQ(s.listed(), juce::StringArray({ "ALPHA", "GAMMA" }));
    }
}

// Files other programs wrote, whose names are one name once read as Unicode text (an
// accent composed or spelled as a letter and a combining mark, spaces of other kinds at an
// end): one preset, listed once, found by search as typed, stepped to once by the arrows,
// and a name typed for it asks before replacing that very file. The files keep their bytes.
TEST(SharedPresetFolder, NamesSpelledOtherwiseAreOnePreset)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const auto decomposed = utf8("CAFE\xcc\x81");  // E and a combining acute accent
    const auto composed = utf8("Caf\xc3\xa9");
    const auto shown = utf8("CAF\xc3\x89");
    juce::StringArray userPresets { "ALPHA", "BETA" };
    userPresets.add(shown);
    userPresets.add("GAMMA");
    const struct
    {
        const char* name;
        juce::StringArray written;  // by another program, in this order
        const char* typed;
        juce::String replaced;  // the file SAVE AS writes to after the question
    } cases[] = {
        { "a decomposed name, typed composed", { decomposed }, "caf\xc3\xa9", decomposed },
        { "a composed name, typed decomposed", { composed }, "cafe\xcc\x81", composed },
        { "both spellings: the first in file-name order is the preset", { composed, decomposed }, "CAF\xc3\x89", decomposed },
        { "a no-break space after the name on disk", { utf8("Caf\xc3\xa9\xc2\xa0") }, "caf\xc3\xa9", utf8("Caf\xc3\xa9\xc2\xa0") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        for (const auto& name : c.written)
            ASSERT_TRUE(s.file(name).replaceWithText(presetFileText({}, { { "InputGain", "-1" } })));
        s.editor.rereadUserPresets();
        s.tick();
        const auto before = s.filesOnDisk();
        EXPECT_EQ(s.listed(), userPresets);

        // The arrows step through it once.
        s.clickRow("BETA");
        click(s.header.nextButton);
        EXPECT_EQ(s.current(), shown);
        click(s.header.nextButton);
        EXPECT_EQ(s.current(), "GAMMA");

        // Search finds it in either spelling, and only by what it is spelled with.
        for (const auto* typed : { "caf\xc3\xa9", "CAFE\xcc\x81", "\xc3\xa9" })
        {
            type(*s.browser.searchField, utf8(typed));
            EXPECT_EQ(s.listed(), juce::StringArray({ shown })) << typed;
        }
        type(*s.browser.searchField, "cafe");
        EXPECT_TRUE(s.listed().isEmpty());
        type(*s.browser.searchField, {});

        // Typed in another spelling, the name is that preset's: asked, then that file replaced.
        setPlainValue(s.processor->valueTreeState, "InputGain", -11.0f);
        s.saveAs(utf8(c.typed));
        ASSERT_TRUE(s.browser.confirmDialog->isVisible());
        click(s.browser.confirmDialog->confirmButton);
        s.tick();
        EXPECT_EQ(s.filesOnDisk(), before) << "no second file of the same name";
        EXPECT_FLOAT_EQ(storedValues(s.file(c.replaced))["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(s.listed(), userPresets);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), shown);

        // SAVE of the preset writes the same file again.
        setPlainValue(s.processor->valueTreeState, "InputGain", -7.0f);
        s.tick();
        s.confirm(*s.browser.saveButton);
        s.tick();
        EXPECT_EQ(s.filesOnDisk(), before);
        EXPECT_FLOAT_EQ(storedValues(s.file(c.replaced))["InputGain"].getFloatValue(), -7.0f);
        if (c.written.size() == 2)
            savePicture(onBackground(render(*s.productEditor)), "browser-one-name-in-two-spellings");
    }
}

// Files another program named like a preset but for characters that draw nothing (Unicode's
// default-ignorables: a combining grapheme joiner, variation selectors, a Mongolian selector,
// a Khmer inherent vowel, a Hangul filler; at the end or inside), and names typed with one:
// one preset, listed once under its name, and SAVE AS asks and then writes that one file.
TEST(SharedPresetFolder, NamesThatDifferByCharactersThatDrawNothingAreOnePreset)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const struct
    {
        const char* name;
        const char* written;   // by another program beside Alpha.qpzset, or nothing
        const char* typed;     // in SAVE AS
        const char* replaced;  // the file written after the question
    } cases[] = {
        { "a combining grapheme joiner at the end", "Alpha\xcd\x8f", "alpha", "Alpha" },
        { "a variation selector at the end", "Alpha\xef\xb8\x8f", "alpha", "Alpha" },
        { "a variation selector after a space at the end", "Alpha \xef\xb8\x8e", "alpha", "Alpha \xef\xb8\x8e" },
        { "an ideographic variation selector at the end", "Alpha\xf3\xa0\x84\x80", "alpha", "Alpha" },
        { "a Mongolian selector at the end", "Alpha\xe1\xa0\x8b", "alpha", "Alpha" },
        { "a Khmer inherent vowel at the end", "Alpha\xe1\x9e\xb4", "alpha", "Alpha" },
        { "a combining grapheme joiner inside", "Al\xcd\x8fpha", "alpha", "Alpha" },
        { "a Hangul filler inside", "Al\xe3\x85\xa4pha", "alpha", "Alpha" },
        { "typed with a variation selector", nullptr, "ALPHA\xef\xb8\x8f", "Alpha" },
        { "typed with a combining grapheme joiner at the end", nullptr, "alpha\xcd\x8f", "Alpha" },
        { "typed with a Mongolian selector", nullptr, "alpha\xe1\xa0\x8d", "Alpha" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        if (c.written != nullptr)
        {
            ASSERT_TRUE(s.file(utf8(c.written)).replaceWithText(presetFileText({}, { { "InputGain", "-1" } })));
        }
        s.editor.rereadUserPresets();
        s.tick();
        const auto before = s.filesOnDisk();
        EXPECT_EQ(s.listed(), juce::StringArray({ "ALPHA", "BETA", "GAMMA" }));

        s.clickRow("BETA");
        setPlainValue(s.processor->valueTreeState, "InputGain", -11.0f);
        s.saveAs(utf8(c.typed));
        ASSERT_TRUE(s.browser.confirmDialog->isVisible()) << "a preset of that name is asked about";
        click(s.browser.confirmDialog->confirmButton);
        s.tick();
        EXPECT_EQ(s.filesOnDisk(), before) << "no second file";
        EXPECT_FLOAT_EQ(storedValues(s.file(utf8(c.replaced)))["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(s.listed(), juce::StringArray({ "ALPHA", "BETA", "GAMMA" }));
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), "ALPHA");
    }
}

// A file another program named with a character that hides text inside (a zero-width space)
// is the user's: listed, and SAVE writes it again; a new name with one is refused.
TEST(SharedPresetFolder, AFileWithAHiddenCharacterIsListedAndSavedButNotCopied)
{
    const auto hidden = juce::String::fromUTF8("Del\xe2\x80\x8bta");
    SharedFolder s;
    ASSERT_TRUE(s.file(hidden).replaceWithText(presetFileText({}, { { "InputGain", "-1" } })));
    s.editor.rereadUserPresets();
    s.tick();
    const auto before = s.filesOnDisk();
    ASSERT_TRUE(s.listed().contains(hidden.toUpperCase()));

    s.loadAndEdit(hidden.toUpperCase());
    s.confirm(*s.browser.saveButton);
    s.tick();
    EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
    EXPECT_EQ(s.filesOnDisk(), before);
    EXPECT_FLOAT_EQ(storedValues(s.file(hidden))["InputGain"].getFloatValue(), -11.0f);

    EXPECT_FALSE(s.manager.savePresetAs(juce::String::fromUTF8("New\xe2\x80\x8bName"), {}));
    EXPECT_EQ(s.manager.refusalReason(), "the name holds characters that do not show");
    EXPECT_EQ(s.filesOnDisk(), before);
}

// The header's arrows read the presets folder again when the list gives them nothing to step
// to, as opening the browser does, and then step: they never stop for good.
TEST(SharedPresetFolder, TheArrowsReadTheFolderAgainWhenThereIsNothingToStepTo)
{
    const auto folderRemovedThenAnArrow = [](SharedFolder& s) {
        ASSERT_TRUE(s.roots.presetsFolder().moveFileTo(s.roots.root.getChildFile("moved")));
        click(s.header.nextButton);
        s.tick();
    };
    const auto folderPutBack = [](SharedFolder& s) {
        ASSERT_TRUE(s.roots.root.getChildFile("moved").moveFileTo(s.roots.presetsFolder()));
    };
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> emptyTheList, changeTheFolder;
        juce::StringArray listedBetween;
        const char* headerBetween;
        bool next;
        const char* loaded;  // by the arrow after the folder changed
    } cases[] = {
        { "the folder removed and put back, next", folderRemovedThenAnArrow, folderPutBack, {}, "*ALPHA", true,
          "BETA" },
        { "the folder removed and put back, previous", folderRemovedThenAnArrow, folderPutBack, {}, "*ALPHA", false,
          "GAMMA" },
        { "only the preset in use listed, another program adds one",
          [](SharedFolder& s) {
              s.removeFile("Beta");
              s.removeFile("Gamma");
              reopenBrowser(s);
          },
          [](SharedFolder& s) { ASSERT_TRUE(s.file("Delta").replaceWithText(presetFileText({}, { { "InputGain", "-4" } }))); },
          { "ALPHA" }, "ALPHA", true, "DELTA" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.clickRow("ALPHA");
        s.tick();
        c.emptyTheList(s);
        EXPECT_EQ(s.listed(), c.listedBetween);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.headerBetween);

        c.changeTheFolder(s);
        click(c.next ? static_cast<juce::Button&>(s.header.nextButton) : s.header.previousButton);
        s.tick();
        EXPECT_EQ(s.current(), c.loaded);
        EXPECT_EQ(s.selectedName(), c.loaded);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.loaded);
    }
}

// Of the files that hold one name in different cases, the list shows the first that can be
// read: one that cannot be read hides no valid preset of its name. SAVE writes over the file
// the list shows and DELETE removes it; the unreadable one is left as it is.
TEST(SharedPresetFolder, AnUnreadableFileHidesNoValidPresetOfItsName)
{
    const struct
    {
        const char* name;
        const char* unreadable;
        const char* valid;
        bool olderFolder;  // the files lie in the folder of the older layout
    } cases[] = {
        { "ECHO unreadable, echo valid", "ECHO", "echo", false },
        { "ECHO valid, echo unreadable", "echo", "ECHO", false },
        { "ECHO unreadable, echo valid, in the older folder", "ECHO", "echo", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        const auto folder = c.olderFolder ? s.roots.productFolder() : s.roots.presetsFolder();
        const auto unreadable = folder.getChildFile(juce::String(c.unreadable) + ".qpzset");
        const auto valid = folder.getChildFile(juce::String(c.valid) + ".qpzset");
        ASSERT_TRUE(unreadable.replaceWithText("not a preset"));
        ASSERT_TRUE(valid.replaceWithText(presetFileText({ "mix" }, { { "InputGain", "-7" } })));
        reopenBrowser(s);
        EXPECT_EQ(s.listed(), juce::StringArray({ "ALPHA", "BETA", "ECHO", "GAMMA" }));
        s.clickRow("ECHO");
        EXPECT_EQ(s.current(), "ECHO");
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -7.0f);
        if (c.olderFolder)
            continue;

        setPlainValue(s.processor->valueTreeState, "InputGain", -11.0f);
        s.confirm(*s.browser.saveButton);
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        EXPECT_FLOAT_EQ(storedValues(valid)["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(unreadable.loadFileAsString(), "not a preset");

        s.confirm(*s.browser.deleteButton);
        s.tick();
        EXPECT_FALSE(valid.exists());
        EXPECT_EQ(unreadable.loadFileAsString(), "not a preset");
        EXPECT_FALSE(s.listed().contains("ECHO"));
    }
}

// SAVE writes under the preset's own name as its file spells it, not the capitals the list
// shows: a preset that saved once saves again (the capitals of a name may not fit a file
// name), and its file keeps its case, also when SAVE writes it anew after it went.
TEST(SharedPresetFolder, SaveWritesUnderThePresetsOwnName)
{
    // U+0250 100 times: 200 bytes; its capital U+2C6F takes three.
    const auto turnedA = juce::String::repeatedString(juce::String(juce::CharPointer_UTF8("\xc9\x90")), 100);
    const struct
    {
        const char* name;
        juce::String saved;
        bool fileGoesFirst;  // a folder takes its file's place; SAVE is refused, then retried
    } cases[] = {
        { "100 x U+0250", turnedA, false },
        { "100 x U+0250, written anew after its file went", turnedA, true },
        { "Foo, written anew after its file went", "Foo", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        ASSERT_TRUE(s.manager.savePresetAs(c.saved, { "hard" }));
        reopenBrowser(s);
        const auto listedName = PresetObject::upperCaseName(c.saved);
        s.loadAndEdit(listedName);
        ASSERT_EQ(s.current(), listedName);

        if (c.fileGoesFirst)
        {
            s.removeFile(c.saved);
            ASSERT_TRUE(s.file(c.saved).createDirectory());
        }
        s.confirm(*s.browser.saveButton);
        s.tick();
        if (c.fileGoesFirst)
        {
            EXPECT_EQ(refusalLine(*s.browser.confirmDialog), "Not saved: a folder of that name is in the way");
            ASSERT_TRUE(s.file(c.saved).deleteRecursively());
            click(s.browser.confirmDialog->confirmButton);
            s.tick();
        }
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);

        juce::StringArray expectedFiles { "Alpha.qpzset", "Beta.qpzset", "Gamma.qpzset", c.saved + ".qpzset" };
        expectedFiles.sort(false);
        EXPECT_EQ(s.filesOnDisk(), expectedFiles);
        EXPECT_FLOAT_EQ(storedValues(s.file(c.saved))["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(s.current(), listedName);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), listedName);
    }
}

namespace
{
// What another program does to a file in place: the same inode, new bytes.
void rewriteInPlace(const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out { file };
    ASSERT_TRUE(out.openedOk());
    out.setPosition(0);
    out.truncate();
    out.writeText(text, false, false, nullptr);
}

juce::String withInputGain(const juce::File& file, float gain)
{
    return file.loadFileAsString().replace("-4", juce::String(gain));
}
} // namespace

// The preset in use is shown and recorded unmodified only while the file the list takes for
// it holds the values it was loaded or saved with: another file that now carries its name,
// or its own file written anew by someone else, marks it modified. Our own SAVE, and a file
// renamed, copied or touched with the same bytes, leave it unmodified.
TEST(SharedPresetFolder, ThePresetInUseIsUnmodifiedOnlyWhileItsFileHoldsItsValues)
{
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> meanwhile;
        const char* header;
        const char* recorded;
    } cases[] = {
        { "another program wrote beta beside Beta; the user deletes Beta",
          [](SharedFolder& s) { s.confirm(*s.browser.deleteButton); }, "*BETA", "BETA user modified 1" },
        { "another instance saves BETA anew with other values",
          [](SharedFolder& s) {
              setPlainValue(s.otherInstance().valueTreeState, "InputGain", -3.0f);
              ASSERT_TRUE(s.otherInstance().presetManager->savePresetAs("Beta", { "hard" }));
              reopenBrowser(s);
          },
          "*BETA", "BETA user modified 1" },
        { "another program rewrites Beta.qpzset in place",
          [](SharedFolder& s) {
              rewriteInPlace(s.file("Beta"), withInputGain(s.file("Beta"), -9.0f));
              reopenBrowser(s);
          },
          "*BETA", "BETA user modified 1" },
        { "the presets folder is swapped for one holding another Beta",
          [](SharedFolder& s) {
              const auto folder = s.roots.presetsFolder();
              const auto text = withInputGain(s.file("Beta"), -9.0f);
              ASSERT_TRUE(folder.moveFileTo(s.roots.root.getChildFile("moved")));
              ASSERT_TRUE(folder.createDirectory());
              ASSERT_TRUE(s.file("Beta").replaceWithText(text));
              reopenBrowser(s);
          },
          "*BETA", "BETA user modified 1" },
        { "our own SAVE, then the browser reads the folder again",
          [](SharedFolder& s) {
              setPlainValue(s.processor->valueTreeState, "InputGain", -7.0f);
              s.tick();
              s.confirm(*s.browser.saveButton);
              reopenBrowser(s);
          },
          "BETA", "BETA user modified 0" },
        { "another program renames Beta.qpzset to BETA.qpzset, the same bytes",
          [](SharedFolder& s) {
              ASSERT_TRUE(s.file("Beta").moveFileTo(s.file("BETA")));
              reopenBrowser(s);
          },
          "BETA", "BETA user modified 0" },
        { "another program writes the same bytes anew",
          [](SharedFolder& s) {
              rewriteInPlace(s.file("Beta"), s.file("Beta").loadFileAsString());
              reopenBrowser(s);
          },
          "BETA", "BETA user modified 0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        // Listed as BETA is Beta.qpzset, the first in file-name order; beta.qpzset holds -8 dB.
        const auto other = s.roots.presetsFolder().getChildFile("beta.qpzset");
        ASSERT_TRUE(other.replaceWithText(withInputGain(s.file("Beta"), -8.0f)));
        reopenBrowser(s);
        s.clickRow("BETA");
        s.tick();
        ASSERT_EQ(s.header.presetNameButton.getButtonText(), "BETA");
        ASSERT_EQ(recordedPreset(*s.processor), "BETA user modified 0");
        const auto otherBytes = other.loadFileAsString();

        c.meanwhile(s);
        s.tick();
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.header);
        EXPECT_EQ(recordedPreset(*s.processor), c.recorded);
        EXPECT_EQ(s.selectedName(), "BETA");
        EXPECT_TRUE(! juce::String(c.name).startsWith("another program wrote beta")
                    || other.loadFileAsString() == otherBytes)
            << "nothing written over the other file";
        if (&c == &cases[0])
            savePictures(*s.productEditor, "browser-preset-in-use-another-file-of-its-name");
    }
}

// SAVE after a restore on a machine without the preset's file writes it under the name as its
// file spelled it, which the host state records beside the listed name; a state of an earlier
// version, or one whose stored name is not the listed name's, falls back to the listed name.
TEST(SharedPresetFolder, SaveAfterARestoreWithoutTheFileWritesTheNameAsItsFileSpelledIt)
{
    const struct
    {
        const char* name;
        const char* storedNameInState;  // null: as this version writes it; "": removed
        const char* written;
    } cases[] = {
        { "a state of this version", nullptr, "My Bass.qpzset" },
        { "a state of an earlier version", "", "MY BASS.qpzset" },
        { "a stored name that is not the listed name's", "Other", "MY BASS.qpzset" },
        { "a stored name that leaves the folder", "../My Bass", "MY BASS.qpzset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.saveAs("My Bass");
        s.tick();
        ASSERT_EQ(s.header.presetNameButton.getButtonText(), "MY BASS");
        juce::MemoryBlock session;
        s.processor->getStateInformation(session);
        if (c.storedNameInState != nullptr)
        {
            auto xml = juce::AudioProcessor::getXmlFromBinary(session.getData(), static_cast<int>(session.getSize()));
            ASSERT_EQ(xml->getStringAttribute("PresetStoredName"), "My Bass");
            if (juce::String(c.storedNameInState).isEmpty())
                xml->removeAttribute("PresetStoredName");
            else
                xml->setAttribute("PresetStoredName", c.storedNameInState);
            session.reset();
            juce::AudioProcessor::copyXmlToBinary(*xml, session);
        }
        s.removeFile("My Bass");

        // As on another machine: the folder, read again, lacks the file.
        s.clickRow("ALPHA");
        reopenBrowser(s);
        s.processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
        s.tick();
        ASSERT_EQ(s.header.presetNameButton.getButtonText(), "*MY BASS");
        ASSERT_TRUE(s.browser.saveButton->isEnabled());
        click(*s.browser.saveButton);
        s.tick();

        juce::StringArray expectedFiles { "Alpha.qpzset", "Beta.qpzset", "Gamma.qpzset", c.written };
        expectedFiles.sort(false);
        EXPECT_EQ(s.filesOnDisk(), expectedFiles);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), "MY BASS");
    }
}

namespace
{
// A state as an earlier version wrote it: without the preset's kind, pack and stored name.
juce::MemoryBlock asEarlierVersionWroteIt(const juce::MemoryBlock& session)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(session.getData(), static_cast<int>(session.getSize()));
    for (const auto* attribute : { "PresetKind", "PresetPack", "PresetStoredName" })
        xml->removeAttribute(attribute);
    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary(*xml, other);
    return other;
}

// The state with one parameter's stored value replaced.
juce::MemoryBlock withStoredValue(const juce::MemoryBlock& session, const juce::String& id, const juce::String& value)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(session.getData(), static_cast<int>(session.getSize()));
    for (auto* entry : xml->getChildIterator())
        if (entry->getStringAttribute("id") == id)
            entry->setAttribute("value", value);
    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary(*xml, other);
    return other;
}

juce::MemoryBlock stateOf(PluginProcessor& processor)
{
    juce::MemoryBlock session;
    processor.getStateInformation(session);
    return session;
}

enum class Restored
{
    asIs,
    byEarlierVersion,   // the state as an earlier version wrote it
    onAThreadOfTheHost  // setStateInformation called on a thread other than the message thread
};

// This instance saves Bravo with InputGain -6 dB, unmodified, and keeps the session.
juce::MemoryBlock sessionOnBravo(SharedFolder& s)
{
    setPlainValue(s.processor->valueTreeState, "InputGain", -6.0f);
    EXPECT_TRUE(s.manager.savePresetAs("Bravo", { "hard" }));
    return stateOf(*s.processor);
}

// Another program writes a preset's file anew, its InputGain changed.
void rewriteInputGain(const juce::File& file, const char* from, const char* to)
{
    const auto before = file.loadFileAsString();
    const auto after = before.replace(juce::String("<real>") + from + "</real>", juce::String("<real>") + to + "</real>");
    ASSERT_NE(after, before);
    rewriteInPlace(file, after);
}

// Another instance writes Bravo anew with InputGain -2 dB, as the machine the session is
// opened on holds it.
void otherValuesInBravo(SharedFolder& s)
{
    setPlainValue(s.otherInstance().valueTreeState, "InputGain", -2.0f);
    EXPECT_TRUE(s.otherInstance().presetManager->savePresetAs("Bravo", { "hard" }));
}
} // namespace

// A session restored shows its preset unmodified, in the header and in the host's next save,
// only when the preset's file (or archive entry) would load the restored values now, whichever
// version wrote the state: a file holding other values marks it modified. The file counts
// even when this instance has not read it yet (another instance saved it after this one read
// its folder), and reading the folder again changes nothing. Values as the file's six digits
// round them are the file's.
TEST(SharedPresetFolder, ARestoredPresetIsUnmodifiedOnlyWhenItsFileHoldsTheRestoredValues)
{
    const struct
    {
        const char* name;
        std::function<juce::MemoryBlock(SharedFolder&)> session;
        Restored how;
        const char* header;
        const char* recorded;
    } cases[] = {
        { "Bravo saved unmodified, restored where Bravo holds other values",
          [](SharedFolder& s) {
              const auto session = sessionOnBravo(s);
              otherValuesInBravo(s);
              return session;
          },
          Restored::asIs, "*BRAVO", "BRAVO user modified 1" },
        { "the same, a state of an earlier version",
          [](SharedFolder& s) {
              const auto session = sessionOnBravo(s);
              otherValuesInBravo(s);
              return session;
          },
          Restored::byEarlierVersion, "*BRAVO", "BRAVO user modified 1" },
        { "Bravo restored over its unchanged file", [](SharedFolder& s) { return sessionOnBravo(s); },
          Restored::asIs, "BRAVO", "BRAVO user modified 0" },
        { "the same, a state of an earlier version", [](SharedFolder& s) { return sessionOnBravo(s); },
          Restored::byEarlierVersion, "BRAVO", "BRAVO user modified 0" },
        { "every value randomised, saved and restored over the unchanged file",
          [](SharedFolder& s) {
              s.processor->randomiseParameters();
              EXPECT_TRUE(s.manager.savePresetAs("Bravo", {}));
              return stateOf(*s.processor);
          },
          Restored::asIs, "BRAVO", "BRAVO user modified 0" },
        { "a state saved before this instance's file of Bravo was written anew",
          [](SharedFolder& s) {
              const auto session = sessionOnBravo(s);
              rewriteInputGain(s.file("Bravo"), "-6", "-6.5");
              return session;
          },
          Restored::asIs, "*BRAVO", "BRAVO user modified 1" },
        { "Bravo's file removed before the restore, the folder not read since",
          [](SharedFolder& s) {
              const auto session = sessionOnBravo(s);
              s.removeFile("Bravo");
              return session;
          },
          Restored::asIs, "*BRAVO", "BRAVO user modified 1" },
        { "a session naming a preset this machine lacks",
          [](SharedFolder& s) {
              const auto session = sessionOnBravo(s);
              s.removeFile("Bravo");
              reopenBrowser(s);
              return session;
          },
          Restored::asIs, "*BRAVO", "BRAVO user modified 1" },
        { "another instance made later saves Multi Test; its state comes here",
          [](SharedFolder& s) {
              setPlainValue(s.otherInstance().valueTreeState, "InputGain", -3.0f);
              EXPECT_TRUE(s.otherInstance().presetManager->savePresetAs("Multi Test", { "mix" }));
              return stateOf(s.otherInstance());
          },
          Restored::asIs, "MULTI TEST", "MULTI TEST user modified 0" },
        { "the same, a state of an earlier version",
          [](SharedFolder& s) {
              setPlainValue(s.otherInstance().valueTreeState, "InputGain", -3.0f);
              EXPECT_TRUE(s.otherInstance().presetManager->savePresetAs("Multi Test", { "mix" }));
              return stateOf(s.otherInstance());
          },
          Restored::byEarlierVersion, "MULTI TEST", "MULTI TEST user modified 0" },
        { "the same, restored on a thread of the host's own",
          [](SharedFolder& s) {
              setPlainValue(s.otherInstance().valueTreeState, "InputGain", -3.0f);
              EXPECT_TRUE(s.otherInstance().presetManager->savePresetAs("Multi Test", { "mix" }));
              return stateOf(s.otherInstance());
          },
          Restored::onAThreadOfTheHost, "MULTI TEST", "MULTI TEST user modified 0" },
        { "the same, its file written anew by another program before the restore",
          [](SharedFolder& s) {
              setPlainValue(s.otherInstance().valueTreeState, "InputGain", -3.0f);
              EXPECT_TRUE(s.otherInstance().presetManager->savePresetAs("Multi Test", { "mix" }));
              rewriteInputGain(s.file("Multi Test"), "-3", "-9");
              return stateOf(s.otherInstance());
          },
          Restored::asIs, "*MULTI TEST", "MULTI TEST user modified 1" },
        { "factory INIT restored with its own values",
          [](SharedFolder& s) {
              EXPECT_TRUE(s.manager.selectPresetByName("INIT", true));
              return stateOf(*s.processor);
          },
          Restored::asIs, "INIT", "INIT factory modified 0" },
        { "factory INIT restored with values that another version's INIT held",
          [](SharedFolder& s) {
              EXPECT_TRUE(s.manager.selectPresetByName("INIT", true));
              return withStoredValue(stateOf(*s.processor), "InputGain", "-7");
          },
          Restored::asIs, "*INIT", "INIT factory modified 1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + (c.how == Restored::byEarlierVersion ? " (earlier version)" : ""));
        SharedFolder s;
        auto session = c.session(s);
        if (c.how == Restored::byEarlierVersion)
            session = asEarlierVersionWroteIt(session);
        // Another preset in use before the session is opened.
        s.tick();
        s.clickRow("ALPHA");
        s.tick();
        ASSERT_EQ(s.header.presetNameButton.getButtonText(), juce::String("ALPHA"));

        const auto restore = [&] {
            s.processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
        };
        if (c.how == Restored::onAThreadOfTheHost)
            std::thread(restore).join();
        else
            restore();
        s.tick();
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), juce::String(c.header));
        EXPECT_EQ(recordedPreset(*s.processor), juce::String(c.recorded));

        // The folder read again: the mark follows the file as it is.
        reopenBrowser(s);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), juce::String(c.header));
        EXPECT_EQ(recordedPreset(*s.processor), juce::String(c.recorded));
    }
}

// A DELETE answered after the preset's file went deletes only a file that holds the bytes the
// preset was shown with: its own file renamed by another program (another case of its
// letters), which the list shows for its name now. Another file of its name that lay behind
// it (never listed) or was written anew holds another preset, which the user never saw: the
// answer then says the preset's file is already gone and deletes nothing.
TEST(SharedPresetFolder, ADeleteAfterItsFileWentDeletesOnlyTheBytesItShowed)
{
    const auto renameTo = [](const char* name) {
        return [name](SharedFolder& s) { ASSERT_TRUE(s.file("Beta").moveFileTo(s.file(name))); };
    };
    const auto otherValues = [](SharedFolder& s) { return s.file("Alpha").loadFileAsString(); };
    const struct
    {
        const char* name;
        bool otherFileBehind;  // beta.qpzset, of ALPHA's values, lay behind Beta.qpzset from the start
        std::function<void(SharedFolder&)> whileAsked;
        juce::StringArray filesAfter;
        const char* refusal;  // empty: deleted, the dialog closed
    } cases[] = {
        { "removed, with beta.qpzset behind it", true, [](SharedFolder& s) { s.removeFile("Beta"); },
          { "Alpha.qpzset", "Gamma.qpzset", "beta.qpzset" }, "Not deleted: its file is already gone" },
        { "renamed to BETA.qpzset, with beta.qpzset behind it", true, renameTo("BETA"),
          { "Alpha.qpzset", "Gamma.qpzset", "beta.qpzset" }, "" },
        { "renamed to Bravo.qpzset, with beta.qpzset behind it", true, renameTo("Bravo"),
          { "Alpha.qpzset", "Bravo.qpzset", "Gamma.qpzset", "beta.qpzset" }, "Not deleted: its file is already gone" },
        { "renamed to BETA.qpzset and written anew with other values", false,
          [&](SharedFolder& s) {
              ASSERT_TRUE(s.file("Beta").moveFileTo(s.file("BETA")));
              ASSERT_TRUE(s.file("BETA").replaceWithText(otherValues(s)));
          },
          { "Alpha.qpzset", "BETA.qpzset", "Gamma.qpzset" }, "Not deleted: its file is already gone" },
        { "renamed to beta.qpzset", false, renameTo("beta"), { "Alpha.qpzset", "Gamma.qpzset" }, "" },
        { "renamed to BETA.qpzset, and beta.qpzset written beside it", false,
          [&](SharedFolder& s) {
              ASSERT_TRUE(s.file("Beta").moveFileTo(s.file("BETA")));
              ASSERT_TRUE(s.file("beta").replaceWithText(otherValues(s)));
          },
          { "Alpha.qpzset", "Gamma.qpzset", "beta.qpzset" }, "" },
        { "removed", false, [](SharedFolder& s) { s.removeFile("Beta"); }, { "Alpha.qpzset", "Gamma.qpzset" },
          "Not deleted: its file is already gone" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        if (c.otherFileBehind)
        {
            ASSERT_TRUE(s.file("beta").replaceWithText(otherValues(s)));
            reopenBrowser(s);
        }
        s.clickRow("BETA");
        s.tick();
        ASSERT_EQ(juce::File(s.manager.getCurrentPreset()->filePath), s.file("Beta"));
        click(*s.browser.deleteButton);
        ASSERT_TRUE(s.browser.confirmDialog->isVisible());

        c.whileAsked(s);
        click(s.browser.confirmDialog->confirmButton);
        s.tick();

        auto expectedFiles = c.filesAfter;
        expectedFiles.sort(false);
        EXPECT_EQ(s.filesOnDisk(), expectedFiles);
        EXPECT_EQ(refusalLine(*s.browser.confirmDialog), c.refusal);
        EXPECT_EQ(s.browser.confirmDialog->isVisible(), juce::String(c.refusal).isNotEmpty());
        if (juce::String(c.refusal).isNotEmpty())
        {
            EXPECT_FALSE(s.browser.confirmDialog->confirmButton.isEnabled()) << "nothing is left to delete";
        }
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -4.0f) << "the values in use stay";
    }
}

// A DELETE answered after BRAVO's file went, beside a file of its name that another program
// spelled otherwise (a character that draws nothing inside, or another case). A twin holding
// the bytes BRAVO was shown with is deleted, and BRAVO stays in use as it was shown: the
// header, the host state and SAVE keep its name. A twin holding other bytes is not deleted,
// and the question stays with why; the list then takes that twin for the name, and SAVE
// writes over it as it does over any file that holds the name.
TEST(SharedPresetFolder, ADeleteBesideATwinOfItsNameKeepsTheNameItShowed)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const auto hiddenTwin = "BRA\xcd\x8fVO";  // a combining grapheme joiner inside
    const struct
    {
        const char* name;
        const char* twin;  // written beside BRAVO.qpzset, without the extension
        bool sameBytes;
        const char* refusal;  // empty: deleted, the question closed
        const char* header;   // after the answer
        const char* savedFile;  // written by SAVE afterwards, without the extension
    } cases[] = {
        { "a twin by a combining grapheme joiner, the same bytes", hiddenTwin, true, "", "BRAVO", "BRAVO" },
        { "a twin by a combining grapheme joiner, other bytes", hiddenTwin, false,
          "Not deleted: its file is already gone", "*BRA\xcd\x8fVO", hiddenTwin },
        { "a twin by case, the same bytes", "Bravo", true, "", "BRAVO", "BRAVO" },
        { "a twin by case, other bytes", "Bravo", false, "Not deleted: its file is already gone", "*BRAVO",
          "Bravo" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        setPlainValue(s.processor->valueTreeState, "InputGain", -7.0f);
        ASSERT_TRUE(s.manager.savePresetAs("BRAVO", { "hard" }));
        const auto twin = s.file(utf8(c.twin));
        ASSERT_TRUE(twin.replaceWithText(c.sameBytes ? s.file("BRAVO").loadFileAsString()
                                                     : s.file("Alpha").loadFileAsString()));
        reopenBrowser(s);
        ASSERT_EQ(s.listed(), juce::StringArray({ "ALPHA", "BETA", "BRAVO", "GAMMA" }));
        s.clickRow("ALPHA");
        s.clickRow("BRAVO");
        s.tick();
        ASSERT_EQ(juce::File(s.manager.getCurrentPreset()->filePath), s.file("BRAVO"));

        click(*s.browser.deleteButton);
        ASSERT_TRUE(s.browser.confirmDialog->isVisible());
        s.removeFile("BRAVO");
        click(s.browser.confirmDialog->confirmButton);
        s.tick();

        const bool deleted = juce::String(c.refusal).isEmpty();
        EXPECT_EQ(twin.existsAsFile(), ! deleted);
        EXPECT_EQ(s.browser.confirmDialog->isVisible(), ! deleted);
        EXPECT_EQ(refusalLine(*s.browser.confirmDialog), c.refusal);
        const auto header = utf8(c.header);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), header);
        const auto name = header.trimCharactersAtStart("*");
        EXPECT_EQ(recordedPreset(*s.processor), name + " user modified 1");
        EXPECT_EQ(s.manager.getCurrentPresetName(), name);
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -7.0f) << "the values in use stay";
        if (&c == &cases[1])
            savePictures(*s.productEditor, "browser-delete-refused-beside-a-twin");

        if (s.browser.confirmDialog->isVisible())
            click(s.browser.confirmDialog->cancelButton);
        const auto filesBefore = s.filesOnDisk();
        click(*s.browser.saveButton);
        if (s.browser.confirmDialog->isVisible() && refusalLine(*s.browser.confirmDialog).isEmpty())
            click(s.browser.confirmDialog->confirmButton);
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        const auto saved = s.file(utf8(c.savedFile));
        auto expectedFiles = filesBefore;
        expectedFiles.addIfNotAlreadyThere(saved.getFileName());
        expectedFiles.sort(false);
        EXPECT_EQ(s.filesOnDisk(), expectedFiles) << "one file of the name";
        EXPECT_FLOAT_EQ(storedValues(saved)["InputGain"].getFloatValue(), -7.0f);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), name) << "saved, unmodified";
    }
}

namespace
{
// The question before writing over file, answered yes: the file holds the edit (InputGain
// -11 dB), and nothing else is left in the folder beside the three presets and it.
void confirmWritingOver(SharedFolder& s, const juce::File& file)
{
    ASSERT_TRUE(s.browser.confirmDialog->isVisible()) << "asked before writing over it";
    click(s.browser.confirmDialog->confirmButton);
    s.tick();

    EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
    juce::StringArray expectedFiles { "Alpha.qpzset", "Beta.qpzset", "Gamma.qpzset", file.getFileName() };
    expectedFiles.sort(false);
    EXPECT_EQ(s.filesOnDisk(), expectedFiles) << "no second file";
    EXPECT_FLOAT_EQ(storedValues(file)["InputGain"].getFloatValue(), -11.0f);
}
} // namespace

// A preset whose file name is long on disk but short once read (an accent spelled as a
// letter and a combining mark, blanks after the name) is listed and loads, and SAVE and SAVE
// AS write over it under its own file name: the save's temporary file has a short name of its
// own, whatever the preset's. Nothing else is left in the folder.
TEST(SharedPresetFolder, AListedPresetWithALongFileNameIsSavedOver)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const auto decomposed = juce::String::repeatedString(utf8("e\xcc\x81"), 82);  // 246 bytes
    const auto decomposedShown = juce::String::repeatedString(utf8("\xc3\x89"), 82);
    const auto blanksAfter = "DELTA" + juce::String::repeatedString(" ", 235);  // 240 bytes
    const struct
    {
        const char* name;
        juce::String fileName;  // without the extension
        juce::String shown;
        juce::String typed;  // SAVE AS under this name; empty: SAVE
    } cases[] = {
        { "SAVE, 82 decomposed accented letters", decomposed, decomposedShown, {} },
        { "SAVE, a name and 235 blanks", blanksAfter, "DELTA", {} },
        { "SAVE AS its name, 82 decomposed accented letters", decomposed, decomposedShown,
          juce::String::repeatedString(utf8("\xc3\xa9"), 82) },
        { "SAVE AS its name, a name and 235 blanks", blanksAfter, "DELTA", "delta" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        const auto file = s.file(c.fileName);
        {
            // Written in place: JUCE's own temporary name would not fit beside it.
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk());
            ASSERT_TRUE(out.writeText(s.file("Alpha").loadFileAsString(), false, false, nullptr));
        }
        reopenBrowser(s);
        s.loadAndEdit(c.shown);
        ASSERT_EQ(s.current(), c.shown);

        if (c.typed.isEmpty())
            click(*s.browser.saveButton);
        else
            s.saveAs(c.typed);
        confirmWritingOver(s, file);
        EXPECT_EQ(s.current(), c.shown);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.shown) << "saved, unmodified";
    }
}

namespace
{
// text (UTF-8) n times over.
juce::String repeated(const char* text, int n) { return juce::String::repeatedString(juce::String::fromUTF8(text), n); }

// As long as a file name may be with the extension (255 bytes): 124 accented letters, and as
// the list shows them.
juce::String longestAccentedName() { return repeated("\xc3\xa9", 124); }
juce::String longestAccentedNameShown() { return repeated("\xc3\x89", 124); }

// Letters that grow when composed: U+0958 (3 bytes) is two code points in NFC (6 bytes).
juce::String growingLetters(int n) { return repeated("\xe0\xa5\x98", n); }
juce::String growingLettersShown(int n) { return repeated("\xe0\xa4\x95\xe0\xa4\xbc", n); }

// A preset file of ALPHA's values that another program wrote under fileName, in place (JUCE's
// own temporary name would not fit beside a name this long), and the browser opened again.
juce::File writtenInPlaceAndReread(SharedFolder& s, const juce::String& fileName)
{
    const auto file = s.file(fileName);
    {
        juce::FileOutputStream out(file);
        EXPECT_TRUE(out.openedOk());
        EXPECT_TRUE(out.writeText(s.file("Alpha").loadFileAsString(), false, false, nullptr));
    }
    reopenBrowser(s);
    return file;
}
} // namespace

// Files whose names another system made longer than a typed name may be (200 bytes), up to
// what the file system holds (255 bytes with the extension): listed, loaded, saved over in
// their own file and deleted. What counts is the bytes of the file's own name, not of its
// composed form, which may be longer. SAVE AS proposes such a name and says why it cannot
// be typed.
TEST(SharedPresetFolder, AFileNameLongerThanATypedNameIsStillAPreset)
{
    const struct
    {
        const char* name;
        juce::String fileName;  // without the extension
        juce::String shown;
        const char* saveAsLine;  // what SAVE AS says of the name it proposes
    } cases[] = {
        { "200 letters", repeated("K", 200), repeated("K", 200), "" },
        { "201 letters", repeated("L", 201), repeated("L", 201), "Cannot be saved: the name is too long" },
        { "243 letters", repeated("M", 243), repeated("M", 243), "Cannot be saved: the name is too long" },
        { "124 accented letters, 255 bytes with the extension", longestAccentedName(), longestAccentedNameShown(),
          "Cannot be saved: the name is too long" },
        { "43 letters that grow when composed, 136 bytes with the extension, 258 composed", growingLetters(43),
          growingLettersShown(43), "Cannot be saved: the name is too long" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        const auto file = writtenInPlaceAndReread(s, c.fileName);
        juce::StringArray expectedRows { "ALPHA", "BETA", "GAMMA" };
        expectedRows.add(c.shown);
        EXPECT_EQ(s.listed(), expectedRows);
        if (&c == &cases[2])
            savePictures(*s.productEditor, "browser-long-file-name-listed");

        s.clickRow(c.shown);
        s.tick();
        EXPECT_EQ(s.current(), c.shown);
        if (s.current() != c.shown)
            continue;  // the rest of the row needs it in use
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -5.0f) << "its values";
        if (&c == &cases[2])
            savePictures(*s.productEditor, "browser-long-file-name-in-use");

        setPlainValue(s.processor->valueTreeState, "InputGain", -11.0f);
        s.tick();
        click(*s.browser.saveButton);
        confirmWritingOver(s, file);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.shown) << "saved, unmodified";

        click(*s.browser.saveAsButton);
        EXPECT_EQ(s.browser.saveAsDialog->nameField.getText(), c.shown);
        EXPECT_EQ(s.browser.saveAsDialog->refusal.getText(), c.saveAsLine);
        EXPECT_EQ(s.browser.saveAsDialog->saveButton.isEnabled(), juce::String(c.saveAsLine).isEmpty());
        if (&c == &cases[2])
            savePictures(*s.productEditor, "browser-save-as-long-file-name");
        click(s.browser.saveAsDialog->cancelButton);

        s.confirm(*s.browser.deleteButton);
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        EXPECT_EQ(s.filesOnDisk(), juce::StringArray({ "Alpha.qpzset", "Beta.qpzset", "Gamma.qpzset" }));
        EXPECT_EQ(s.listed(), juce::StringArray({ "ALPHA", "BETA", "GAMMA" }));
    }
}

// A preset in use under a long name a file gave keeps that name once its file went, however
// it went, and SAVE writes its file anew under the name as the file spelled it, which fits
// where the file did whatever length its composed form takes: only a name typed for a new
// preset keeps to 200 bytes.
TEST(PresetInUseWithoutItsFile, ALongNameAFileGaveIsWrittenAnew)
{
    enum class Way { removedByAnotherProgram, ownDelete, restoredByTheHost };
    const struct
    {
        const char* name;
        juce::String fileName;  // without the extension
        juce::String shown;
        Way way;
        const char* modifiedMark;  // of the header once its file went
    } cases[] = {
        { "201 letters, removed by another program", repeated("l", 201), repeated("L", 201),
          Way::removedByAnotherProgram, "*" },
        { "243 letters, the user's own DELETE", repeated("M", 243), repeated("M", 243), Way::ownDelete, "" },
        { "201 letters, a session on it restored after its file went", repeated("l", 201), repeated("L", 201),
          Way::restoredByTheHost, "*" },
        { "124 accented letters, a session on it restored after its file went", longestAccentedName(),
          longestAccentedNameShown(), Way::restoredByTheHost, "*" },
        { "248 letters, 255 bytes with the extension, removed by another program", repeated("n", 248),
          repeated("N", 248), Way::removedByAnotherProgram, "*" },
        { "41 letters that grow when composed and AAAA, removed by another program",
          growingLetters(41) + "AAAA", growingLettersShown(41) + "AAAA", Way::removedByAnotherProgram, "*" },
        { "41 letters that grow when composed and AAAA, the user's own DELETE", growingLetters(41) + "AAAA",
          growingLettersShown(41) + "AAAA", Way::ownDelete, "" },
        { "41 letters that grow when composed and AAAA, a session on it restored after its file went",
          growingLetters(41) + "AAAA", growingLettersShown(41) + "AAAA", Way::restoredByTheHost, "*" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        const auto file = writtenInPlaceAndReread(s, c.fileName);
        s.clickRow(c.shown);
        s.tick();
        EXPECT_EQ(s.current(), c.shown);
        if (s.current() != c.shown)
            continue;  // the rest of the row needs it in use

        switch (c.way)
        {
            case Way::removedByAnotherProgram:
                s.removeFile(c.fileName);
                reopenBrowser(s);
                break;
            case Way::ownDelete: s.confirm(*s.browser.deleteButton); break;
            case Way::restoredByTheHost:
            {
                juce::MemoryBlock session;
                s.processor->getStateInformation(session);
                s.clickRow("BETA");
                s.removeFile(c.fileName);
                reopenBrowser(s);
                s.processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
                break;
            }
        }
        s.tick();
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.modifiedMark + c.shown);
        EXPECT_EQ(recordedPreset(*s.processor), c.shown + " user modified 1");
        EXPECT_EQ(s.manager.getCurrentPresetStoredName(), c.fileName);
        EXPECT_TRUE(s.browser.saveButton->isEnabled()) << "SAVE writes its file anew";

        click(*s.browser.saveButton);
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        juce::StringArray expectedFiles { "Alpha.qpzset", "Beta.qpzset", "Gamma.qpzset", file.getFileName() };
        expectedFiles.sort(false);
        EXPECT_EQ(s.filesOnDisk(), expectedFiles);
        EXPECT_FLOAT_EQ(storedValues(file)["InputGain"].getFloatValue(), -5.0f) << "the values in use";
        EXPECT_EQ(s.current(), c.shown);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.shown) << "saved, unmodified";
    }
}

// SAVE AS says why a name cannot be saved while it is typed: one too long for a file name
// (composed, more than 200 bytes), one holding a character that no host state or settings
// file can carry (U+FFFF, U+FFFE); SAVE stays off and nothing is written.
TEST(SharedPresetFolder, SaveAsSaysWhyANameCannotBeSaved)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const struct
    {
        const char* name;
        juce::String typed;
        const char* line;  // empty: saved
    } cases[] = {
        { "201 letters", juce::String::repeatedString("x", 201), "Cannot be saved: the name is too long" },
        { "101 accented letters", juce::String::repeatedString(utf8("\xc3\xa9"), 101),
          "Cannot be saved: the name is too long" },
        { "U+FFFF inside", utf8("Bass \xef\xbf\xbf Mix"), "Cannot be saved: the name holds characters that are not text" },
        { "U+FFFE at the end", utf8("Bass Mix\xef\xbf\xbe"),
          "Cannot be saved: the name holds characters that are not text" },
        { "100 accented letters, decomposed", juce::String::repeatedString(utf8("e\xcc\x81"), 100), "" },
        { "200 letters", juce::String::repeatedString("x", 200), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        const auto before = s.filesOnDisk();
        click(*s.browser.saveAsButton);
        type(s.browser.saveAsDialog->nameField, c.typed);
        EXPECT_EQ(s.browser.saveAsDialog->refusal.getText(), c.line);
        EXPECT_EQ(s.browser.saveAsDialog->saveButton.isEnabled(), juce::String(c.line).isEmpty());
        if (&c == &cases[0])
            savePictures(*s.productEditor, "browser-save-as-name-too-long");
        if (&c == &cases[2])
            savePictures(*s.productEditor, "browser-save-as-name-not-text");
        pressKey(s.browser.saveAsDialog->nameField, juce::KeyPress::returnKey);
        s.tick();
        EXPECT_EQ(s.filesOnDisk().size(), before.size() + (juce::String(c.line).isEmpty() ? 1 : 0));
    }
}

// SAVE stays pressable for a user preset in use whose file went, whichever way it went, and
// writes that file anew at once: the preset is listed, selected and unmodified again. It
// asks first only when another file of its name (in any case) has appeared meanwhile; a
// cancelled question writes nothing. DELETE has nothing to act on meanwhile.
TEST(PresetInUseWithoutItsFile, SaveFromTheBrowserWritesItsFileAnew)
{
    // A session saved on BRAVO, edited, on another machine.
    juce::MemoryBlock sessionFromElsewhere;
    {
        SharedFolder elsewhere;
        ASSERT_TRUE(elsewhere.manager.savePresetAs("Bravo", { "hard" }));
        reopenBrowser(elsewhere);
        elsewhere.loadAndEdit("BRAVO");
        elsewhere.processor->getStateInformation(sessionFromElsewhere);
    }
    const auto ownDelete = [](SharedFolder& s) { s.confirm(*s.browser.deleteButton); };
    const auto anotherFileOfItsName = [](SharedFolder& s) {
        ASSERT_TRUE(s.file("bRAVO").replaceWithText(presetFileText({ "mix" }, { { "InputGain", "-2" } })));
    };
    enum class Answer { noQuestion, yes, cancel };
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> fileGoes, beforeSave;
        Answer answer;
        const char* holder;  // the file that holds BRAVO afterwards
    } cases[] = {
        { "the user's own DELETE", ownDelete, nullptr, Answer::noQuestion, "Bravo" },
        { "another program removed its file, the browser opened again",
          [](SharedFolder& s) {
              s.removeFile("Bravo");
              reopenBrowser(s);
          },
          nullptr, Answer::noQuestion, "Bravo" },
        { "another program removed its file, a refused load read the folder again",
          [](SharedFolder& s) {
              s.removeFile("Bravo");
              s.removeFile("Gamma");
              s.clickRow("GAMMA");
          },
          nullptr, Answer::noQuestion, "Bravo" },
        { "a session restored on a machine without its file",
          [&sessionFromElsewhere](SharedFolder& s) {
              s.removeFile("Bravo");
              reopenBrowser(s);
              s.clickRow("ALPHA");
              s.processor->setStateInformation(sessionFromElsewhere.getData(),
                                               static_cast<int>(sessionFromElsewhere.getSize()));
          },
          nullptr, Answer::noQuestion, "Bravo" },
        { "the user's own DELETE, then another program writes bRAVO; asked, yes", ownDelete, anotherFileOfItsName,
          Answer::yes, "bRAVO" },
        { "the user's own DELETE, then another program writes bRAVO; asked, cancelled", ownDelete,
          anotherFileOfItsName, Answer::cancel, "bRAVO" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        ASSERT_TRUE(s.manager.savePresetAs("Bravo", { "hard" }));
        reopenBrowser(s);
        s.loadAndEdit("BRAVO");
        c.fileGoes(s);
        s.tick();
        ASSERT_EQ(s.current(), "");
        ASSERT_EQ(s.header.presetNameButton.getButtonText(), "*BRAVO");
        EXPECT_TRUE(s.browser.saveButton->isEnabled());
        EXPECT_FALSE(s.browser.deleteButton->isEnabled());
        if (&c == &cases[0])
            savePictures(*s.productEditor, "browser-save-for-preset-without-file");

        if (c.beforeSave)
            c.beforeSave(s);
        const auto otherFileBefore = s.file("bRAVO").loadFileAsString();
        click(*s.browser.saveButton);
        EXPECT_EQ(s.browser.confirmDialog->isVisible(), c.answer != Answer::noQuestion);
        if (s.browser.confirmDialog->isVisible())
            click(c.answer == Answer::yes ? s.browser.confirmDialog->confirmButton
                                          : s.browser.confirmDialog->cancelButton);
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        EXPECT_EQ(filesHolding(s, "BRAVO"), 1) << s.filesOnDisk().joinIntoString(", ");
        const bool held = s.file(c.holder).existsAsFile();
        EXPECT_TRUE(held) << s.filesOnDisk().joinIntoString(", ");
        if (!held)
            continue;

        if (c.answer == Answer::cancel)
        {
            EXPECT_EQ(s.file(c.holder).loadFileAsString(), otherFileBefore);
            EXPECT_EQ(s.current(), "");
            EXPECT_EQ(s.header.presetNameButton.getButtonText(), "*BRAVO");
            EXPECT_EQ(recordedPreset(*s.processor), "BRAVO user modified 1");
            continue;
        }
        EXPECT_FLOAT_EQ(storedValues(s.file(c.holder))["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(s.current(), "BRAVO");
        EXPECT_EQ(s.selectedName(), "BRAVO");
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), "BRAVO");
        EXPECT_EQ(recordedPreset(*s.processor), "BRAVO user modified 0");
        EXPECT_TRUE(s.browser.deleteButton->isEnabled());
    }
}

// SAVE pressed in a browser that stayed open while another program removed the preset in
// use's file: whether it asks first depends on the folder as it is when SAVE is pressed, not
// on the list read when the browser opened. Nothing holds the name: written at once. Another
// file of its name appeared: asked first.
TEST(PresetInUseWithoutItsFile, SaveWithTheBrowserKeptOpenAsksOnlyWhenAFileHoldsItsName)
{
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> meanwhile;
        bool asked;
        const char* holder;  // the file that holds BRAVO afterwards
    } cases[] = {
        { "its file removed", [](SharedFolder& s) { s.removeFile("Bravo"); }, false, "Bravo" },
        { "its file removed and bRAVO written",
          [](SharedFolder& s) {
              s.removeFile("Bravo");
              ASSERT_TRUE(s.file("bRAVO").replaceWithText(presetFileText({ "mix" }, { { "InputGain", "-2" } })));
          },
          true, "bRAVO" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        ASSERT_TRUE(s.manager.savePresetAs("Bravo", { "hard" }));
        reopenBrowser(s);
        s.loadAndEdit("BRAVO");
        c.meanwhile(s);
        s.tick();
        ASSERT_TRUE(s.browser.isVisible());
        ASSERT_EQ(s.selectedName(), "BRAVO") << "the list as the browser read it";

        click(*s.browser.saveButton);
        EXPECT_EQ(s.browser.confirmDialog->isVisible(), c.asked);
        if (s.browser.confirmDialog->isVisible())
            click(s.browser.confirmDialog->confirmButton);
        s.tick();
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        EXPECT_EQ(filesHolding(s, "BRAVO"), 1) << s.filesOnDisk().joinIntoString(", ");
        EXPECT_FLOAT_EQ(storedValues(s.file(c.holder))["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(s.current(), "BRAVO");
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), "BRAVO");
        EXPECT_EQ(recordedPreset(*s.processor), "BRAVO user modified 0");
    }
}

namespace
{
// The session, naming a user preset its file spelled stored (as the list shows it: shown).
juce::MemoryBlock namingUserPreset(const juce::MemoryBlock& session, const juce::String& stored,
                                   const juce::String& shown)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(session.getData(), static_cast<int>(session.getSize()));
    xml->setAttribute("PresetName", shown);
    xml->setAttribute("PresetKind", "user");
    xml->removeAttribute("PresetPack");
    xml->setAttribute("PresetStoredName", stored);
    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary(*xml, other);
    return other;
}
} // namespace

// A host state may name a user preset this machine lacks by a name no file here could carry:
// a file's name holds 255 bytes, its extension included. SAVE writes a name that fits anew,
// as the state spells it, whatever length its composed form takes; for one that does not,
// its question says the name is too long, cannot be answered again, and nothing is written.
TEST(PresetInUseWithoutItsFile, SaveOfANameAHostStateGaveCountsTheExtension)
{
    const struct
    {
        const char* name;
        juce::String stored, shown;
        const char* refusal;  // empty: written at once
    } cases[] = {
        { "248 letters, 255 bytes with the extension", repeated("n", 248), repeated("N", 248), "" },
        { "249 letters, 256 bytes with the extension", repeated("n", 249), repeated("N", 249),
          "Not saved: the name is too long" },
        { "255 letters", repeated("n", 255), repeated("N", 255), "Not saved: the name is too long" },
        { "41 letters that grow when composed and AAAA, 134 bytes with the extension, 250 composed",
          growingLetters(41) + "AAAA", growingLettersShown(41) + "AAAA", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.loadAndEdit("BETA");
        const auto session = namingUserPreset(stateOf(*s.processor), c.stored, c.shown);
        s.clickRow("ALPHA");
        s.processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
        s.tick();
        ASSERT_EQ(s.header.presetNameButton.getButtonText(), "*" + c.shown);
        EXPECT_TRUE(s.browser.saveButton->isEnabled());
        const auto before = s.filesOnDisk();

        click(*s.browser.saveButton);
        s.tick();
        const bool refused = juce::String(c.refusal).isNotEmpty();
        EXPECT_EQ(s.browser.confirmDialog->isVisible(), refused);
        EXPECT_EQ(refusalLine(*s.browser.confirmDialog), c.refusal);
        if (refused)
        {
            EXPECT_FALSE(s.browser.confirmDialog->confirmButton.isEnabled()) << "asking again cannot help";
            EXPECT_EQ(s.filesOnDisk(), before);
            EXPECT_EQ(s.header.presetNameButton.getButtonText(), "*" + c.shown);
            if (&c == &cases[1])
                savePictures(*s.productEditor, "browser-save-name-too-long-for-a-file");
            continue;
        }
        auto expectedFiles = before;
        expectedFiles.add(c.stored + ".qpzset");
        expectedFiles.sort(false);
        EXPECT_EQ(s.filesOnDisk(), expectedFiles);
        EXPECT_FLOAT_EQ(storedValues(s.file(c.stored))["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(s.current(), c.shown);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.shown);
    }
}

// A DELETE question left open while another program changes the folder. A refused load just
// before it (GAMMA's file no preset any more) has the list read again at the editor's next
// tick, which finds the preset in use in another file of its name, or its file written anew.
// The answer removes the file it asked about, or another only while it holds the bytes that
// one held when asked; otherwise it says the preset's file is already gone and removes nothing.
TEST(SharedPresetFolder, ADeleteQuestionLeftOpenRemovesOnlyTheBytesItAskedAbout)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const auto hiddenTwin = "BRA\xcd\x8fVO";  // a combining grapheme joiner inside
    const auto twinInstead = [utf8](const char* twin, bool sameBytes) {
        return [=](SharedFolder& s) {
            const auto text = s.file(sameBytes ? "BRAVO" : "Alpha").loadFileAsString();
            s.removeFile("BRAVO");
            ASSERT_TRUE(s.file(utf8(twin)).replaceWithText(text));
        };
    };
    const auto inodeOf = [](const juce::File& f) {
        struct stat info {};
        return ::stat(f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : ino_t { 0 };
    };
    // As `cat` or a shell's > writes: into the file at the path, created or cut short.
    const auto writeInto = [](const juce::File& f, const juce::String& text) {
        auto* out = std::fopen(f.getFullPathName().toRawUTF8(), "wb");
        ASSERT_NE(out, nullptr);
        const auto bytes = text.toStdString();
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        ASSERT_EQ(std::fclose(out), 0);
    };
    const auto rewrittenInPlace = [=](const char* target, const char* from) {
        return [=](SharedFolder& s) {
            const auto file = s.file(utf8(target));
            const auto inode = inodeOf(file);
            writeInto(file, s.file(from).loadFileAsString());
            ASSERT_EQ(inodeOf(file), inode) << "the same file";
        };
    };
    // Removed, and written again with ALPHA's bytes on the inode BRAVO's file had: files are
    // made until the file system hands that number out again (ext4 does at once), and that
    // one is named BRAVO. A file system that never does so leaves a file on another inode.
    const auto recreatedOnItsInode = [=](SharedFolder& s) {
        const auto inode = inodeOf(s.file("BRAVO"));
        const auto text = s.file("Alpha").loadFileAsString();
        s.removeFile("BRAVO");
        std::vector<juce::File> made;
        while (made.size() < 100 && (made.empty() || inodeOf(made.back()) != inode))
        {
            made.push_back(s.roots.presetsFolder().getChildFile(".made-" + juce::String(made.size())));
            writeInto(made.back(), text);
        }
        ASSERT_TRUE(made.back().moveFileTo(s.file("BRAVO")));
        made.pop_back();
        for (const auto& f : made)
            ASSERT_TRUE(f.deleteFile());
        if (inodeOf(s.file("BRAVO")) != inode)
            std::cout << "[   NOTE   ] this file system handed out no freed inode again\n";
    };
    const struct
    {
        const char* name;
        std::function<void(SharedFolder&)> whileAsked;
        const char* left;  // the file the list takes for BRAVO when the question is answered
        bool deleted;
        std::function<void(SharedFolder&)> beforeAsked = nullptr;  // unseen by the list
    } cases[] = {
        { "a twin by a combining grapheme joiner, other bytes", twinInstead(hiddenTwin, false), hiddenTwin, false },
        { "a twin by case, other bytes", twinInstead("Bravo", false), "Bravo", false },
        { "another instance saves BRAVO anew with other values",
          [](SharedFolder& s) {
              setPlainValue(s.otherInstance().valueTreeState, "InputGain", -2.0f);
              ASSERT_TRUE(s.otherInstance().presetManager->savePresetAs("BRAVO", { "hard" }));
          },
          "BRAVO", false },
        { "a twin by a combining grapheme joiner, the same bytes", twinInstead(hiddenTwin, true), hiddenTwin, true },
        { "BRAVO rewritten in place with ALPHA's bytes", rewrittenInPlace("BRAVO", "Alpha"), "BRAVO", false },
        { "BRAVO rewritten in place with its own bytes", rewrittenInPlace("BRAVO", "BRAVO"), "BRAVO", true },
        { "BRAVO removed and written again on its inode with ALPHA's bytes", recreatedOnItsInode, "BRAVO", false },
        // Its file gone when asked: the bytes BRAVO was loaded from are what the question is about.
        { "a twin by case before the question, the same bytes", [](SharedFolder&) {}, "Bravo", true,
          twinInstead("Bravo", true) },
        { "a twin by case before the question, rewritten with ALPHA's bytes", rewrittenInPlace("Bravo", "Alpha"),
          "Bravo", false, twinInstead("Bravo", true) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        setPlainValue(s.processor->valueTreeState, "InputGain", -7.0f);
        ASSERT_TRUE(s.manager.savePresetAs("BRAVO", { "hard" }));
        reopenBrowser(s);
        s.clickRow("ALPHA");
        s.clickRow("BRAVO");
        s.tick();
        s.garbleFile("Gamma");
        s.clickRow("GAMMA");
        ASSERT_EQ(s.current(), "BRAVO");
        ASSERT_EQ(s.selectedName(), "BRAVO");
        if (c.beforeAsked)
            c.beforeAsked(s);
        click(*s.browser.deleteButton);
        ASSERT_TRUE(s.browser.confirmDialog->isVisible());

        c.whileAsked(s);
        s.tick();
        ASSERT_TRUE(s.browser.confirmDialog->isVisible()) << "still about the same preset";
        const auto left = s.file(utf8(c.left));
        ASSERT_EQ(juce::File(s.manager.getCurrentPreset()->filePath), left) << "the list read the folder again";
        const auto leftBefore = left.loadFileAsString();
        click(s.browser.confirmDialog->confirmButton);
        s.tick();

        EXPECT_EQ(left.existsAsFile(), ! c.deleted);
        EXPECT_EQ(s.browser.confirmDialog->isVisible(), ! c.deleted);
        EXPECT_EQ(refusalLine(*s.browser.confirmDialog), c.deleted ? "" : "Not deleted: its file is already gone");
        if (! c.deleted)
        {
            EXPECT_EQ(left.loadFileAsString(), leftBefore);
            EXPECT_FALSE(s.browser.confirmDialog->confirmButton.isEnabled()) << "nothing is left to delete";
        }
        if (&c == &cases[0])
            savePictures(*s.productEditor, "browser-delete-question-left-open-refused");
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -7.0f) << "the values in use stay";
    }
}

// One press of an arrow steps into what the presets folder holds now, also when another
// program swapped the folder for one of other presets under a list that still has rows.
TEST(SharedPresetFolder, OnePressOfAnArrowStepsIntoASwappedFolder)
{
    const struct
    {
        const char* name;
        juce::StringArray newFolder;
        bool next;
        const char* loaded;
    } cases[] = {
        { "without BETA, next", { "Delta", "Echo", "Foxtrot" }, true, "DELTA" },
        { "without BETA, previous", { "Delta", "Echo", "Foxtrot" }, false, "FOXTROT" },
        { "with a BETA of its own, next", { "Beta", "Charlie", "Delta" }, true, "CHARLIE" },
        { "with a BETA of its own, previous", { "Beta", "Charlie", "Delta" }, false, "DELTA" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.clickRow("BETA");
        s.tick();
        ASSERT_TRUE(s.roots.presetsFolder().moveFileTo(s.roots.root.getChildFile("old presets")));
        ASSERT_TRUE(s.roots.presetsFolder().createDirectory().wasOk());
        for (const auto& name : c.newFolder)
            ASSERT_TRUE(s.file(name).replaceWithText(presetFileText({ "hard" }, { { "InputGain", "-4" } })));

        click(c.next ? static_cast<juce::Button&>(s.header.nextButton) : s.header.previousButton);
        s.tick();
        EXPECT_EQ(s.current(), c.loaded);
        EXPECT_EQ(s.selectedName(), c.loaded);
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), c.loaded);
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -4.0f);
        juce::StringArray shown;
        for (const auto& name : c.newFolder)
            shown.add(name.toUpperCase());
        EXPECT_EQ(s.listed(), shown);
    }
}

namespace
{
// The editor over 1,000 user presets, P0000 to P0999, with the browser open on ALL scrolled
// to the preset in use, INIT.
struct ThousandUserPresets : EditorWithPresets
{
    ThousandUserPresets()
    {
        productEditor->setVisible(true);
        EXPECT_TRUE(roots.presetsFolder().createDirectory().wasOk());
        const auto text = presetFileText({ "mix" }, { { "InputGain", "-5" } });
        for (int i = 0; i < 1000; ++i)
            EXPECT_TRUE(roots.presetsFolder().getChildFile("P" + juce::String(i).paddedLeft('0', 4) + ".qpzset")
                            .replaceWithText(text));
        click(header.presetNameButton);
        tick();
    }

    // A click on a column's row of the directory list, or on a preset's row.
    void clickRowOf(juce::ListBox& list, BrowserListBoxModel& model, const juce::String& name)
    {
        int row = -1;
        for (int i = 0; i < model.getNumRows() && row < 0; ++i)
            if (model.items[static_cast<std::size_t>(i)]->name == name)
                row = i;
        ASSERT_GE(row, 0) << name << " is not listed";
        list.scrollToEnsureRowIsOnscreen(row);
        auto* component = list.getComponentForRowNumber(row);
        ASSERT_NE(component, nullptr);
        const auto spot = productEditor->getLocalArea(component, component->getLocalBounds()).getCentre();
        clickAt(*productEditor, spot.translated(component->getWidth() / 4, 0), leftButton());
        tick();
    }
    void clickColumn(const juce::String& name) { clickRowOf(*browser.directoryList, *browser.directoryModel, name); }
    void clickPreset(const juce::String& name) { clickRowOf(*browser.presetList, *browser.presetModel, name); }

    int firstVisibleRow() { return browser.presetList->getRowContainingPosition(2, 2); }
};
} // namespace

// A column's list opens at its top when it does not list the preset in use, not where the
// column shown before was scrolled to.
TEST(PresetBrowserColumns, AColumnWithoutThePresetInUseOpensAtItsTop)
{
    const struct
    {
        const char* name;
        std::function<void(ThousandUserPresets&)> before;
        const char* column;
    } cases[] = {
        { "INIT in use, ALL scrolled to it, then USER", [](ThousandUserPresets&) {}, "USER" },
        { "P0990 in use, USER scrolled to it, then FACTORY",
          [](ThousandUserPresets& e) {
              e.clickColumn("USER");
              e.clickPreset("P0990");
          },
          "FACTORY" },
        { "P0500 deleted, ALL scrolled to its end, then USER",
          [](ThousandUserPresets& e) {
              e.clickPreset("P0500");
              e.confirm(*e.browser.deleteButton);
              e.browser.presetList->scrollToEnsureRowIsOnscreen(e.browser.presetModel->getNumRows() - 1);
          },
          "USER" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThousandUserPresets e;
        ASSERT_EQ(e.browser.presetModel->getNumRows(), static_cast<int>(e.manager.getVisiblePresets().size()));
        c.before(e);
        ASSERT_GT(e.firstVisibleRow(), 0) << "the column shown before is scrolled away from its top";

        e.clickColumn(c.column);
        EXPECT_EQ(e.firstVisibleRow(), 0);
        EXPECT_EQ(e.browser.presetList->getViewport()->getViewPositionY(), 0);
        EXPECT_EQ(e.browser.presetList->getNumSelectedRows(), 0);
        if (&c == &cases[0])
        {
            EXPECT_EQ(e.browser.presetModel->items.front()->name, "P0000");
            savePicture(onBackground(render(*e.productEditor)), "browser-user-column-of-1000-opens-at-top");
        }
    }
}

// The favourites as the settings file keeps them, star by star in the browser: one bad line
// or value costs only itself, and a star that cannot be stored does not stay.
namespace
{
struct FavouritesSession : EditorSession
{
    void openOnUser()
    {
        productEditor->setVisible(true);
        if (! browser.isVisible())
            click(header.presetNameButton);
        chooseDirectory("USER");
    }

    // In the column shown, as it stands: nothing here reads the list again.
    BrowserListBoxItem* rowOfPreset(const juce::String& name)
    {
        const int row = rowOf(name);
        if (row < 0)
            return nullptr;
        browser.presetList->scrollToEnsureRowIsOnscreen(row);
        return dynamic_cast<BrowserListBoxItem*>(browser.presetList->getComponentForRowNumber(row));
    }

    void star(const juce::String& name)
    {
        auto* item = rowOfPreset(name);
        ASSERT_NE(item, nullptr) << name << " is not listed";
        click(item->button);
    }

    // The star as drawn (the preset's mark); its button, which the next click toggles, agrees.
    bool starShown(const juce::String& name)
    {
        auto* item = rowOfPreset(name);
        if (item == nullptr || find(name) == nullptr)
        {
            ADD_FAILURE() << name << " is not listed";
            return false;
        }
        EXPECT_EQ(item->button.getToggleState(), find(name)->favourite) << name;
        return find(name)->favourite;
    }

    juce::String favouritesListed()
    {
        chooseDirectory("FAVOURITES");
        const auto names = listed().joinIntoString(", ");
        chooseDirectory("USER");
        return names;
    }
};

juce::String favouritesOfANewSession()
{
    const auto processor = productProcessor();
    juce::StringArray names;
    for (const auto* preset : processor->presetManager->presets)
        if (preset->favourite)
            names.add(preset->name);
    return names.joinIntoString(", ");
}

// A first session saves ALPHA and BRAVO and stars ALPHA; a new session shows the star.
void starAlphaBesideBravo()
{
    {
        FavouritesSession first;
        ASSERT_TRUE(first.manager.savePresetAs("Alpha", {}));
        ASSERT_TRUE(first.manager.savePresetAs("Bravo", {}));
        first.openOnUser();
        first.star("ALPHA");
        ASSERT_TRUE(first.starShown("ALPHA"));
    }
    ASSERT_EQ(favouritesOfANewSession(), "ALPHA");
}

// Every key and value of a compressed settings file is UTF-8, as earlier versions read them.
bool readableByEarlierVersions(const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() < 8)
        return false;
    juce::MemoryInputStream compressed(static_cast<const char*>(bytes.getData()) + 4, bytes.getSize() - 4, false);
    juce::GZIPDecompressorInputStream expanding(compressed);
    juce::MemoryBlock expanded;
    expanding.readIntoMemoryBlock(expanded);
    return expanded.getSize() >= 4
           && Utf8Text::isValid(static_cast<const char*>(expanded.getData()) + 4, expanded.getSize() - 4);
}

// A home folder whose name is not UTF-8 and no XDG_CONFIG_HOME: there is no settings file.
class HomeWithoutSettings
{
public:
    HomeWithoutSettings()
    {
        for (auto& [name, value] : saved)
            if (const char* v = std::getenv(name))
                value = v;
        ::setenv("HOME", "/tmp/h\xe0me", 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    ~HomeWithoutSettings()
    {
        for (const auto& [name, value] : saved)
            if (value.has_value())
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
    }

    HomeWithoutSettings(const HomeWithoutSettings&) = delete;
    HomeWithoutSettings& operator=(const HomeWithoutSettings&) = delete;

private:
    std::pair<const char*, std::optional<std::string>> saved[2] { { "HOME", {} }, { "XDG_CONFIG_HOME", {} } };
};

const std::string productEntry = "Vantor Multiband Compressor";
} // namespace

// ALPHA starred in one session; then the settings file is changed as the row says (for the
// next session only, where it says so); the next session stars BRAVO; a new session after it
// sees what was stored.
TEST(FavouriteStars, OneBadLineCostsOnlyItselfAndAStarThatCannotBeStoredGoesBack)
{
    using Damage = std::function<std::shared_ptr<void>(const juce::File& settings)>;
    const auto replaceWith = [](juce::MemoryBlock bytes) -> Damage {
        return [bytes](const juce::File& settings) {
            EXPECT_TRUE(settings.replaceWithData(bytes.getData(), bytes.getSize()));
            return std::shared_ptr<void>();
        };
    };
    const struct
    {
        const char* name;
        Damage damage;
        bool alphaOnOpening;
        bool bravoStored;  // the star stays and the file is written
        juce::StringArray nextSession;
    } cases[] = {
        { "a Latin-1 favourites line beside ALPHA's",
          replaceWith(compressedSettings(
              settingsBody({ { "product", productEntry }, { "favourites", "USER/ALPHA\nUSER/Voil\xe0\n" } }))),
          true, true, { "ALPHA", "BRAVO" } },
        { "a key that is not UTF-8 elsewhere in the file",
          replaceWith(compressedSettings(settingsBody({ { "product", productEntry },
                                                        { "upd\xe0te", "http://127.0.0.1:1/" },
                                                        { "favourites", "USER/ALPHA\n" } }))),
          true, true, { "ALPHA", "BRAVO" } },
        { "a favourites value of bad bytes only",
          replaceWith(compressedSettings(
              settingsBody({ { "product", productEntry }, { "favourites", "\xc0\xaf\xff\n\xe0" } }))),
          false, true, { "BRAVO" } },
        { "a settings file of garbage", replaceWith(juce::MemoryBlock("\x01\x02\x03\x04garbage", 11)), false,
          false, {} },
        { "a settings folder that cannot be written",
          [](const juce::File& settings) {
              return std::shared_ptr<void>(std::make_shared<ReadOnlyFolder>(settings.getParentDirectory()));
          },
          true, false, { "ALPHA" } },
        { "no settings file (a home folder whose name is not UTF-8)",
          [](const juce::File&) { return std::shared_ptr<void>(std::make_shared<HomeWithoutSettings>()); }, false,
          false, { "ALPHA" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryRoots roots;
        const auto settings = settingsFileLocation();
        ASSERT_NO_FATAL_FAILURE(starAlphaBesideBravo());

        {
            const auto undo = c.damage(settings);
            juce::MemoryBlock before;
            settings.loadFileAsData(before);
            {
                FavouritesSession second;
                second.openOnUser();
                EXPECT_EQ(second.starShown("ALPHA"), c.alphaOnOpening);
                EXPECT_FALSE(second.starShown("BRAVO"));

                second.star("BRAVO");
                EXPECT_EQ(second.starShown("BRAVO"), c.bravoStored);
                EXPECT_EQ(second.starShown("ALPHA"), c.alphaOnOpening);
                auto expectedListed = c.bravoStored ? c.nextSession : juce::StringArray();
                if (! c.bravoStored && c.alphaOnOpening)
                    expectedListed.add("ALPHA");
                EXPECT_EQ(second.favouritesListed(), expectedListed.joinIntoString(", "));

                juce::MemoryBlock after;
                settings.loadFileAsData(after);
                EXPECT_EQ(after != before, c.bravoStored) << "the settings file is written when the star stays";
                if (c.bravoStored)
                {
                    EXPECT_TRUE(readableByEarlierVersions(after)) << "the bad bytes are not written back";
                }
            }
            juce::MemoryBlock closed;
            settings.loadFileAsData(closed);
            if (! c.bravoStored)
            {
                EXPECT_EQ(closed, before) << "closing the session leaves the file as it was";
            }
        }
        EXPECT_EQ(favouritesOfANewSession(), c.nextSession.joinIntoString(", "));
    }
}

// A preset that SAVE replaces: the new bytes reach the disk before they take its name, and the
// folder after the rename, so that a power cut leaves the old preset or the new one, never an
// empty file; a failed sync of the new file, before the rename, is a save that did not happen,
// while once it took the preset's name the preset holds the new values and shows as saved,
// whatever the folder's sync says. A file without any write bit is the user's way to keep a
// preset as it is (root saves too here); a replaced file keeps its permissions and its group,
// and its new bytes are open to no one else at any moment, not even before they take its name.
TEST(SharedPresetFolder, ASaveReachesTheDiskBeforeItReplacesAPresetAndKeepsItsProtection)
{
    enum class Ask { save, saveAsOverListed };
    enum class FailedSync { none, newFile, folder };
    const struct
    {
        const char* name;
        mode_t mode;  // BETA's file's permissions before
        Ask ask;
        FailedSync failedSync;
        const char* line;  // the question's refusal; empty when it saved
        bool anotherGroup = false;  // BETA's file belongs to a group the saver is not in
    } cases[] = {
        { "SAVE, confirmed", 0644, Ask::save, FailedSync::none, "" },
        { "save-as over BETA, confirmed", 0644, Ask::saveAsOverListed, FailedSync::none, "" },
        { "SAVE of a private preset", 0600, Ask::save, FailedSync::none, "" },
        { "save-as over a private preset", 0600, Ask::saveAsOverListed, FailedSync::none, "" },
        { "SAVE of a preset its group may write", 0664, Ask::save, FailedSync::none, "" },
        { "SAVE of a preset only another group may read", 0640, Ask::save, FailedSync::none, "", true },
        { "SAVE of a write-protected preset", 0444, Ask::save, FailedSync::none,
          "Not saved: the preset's file is read-only" },
        { "save-as over a write-protected preset", 0444, Ask::saveAsOverListed, FailedSync::none,
          "Not saved: the preset's file is read-only" },
        { "SAVE of a preset only its owner may read, write-protected", 0400, Ask::save, FailedSync::none,
          "Not saved: the preset's file is read-only" },
        { "SAVE, the disk fails the new file's sync", 0644, Ask::save, FailedSync::newFile,
          "Not saved: the disk reported an error" },
        // Renamed before the folder's sync failed: the preset holds the new values.
        { "SAVE, the disk fails the folder's sync", 0644, Ask::save, FailedSync::folder, "" },
        { "save-as over BETA, the disk fails the folder's sync", 0644, Ask::saveAsOverListed, FailedSync::folder,
          "" },
    };
    const auto statOf = [](const juce::File& f) {
        struct stat info {};
        EXPECT_EQ(::stat(f.getFullPathName().toRawUTF8(), &info), 0) << f.getFullPathName();
        return info;
    };
    const auto permissionsOf = [&](const juce::File& f) { return statOf(f).st_mode & 07777; };
    const auto isNewFile = [](const std::string& path) {
        return path.find("/.qpzset-") != std::string::npos && juce::String(path).endsWith(".tmp");
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        s.loadAndEdit("BETA");
        const auto beta = s.file("Beta");
        ASSERT_EQ(::chmod(beta.getFullPathName().toRawUTF8(), c.mode), 0);
        // Only root may give a file a group it is not in.
        if (c.anotherGroup && ::geteuid() != 0)
            continue;
        const gid_t group = c.anotherGroup ? 12345 : ::getegid();
        ASSERT_EQ(::chown(beta.getFullPathName().toRawUTF8(), static_cast<uid_t>(-1), group), 0);
        const auto folder = std::filesystem::canonical(s.roots.presetsFolder().getFullPathName().toStdString()).string();
        juce::MemoryBlock before;
        ASSERT_TRUE(beta.loadFileAsData(before));

        std::vector<disklog::Call> calls;
        {
            const disklog::Recording recording([&](const std::string& path) {
                return (c.failedSync == FailedSync::newFile && isNewFile(path))
                    || (c.failedSync == FailedSync::folder && path == folder);
            });
            if (c.ask == Ask::save)
                s.confirm(*s.browser.saveButton);
            else
            {
                s.saveAs("beta");
                ASSERT_TRUE(s.browser.confirmDialog->isVisible());
                click(s.browser.confirmDialog->confirmButton);
            }
            s.tick();
            calls = recording.calls();
        }
        juce::MemoryBlock after;
        ASSERT_TRUE(beta.loadFileAsData(after));
        EXPECT_EQ(filesHolding(s, "BETA"), 1);
        EXPECT_EQ(s.filesOnDisk(), juce::StringArray({ "Alpha.qpzset", "Beta.qpzset", "Gamma.qpzset" }))
            << "no temporary file is left";
        EXPECT_EQ(permissionsOf(beta), c.mode);
        EXPECT_EQ(statOf(beta).st_gid, group);
        // The new file from its creation to its rename: never open to more than BETA was.
        for (const auto& k : calls)
            if (isNewFile(k.path))
            {
                SCOPED_TRACE(k.path + " call " + std::to_string(static_cast<int>(k.kind)));
                EXPECT_GE(k.mode, 0);
                EXPECT_EQ(static_cast<mode_t>(k.mode) & ~c.mode, 0u) << std::oct << k.mode;
                if (k.group != group)
                {
                    EXPECT_EQ(k.mode & 077, 0) << std::oct << k.mode << " for group " << k.group;
                }
            }

        if (std::string(c.line).empty())
        {
            EXPECT_FALSE(s.browser.confirmDialog->isVisible());
            EXPECT_NE(after, before) << "BETA holds the new values";
            EXPECT_EQ(recordedPreset(*s.processor), "BETA user modified 0");
            // The new file's sync, then the rename over BETA, then the folder's sync.
            const auto at = [&](auto&& is) {
                return std::find_if(calls.begin(), calls.end(), is) - calls.begin();
            };
            const auto newFileSynced = at([&](const disklog::Call& k) { return k.kind == disklog::Call::Kind::sync && isNewFile(k.path); });
            const auto renamed = at([&](const disklog::Call& k) {
                return k.kind == disklog::Call::Kind::rename && isNewFile(k.path)
                    && k.to == beta.getFullPathName().toStdString();
            });
            const auto folderSynced = at([&](const disklog::Call& k) { return k.kind == disklog::Call::Kind::sync && k.path == folder; });
            const auto none = static_cast<std::ptrdiff_t>(calls.size());
            EXPECT_LT(newFileSynced, none) << "the new file never reached the disk";
            EXPECT_LT(renamed, none) << "it was never moved over BETA";
            EXPECT_LT(newFileSynced, renamed) << "moved over BETA before its bytes reached the disk";
            EXPECT_LT(folderSynced, none) << "the folder never reached the disk";
            EXPECT_GT(folderSynced, renamed) << "the folder was synced before the rename";
            continue;
        }

        EXPECT_TRUE(s.browser.confirmDialog->isVisible()) << "the question stays open";
        EXPECT_EQ(refusalLine(*s.browser.confirmDialog), c.line);
        EXPECT_FLOAT_EQ(plainValue(s.processor->valueTreeState, "InputGain"), -11.0f);
        EXPECT_EQ(recordedPreset(*s.processor), "BETA user modified 1");
        if (c.mode == 0444 && c.ask == Ask::save)
            savePictures(*s.productEditor, "browser-save-refused-read-only");
        EXPECT_EQ(after, before) << "BETA was replaced";
        if (c.mode == 0444 || c.mode == 0400)
        {
            // Once the user lifts the protection, the same question saves.
            ASSERT_EQ(::chmod(beta.getFullPathName().toRawUTF8(), c.mode | 0200), 0);
            click(s.browser.confirmDialog->confirmButton);
            s.tick();
            EXPECT_FALSE(s.browser.confirmDialog->isVisible());
            ASSERT_TRUE(beta.loadFileAsData(after));
            EXPECT_NE(after, before);
            EXPECT_EQ(permissionsOf(beta), c.mode | 0200);
        }
    }
}

namespace
{
// What a symbolic link holds, or nothing when the path is no link.
std::string linkText(const juce::File& link)
{
    char buffer[PATH_MAX] {};
    const auto n = ::readlink(link.getFullPathName().toRawUTF8(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

void makeLink(const juce::File& link, const std::string& text)
{
    ASSERT_TRUE(link.getParentDirectory().createDirectory());
    ASSERT_EQ(::symlink(text.c_str(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

// Every entry of a folder, hidden ones too, in name order.
juce::StringArray entriesOf(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}

std::string canonicalPath(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    return error ? std::string() : canonical.string();
}

// A path as the system resolves it, for a file that may be gone: its folder's canonical
// path and its own name (a path the program built from a relative link holds "..").
std::string resolvedPath(const std::string& path)
{
    const std::filesystem::path p(path);
    return canonicalPath(p.parent_path().string()) + "/" + p.filename().string();
}

// Where in calls a file was created in folder (other than the one it replaces), synced,
// renamed over `replaced`, and where folder was synced after that; -1 for what did not happen.
struct Replacement
{
    std::string newFile;
    std::ptrdiff_t created = -1, synced = -1, renamed = -1, folderSynced = -1;
};

Replacement replacementIn(const std::vector<disklog::Call>& calls, const std::string& folder,
                          const std::string& replaced)
{
    Replacement r;
    for (std::size_t i = 0; i < calls.size(); ++i)
    {
        const auto& k = calls[i];
        const auto at = static_cast<std::ptrdiff_t>(i);
        if (k.kind == disklog::Call::Kind::create && r.created < 0 && k.path != replaced
            && std::filesystem::path(k.path).parent_path() == folder)
        {
            r.newFile = k.path;
            r.created = at;
        }
        else if (k.kind == disklog::Call::Kind::sync && ! r.newFile.empty() && k.path == r.newFile && r.synced < 0)
            r.synced = at;
        else if (k.kind == disklog::Call::Kind::rename && resolvedPath(k.path) == r.newFile
                 && resolvedPath(k.to) == replaced)
            r.renamed = at;
        else if (k.kind == disklog::Call::Kind::sync && k.path == folder && r.renamed >= 0 && r.folderSynced < 0)
            r.folderSynced = at;
    }
    return r;
}
} // namespace

// A preset kept in a synced folder and linked into the presets folder, by an absolute or a
// relative link or through another link: SAVE and SAVE AS write the file at the end of the
// links (the new file made beside it, renamed over it, its folder synced), and every link
// stays as it was; the synced file keeps its own name. A linked file without any write bit
// is refused as any preset's. A link whose file went is written where it points.
TEST(SharedPresetFolder, ASaveOfALinkedPresetWritesTheFileItLeadsTo)
{
    enum class Ask { save, saveAsOverListed, saveAsNew };
    const struct
    {
        const char* name;
        const char* link;         // what the preset's link holds; "{root}" stands for the test's root
        const char* throughLink;  // what Links/beta holds when the first link leads through it
        Ask ask;
        mode_t mode;       // the synced file's permissions before
        const char* line;  // the question's refusal; empty when it saved
    } cases[] = {
        { "SAVE, an absolute link", "{root}/Sync/Beta-synced.qpzset", nullptr, Ask::save, 0644, "" },
        { "save-as over BETA, an absolute link", "{root}/Sync/Beta-synced.qpzset", nullptr, Ask::saveAsOverListed,
          0644, "" },
        { "SAVE, a relative link", "../../../../Sync/Beta-synced.qpzset", nullptr, Ask::save, 0644, "" },
        { "save-as over BETA, a relative link", "../../../../Sync/Beta-synced.qpzset", nullptr,
          Ask::saveAsOverListed, 0644, "" },
        { "SAVE, a relative link to an absolute one", "../../../../Links/beta", "{root}/Sync/Beta-synced.qpzset",
          Ask::save, 0644, "" },
        { "SAVE, an absolute link to a relative one", "{root}/Links/beta", "../Sync/Beta-synced.qpzset", Ask::save,
          0644, "" },
        { "SAVE, a private linked preset", "{root}/Sync/Beta-synced.qpzset", nullptr, Ask::save, 0600, "" },
        { "SAVE, the linked file write-protected", "{root}/Sync/Beta-synced.qpzset", nullptr, Ask::save, 0444,
          "Not saved: the preset's file is read-only" },
        { "save-as over BETA, the linked file write-protected", "../../../../Sync/Beta-synced.qpzset", nullptr,
          Ask::saveAsOverListed, 0444, "Not saved: the preset's file is read-only" },
        { "save-as DELTA, a link whose file went", "{root}/Sync/Delta-synced.qpzset", nullptr, Ask::saveAsNew, 0644,
          "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        const auto root = s.roots.root.getFullPathName().toStdString();
        const auto withRoot = [&](const char* text) {
            return juce::String(text).replace("{root}", juce::String(root)).toStdString();
        };
        const auto sync = s.roots.root.getChildFile("Sync");
        ASSERT_TRUE(sync.createDirectory());
        const bool isNew = c.ask == Ask::saveAsNew;
        const auto link = s.file(isNew ? "Delta" : "Beta");
        const auto synced = sync.getChildFile(isNew ? "Delta-synced.qpzset" : "Beta-synced.qpzset");
        if (! isNew)
        {
            ASSERT_TRUE(s.file("Beta").moveFileTo(synced));
            ASSERT_EQ(::chmod(synced.getFullPathName().toRawUTF8(), c.mode), 0);
        }
        makeLink(link, withRoot(c.link));
        if (c.throughLink != nullptr)
            makeLink(s.roots.root.getChildFile("Links/beta"), withRoot(c.throughLink));
        reopenBrowser(s);
        s.loadAndEdit("BETA");
        ASSERT_EQ(s.current(), "BETA");
        const auto presetsBefore = entriesOf(s.roots.presetsFolder());
        const auto syncBefore = entriesOf(sync);
        juce::MemoryBlock before;
        if (! isNew)
        {
            ASSERT_TRUE(synced.loadFileAsData(before));
        }

        std::vector<disklog::Call> calls;
        {
            const disklog::Recording recording;
            switch (c.ask)
            {
                case Ask::save: s.confirm(*s.browser.saveButton); break;
                case Ask::saveAsOverListed:
                    s.saveAs("beta");
                    ASSERT_TRUE(s.browser.confirmDialog->isVisible());
                    click(s.browser.confirmDialog->confirmButton);
                    break;
                case Ask::saveAsNew: s.saveAs("Delta"); break;
            }
            s.tick();
            calls = recording.calls();
        }

        EXPECT_EQ(linkText(link), withRoot(c.link)) << "the link stays as it was";
        if (c.throughLink != nullptr)
        {
            EXPECT_EQ(linkText(s.roots.root.getChildFile("Links/beta")), withRoot(c.throughLink));
        }
        EXPECT_EQ(entriesOf(s.roots.presetsFolder()), presetsBefore) << "no file added or left in the presets folder";
        juce::StringArray syncAfter = syncBefore;
        if (isNew && std::string(c.line).empty())
            syncAfter.add(synced.getFileName());
        EXPECT_EQ(entriesOf(sync), syncAfter) << "the synced file keeps its name and nothing is left beside it";

        if (! std::string(c.line).empty())
        {
            EXPECT_TRUE(s.browser.confirmDialog->isVisible()) << "the question stays open";
            EXPECT_EQ(refusalLine(*s.browser.confirmDialog), c.line);
            juce::MemoryBlock after;
            EXPECT_TRUE(synced.loadFileAsData(after));
            EXPECT_EQ(after, before) << "the linked file was changed";
            EXPECT_EQ(recordedPreset(*s.processor), "BETA user modified 1");
            continue;
        }

        const auto saved = isNew ? juce::String("DELTA") : juce::String("BETA");
        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        EXPECT_FALSE(s.browser.saveAsDialog->isVisible()) << refusalLine(*s.browser.saveAsDialog);
        EXPECT_FLOAT_EQ(storedValues(synced)["InputGain"].getFloatValue(), -11.0f) << "the linked file holds the edit";
        EXPECT_FLOAT_EQ(storedValues(link)["InputGain"].getFloatValue(), -11.0f);
        EXPECT_EQ(recordedPreset(*s.processor), saved + " user modified 0");
        EXPECT_EQ(s.header.presetNameButton.getButtonText(), saved);
        if (! isNew)
        {
            struct stat info {};
            EXPECT_EQ(::stat(synced.getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.mode);
        }

        // Made beside the synced file, on the disk before it took its name, the synced folder
        // on the disk after that.
        const auto syncFolder = canonicalPath(sync.getFullPathName().toStdString());
        const auto r = replacementIn(calls, syncFolder, syncFolder + "/" + synced.getFileName().toStdString());
        EXPECT_GE(r.created, 0) << "no new file was made beside the synced file";
        EXPECT_GT(r.synced, r.created) << "the new file never reached the disk";
        EXPECT_GT(r.renamed, r.synced) << "renamed over the synced file before it reached the disk, or never";
        EXPECT_GT(r.folderSynced, r.renamed) << "the synced folder was not synced after the rename";
        for (const auto& k : calls)
            if (! isNew && resolvedPath(k.path) == r.newFile)
            {
                EXPECT_EQ(static_cast<mode_t>(k.mode) & ~c.mode, 0u) << "open to more than the preset: " << std::oct << k.mode;
            }
    }
}

// ALPHA starred in one session; the settings file then arranged as the row says; the next
// session stars BRAVO. The settings file gets a preset's care: a link (into a dotfiles folder,
// as GNU stow makes them) has the file it leads to written and stays, its permissions stay and
// the new bytes are open to no one else meanwhile, a file without any write bit is left as it
// is, and a new file, hidden and not named as a settings file, reaches the disk before it takes
// the old one's place. Where the file is not replaced, or the disk fills up while it is
// written, the star goes back and the old file stays whole.
TEST(FavouriteStars, TheSettingsFileKeepsItsLinkItsPermissionsAndItsProtection)
{
    // Returns the file that holds the settings from then on.
    using Arrange = std::function<juce::File(const juce::File& settings, const juce::File& root)>;
    const auto stays = [](const juce::File& settings, const juce::File&) { return settings; };
    const auto linkedInto = [](const char* text, bool fileGoes) -> Arrange {
        return [text, fileGoes](const juce::File& settings, const juce::File& root) {
            const auto holder = root.getChildFile("dotfiles/vantor").getChildFile(settings.getFileName());
            EXPECT_TRUE(holder.getParentDirectory().createDirectory());
            EXPECT_TRUE(settings.moveFileTo(holder));
            makeLink(settings, juce::String(text).replace("{root}", root.getFullPathName()).toStdString());
            if (fileGoes)
            {
                EXPECT_TRUE(holder.deleteFile());
            }
            return holder;
        };
    };
    const struct
    {
        const char* name;
        Arrange arrange;
        mode_t mode;           // the settings file's permissions before
        std::size_t diskRoom;  // what the disk takes beside the settings file before it is full; 0: enough
        bool bravoStored;      // the star stays and the file is written
        const char* nextSession;
    } cases[] = {
        { "a link into a dotfiles folder", linkedInto("{root}/dotfiles/vantor/Vantor Multiband Compressor.settings", false),
          0644, 0, true, "ALPHA, BRAVO" },
        { "a relative link, as GNU stow makes them",
          linkedInto("../../../dotfiles/vantor/Vantor Multiband Compressor.settings", false), 0644, 0, true,
          "ALPHA, BRAVO" },
        { "a link whose file went, its folder there",
          linkedInto("../../../dotfiles/vantor/Vantor Multiband Compressor.settings", true), 0644, 0, true, "BRAVO" },
        { "a private settings file", stays, 0600, 0, true, "ALPHA, BRAVO" },
        { "a private linked settings file",
          linkedInto("{root}/dotfiles/vantor/Vantor Multiband Compressor.settings", false), 0600, 0, true,
          "ALPHA, BRAVO" },
        { "a write-protected settings file", stays, 0444, 0, false, "ALPHA" },
        { "a write-protected linked settings file",
          linkedInto("../../../dotfiles/vantor/Vantor Multiband Compressor.settings", false), 0444, 0, false,
          "ALPHA" },
        { "a disk that fills up while the star is written", stays, 0644, 8, false, "ALPHA" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryRoots roots;
        const auto settings = settingsFileLocation();
        ASSERT_NO_FATAL_FAILURE(starAlphaBesideBravo());

        const auto holder = c.arrange(settings, roots.root);
        const auto link = linkText(settings);
        if (holder.existsAsFile())
        {
            ASSERT_EQ(::chmod(holder.getFullPathName().toRawUTF8(), c.mode), 0);
        }
        const auto folder = canonicalPath(holder.getParentDirectory().getFullPathName().toStdString());
        const auto holderPath = folder + "/" + holder.getFileName().toStdString();

        std::vector<disklog::Call> calls;
        juce::MemoryBlock before;
        juce::StringArray entriesBefore;
        {
            FavouritesSession second;
            second.openOnUser();
            // A link whose file went has it written anew as the session opens.
            holder.loadFileAsData(before);
            entriesBefore = entriesOf(holder.getParentDirectory());
            {
                disklog::Recording recording;
                if (c.diskRoom > 0)
                    recording.fillDisk(c.diskRoom, [folder](const std::string& path) {
                        return std::filesystem::path(path).parent_path() == folder;
                    });
                second.star("BRAVO");
                calls = recording.calls();
            }
            EXPECT_EQ(second.starShown("BRAVO"), c.bravoStored);
            EXPECT_EQ(second.starShown("ALPHA"), juce::String(c.nextSession).contains("ALPHA"));
        }

        EXPECT_EQ(linkText(settings), link) << "the link stays as it was";
        juce::MemoryBlock after;
        EXPECT_TRUE(holder.loadFileAsData(after));
        EXPECT_EQ(after != before, c.bravoStored) << "written only when the star stays";
        struct stat info {};
        EXPECT_EQ(::stat(holder.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(entriesOf(holder.getParentDirectory()), entriesBefore) << "no new file is left beside it";
        EXPECT_EQ(favouritesOfANewSession(), juce::String(c.nextSession));

        const auto r = replacementIn(calls, folder, holderPath);
        for (const auto& k : calls)
            if (! r.newFile.empty() && resolvedPath(k.path) == r.newFile)
            {
                EXPECT_EQ(static_cast<mode_t>(k.mode) & ~c.mode, 0u) << "open to more than the settings: " << std::oct << k.mode;
            }
        if (c.bravoStored)
        {
            const auto newName = juce::File(r.newFile).getFileName();
            EXPECT_TRUE(newName.startsWithChar('.') && ! newName.endsWith(".settings")) << newName;
            EXPECT_GE(r.created, 0) << "no new file was made beside the settings file";
            EXPECT_GT(r.synced, r.created) << "the new file never reached the disk";
            EXPECT_GT(r.renamed, r.synced) << "renamed over the settings file before it reached the disk, or never";
            EXPECT_GT(r.folderSynced, r.renamed) << "its folder was not synced after the rename";
        }
    }
}

namespace
{
// What a row makes the calls on extended attributes answer while a save runs: each call of a
// kind on an attribute whose name starts so (any, for an empty start) fails with the errno.
struct AttributeRefusal
{
    disklog::Call::Kind kind;
    const char* start;
    int error;
};

std::function<int(disklog::Call::Kind, const std::string&)> refusing(std::vector<AttributeRefusal> refusals)
{
    return [refusals](disklog::Call::Kind kind, const std::string& attribute) {
        for (const auto& r : refusals)
            if (r.kind == kind && attribute.rfind(r.start, 0) == 0)
                return r.error;
        return 0;
    };
}

// What a file manager and a sync tool keep on a file, a value with a zero byte too.
const std::map<std::string, std::string> keptAttributes {
    { "user.xdg.tags", "bass,live" },
    { "user.xdg.comment", "kept for the Sunday set" },
    { "user.sync.id", std::string("\x00\x01\xfe\x7f-4411", 9) },
};

const char* const sharedWithOneMore = "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---";
const char* const folderLetsAnotherRead = "user::rwx,user:4242:r-x,group::r-x,mask::r-x,other::---";
constexpr uid_t unprivilegedSaver = 65534;

// The effective user the unprivileged one's while it lives, when run as root: a saver outside
// the preset's group and without root's right to write anything.
class AsUnprivilegedSaver
{
public:
    AsUnprivilegedSaver()
    {
        if (::geteuid() == 0)
        {
            EXPECT_EQ(::seteuid(unprivilegedSaver), 0);
            asRoot = true;
        }
    }
    ~AsUnprivilegedSaver()
    {
        if (asRoot)
        {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    AsUnprivilegedSaver(const AsUnprivilegedSaver&) = delete;
    AsUnprivilegedSaver& operator=(const AsUnprivilegedSaver&) = delete;

private:
    bool asRoot = false;
};

struct FileState
{
    juce::MemoryBlock bytes;
    mode_t mode = 0;
    std::string accessList;
    std::map<std::string, std::string> attributes;
};

FileState stateOf(const juce::File& file)
{
    FileState state;
    EXPECT_TRUE(file.loadFileAsData(state.bytes)) << file.getFullPathName();
    struct stat info {};
    EXPECT_EQ(::stat(file.getFullPathName().toRawUTF8(), &info), 0);
    state.mode = info.st_mode & 07777;
    const auto path = canonicalPath(file.getFullPathName().toStdString());
    state.accessList = fileaccess::accessListOf(path);
    state.attributes = fileaccess::userAttributesOf(path);
    return state;
}

// From its creation to its rename, the new file is open to its owner alone or to exactly
// whom the saved file is open to, and it is so before its first byte.
void expectOpenOnlyAsTheSavedFile(const std::vector<disklog::Call>& calls,
                                  const std::function<bool(const std::string&)>& isNewFile, const FileState& saved)
{
    bool written = false;
    for (const auto& k : calls)
        if (isNewFile(k.path))
        {
            SCOPED_TRACE(k.path + " call " + std::to_string(static_cast<int>(k.kind)) + " " + k.attribute);
            if (fileaccess::openToOthers(k.mode, k.accessList) || (k.kind == disklog::Call::Kind::write && ! written))
            {
                EXPECT_EQ(fileaccess::aclText(k.accessList), fileaccess::aclText(saved.accessList));
                EXPECT_EQ(static_cast<mode_t>(k.mode), saved.mode) << std::oct << k.mode;
            }
            written = written || k.kind == disklog::Call::Kind::write;
        }
    EXPECT_TRUE(written) << "no byte reached the new file";
}
} // namespace

// SAVE gives the preset's new file to exactly the people its old one was open to, its POSIX
// ACL whole and no folder's default entries (a preset without an ACL stays without one),
// from the moment the new file is made; its user extended attributes stay too. A saver
// outside its group cannot give the new file that group: as with permission bits, others
// and the new owning group get only what every one of them had, and the named entries stay.
// Where the ACL or the attributes cannot be kept, SAVE says so and the preset stays as it
// was. A file system that keeps neither is no reason to refuse.
TEST(SharedPresetFolder, ASaveKeepsWhoMayOpenThePresetAndItsAttributes)
{
    using Kind = disklog::Call::Kind;
    const struct
    {
        const char* name;
        mode_t mode;                // BETA's permission bits before any ACL
        const char* acl;            // BETA's ACL; empty: none
        const char* folderDefault;  // the presets folder's default ACL; empty: none
        bool attributes;            // BETA carries keptAttributes
        std::vector<AttributeRefusal> refused;
        const char* line;               // the question's refusal; empty when it saved
        const char* aclAfter = nullptr;  // the saved file's ACL where it is not BETA's
        bool savedFromOutsideItsGroup = false;
    } cases[] = {
        { "an ACL that shares it with one more user", 0640, sharedWithOneMore, "", false, {}, "" },
        { "an ACL of its own in a folder whose default ACL lets others in", 0640,
          "user::rw-,group::r--,group:4343:rw-,mask::rw-,other::---", folderLetsAnotherRead, false, {}, "" },
        { "a private preset in a folder whose default ACL lets another user read", 0600, "", folderLetsAnotherRead,
          false, {}, "" },
        { "user attributes: tags, a comment, a sync tool's id", 0644, "", "", true, {}, "" },
        { "an ACL and attributes, saved by a user outside its group", 0640,
          "user::rw-,user:4242:rw-,group::rw-,group:4343:r--,mask::rw-,other::r--", "", true, {}, "",
          "user::rw-,user:4242:rw-,group::r--,group:4343:r--,mask::rw-,other::r--", true },
        { "a file system that keeps no ACLs nor attributes", 0644, "", "", false,
          { { Kind::getAttribute, "", ENOTSUP },
            { Kind::listAttributes, "", ENOTSUP },
            { Kind::setAttribute, "", ENOTSUP },
            { Kind::removeAttribute, "", ENOTSUP } },
          "" },
        { "its ACL cannot be read", 0640, sharedWithOneMore, "", false,
          { { Kind::getAttribute, "system.posix_acl_access", EACCES } },
          "Not saved: the preset's access list (ACL) cannot be kept" },
        { "the new file refuses its ACL", 0640, sharedWithOneMore, "", false,
          { { Kind::setAttribute, "system.posix_acl_access", EPERM } },
          "Not saved: the preset's access list (ACL) cannot be kept" },
        { "the folder's default ACL cannot be taken off the new file", 0600, "", folderLetsAnotherRead, false,
          { { Kind::removeAttribute, "system.posix_acl_access", EPERM } },
          "Not saved: the preset's access list (ACL) cannot be kept" },
        { "an attribute cannot be read", 0644, "", "", true, { { Kind::getAttribute, "user.", EACCES } },
          "Not saved: the preset's extended attributes cannot be kept" },
        { "the new file refuses an attribute", 0644, "", "", true, { { Kind::setAttribute, "user.", EPERM } },
          "Not saved: the preset's extended attributes cannot be kept" },
    };
    const auto isNewFile = [](const std::string& path) {
        return path.find("/.qpzset-") != std::string::npos && juce::String(path).endsWith(".tmp");
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only root may give the preset a group and an owner other than its own.
        if (c.savedFromOutsideItsGroup && ::geteuid() != 0)
            continue;
        SharedFolder s;
        s.loadAndEdit("BETA");
        const auto beta = s.file("Beta");
        const auto betaPath = beta.getFullPathName().toStdString();
        const auto folder = s.roots.presetsFolder().getFullPathName().toStdString();
        ASSERT_EQ(::chmod(betaPath.c_str(), c.mode), 0);
        if (*c.acl != 0)
        {
            ASSERT_TRUE(fileaccess::giveAccessList(betaPath, c.acl));
        }
        if (*c.folderDefault != 0)
        {
            ASSERT_TRUE(fileaccess::giveDefaultAccessList(folder, c.folderDefault));
        }
        if (c.attributes)
        {
            ASSERT_TRUE(fileaccess::giveUserAttributes(betaPath, keptAttributes));
        }
        if (c.savedFromOutsideItsGroup)
        {
            ASSERT_EQ(::chown(betaPath.c_str(), unprivilegedSaver, 12345), 0);
            ASSERT_EQ(::chown(folder.c_str(), unprivilegedSaver, static_cast<gid_t>(-1)), 0);
        }
        const auto before = stateOf(beta);
        const auto entriesBefore = entriesOf(s.roots.presetsFolder());

        std::vector<disklog::Call> calls;
        {
            disklog::Recording recording;
            recording.refuseAttributes(refusing(c.refused));
            std::optional<AsUnprivilegedSaver> saver;
            if (c.savedFromOutsideItsGroup)
                saver.emplace();
            s.confirm(*s.browser.saveButton);
            s.tick();
            calls = recording.calls();
        }
        const auto after = stateOf(beta);
        EXPECT_EQ(entriesOf(s.roots.presetsFolder()), entriesBefore) << "no new file is left";

        if (*c.line != 0)
        {
            EXPECT_TRUE(s.browser.confirmDialog->isVisible()) << "the question stays open";
            EXPECT_EQ(refusalLine(*s.browser.confirmDialog), c.line);
            EXPECT_EQ(recordedPreset(*s.processor), "BETA user modified 1");
            EXPECT_EQ(after.bytes, before.bytes) << "BETA was replaced";
            EXPECT_EQ(fileaccess::aclText(after.accessList), fileaccess::aclText(before.accessList));
            EXPECT_EQ(after.attributes, before.attributes);
            EXPECT_EQ(after.mode, before.mode);
            continue;
        }

        EXPECT_FALSE(s.browser.confirmDialog->isVisible()) << refusalLine(*s.browser.confirmDialog);
        EXPECT_NE(after.bytes, before.bytes) << "BETA holds the new values";
        EXPECT_EQ(recordedPreset(*s.processor), "BETA user modified 0");
        EXPECT_EQ(fileaccess::aclText(after.accessList),
                  fileaccess::aclText(c.aclAfter != nullptr ? fileaccess::aclValue(c.aclAfter) : before.accessList));
        EXPECT_EQ(after.mode, before.mode) << std::oct << after.mode;
        EXPECT_EQ(after.attributes, before.attributes);
        expectOpenOnlyAsTheSavedFile(calls, isNewFile, after);
    }
}

// The settings file gets a preset's care: a star BRAVO writes it with its ACL whole and none
// of its folder's default entries, open to no one else at any moment, and its user
// attributes stay. Where they cannot be kept, the star goes back and the file stays as it was.
TEST(FavouriteStars, TheSettingsFileKeepsWhoMayOpenItAndItsAttributes)
{
    using Kind = disklog::Call::Kind;
    const struct
    {
        const char* name;
        mode_t mode;                // the settings file's permission bits before any ACL
        const char* acl;            // its ACL; empty: none
        const char* folderDefault;  // its folder's default ACL; empty: none
        bool attributes;            // it carries keptAttributes
        std::vector<AttributeRefusal> refused;
        bool bravoStored;  // the star stays and the file is written
    } cases[] = {
        { "an ACL that shares it with one more user", 0640, sharedWithOneMore, "", false, {}, true },
        { "a private settings file in a folder whose default ACL lets another user read", 0600, "",
          folderLetsAnotherRead, false, {}, true },
        { "user attributes: tags, a comment, a sync tool's id", 0644, "", "", true, {}, true },
        { "its ACL cannot be read", 0640, sharedWithOneMore, "", false,
          { { Kind::getAttribute, "system.posix_acl_access", EACCES } }, false },
        { "the new file refuses an attribute", 0644, "", "", true, { { Kind::setAttribute, "user.", EPERM } }, false },
    };
    const auto isNewFile = [](const std::string& path) {
        return path.find("/.settings-") != std::string::npos && juce::String(path).endsWith(".tmp");
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryRoots roots;
        const auto settings = settingsFileLocation();
        ASSERT_NO_FATAL_FAILURE(starAlphaBesideBravo());
        const auto path = settings.getFullPathName().toStdString();
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (*c.acl != 0)
        {
            ASSERT_TRUE(fileaccess::giveAccessList(path, c.acl));
        }
        if (*c.folderDefault != 0)
        {
            ASSERT_TRUE(fileaccess::giveDefaultAccessList(settings.getParentDirectory().getFullPathName().toStdString(),
                                                          c.folderDefault));
        }
        if (c.attributes)
        {
            ASSERT_TRUE(fileaccess::giveUserAttributes(path, keptAttributes));
        }
        const auto entriesBefore = entriesOf(settings.getParentDirectory());

        std::vector<disklog::Call> calls;
        FileState before;
        {
            FavouritesSession second;
            second.openOnUser();
            before = stateOf(settings);
            {
                disklog::Recording recording;
                recording.refuseAttributes(refusing(c.refused));
                second.star("BRAVO");
                calls = recording.calls();
            }
            EXPECT_EQ(second.starShown("BRAVO"), c.bravoStored);
            EXPECT_TRUE(second.starShown("ALPHA"));
        }
        const auto after = stateOf(settings);
        EXPECT_EQ(entriesOf(settings.getParentDirectory()), entriesBefore) << "no new file is left beside it";
        EXPECT_EQ(after.bytes != before.bytes, c.bravoStored) << "written only when the star stays";
        EXPECT_EQ(fileaccess::aclText(after.accessList), fileaccess::aclText(before.accessList));
        EXPECT_EQ(after.attributes, before.attributes);
        EXPECT_EQ(after.mode, before.mode) << std::oct << after.mode;
        EXPECT_EQ(favouritesOfANewSession(), c.bravoStored ? "ALPHA, BRAVO" : "ALPHA");
        if (c.bravoStored)
            expectOpenOnlyAsTheSavedFile(calls, isNewFile, after);
    }
}

namespace
{
// Files this process writes may not grow past `bytes` meanwhile, as `ulimit -f` sets it; the
// signal the system sends for a write past it is ignored, so that the write fails with EFBIG.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        auto limited = before;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit()
    {
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
        ::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit before {};
    void (*previousHandler)(int) = nullptr;
};
} // namespace

// SAVE AS "Bravo" that something other than the presets folder stops says what: links that go
// round or run on past the 40 the system follows, a link into a folder this user cannot write
// or that is not there, a file past the size the system lets it grow to. The presets folder
// itself is blamed only where it cannot be written. Nothing is written or left anywhere.
TEST(SharedPresetFolder, ARefusedSaveNamesWhatStopsIt)
{
    using Arrange = std::function<void(SharedFolder&, const juce::File& root)>;
    // What holds while the save runs.
    using During = std::function<std::shared_ptr<void>(SharedFolder&, const juce::File& root)>;
    const auto chainOf = [](int links) -> Arrange {
        return [links](SharedFolder& s, const juce::File& root) {
            const auto synced = root.getChildFile("Sync/Bravo-synced.qpzset");
            ASSERT_TRUE(synced.getParentDirectory().createDirectory());
            ASSERT_TRUE(synced.replaceWithText(s.file("Beta").loadFileAsString()));
            makeLink(s.file("Bravo"), root.getChildFile("Links/1").getFullPathName().toStdString());
            for (int i = 1; i < links; ++i)
                makeLink(root.getChildFile("Links/" + juce::String(i)),
                         i + 1 < links ? root.getChildFile("Links/" + juce::String(i + 1)).getFullPathName().toStdString()
                                       : synced.getFullPathName().toStdString());
        };
    };
    const auto nothing = [](SharedFolder&, const juce::File&) { return std::shared_ptr<void>(); };
    const struct
    {
        const char* name;
        Arrange arrange;
        During during;
        const char* line;  // empty: saved
    } cases[] = {
        { "a link in a loop",
          [](SharedFolder& s, const juce::File& root) {
              makeLink(s.file("Bravo"), root.getChildFile("Links/loop").getFullPathName().toStdString());
              makeLink(root.getChildFile("Links/loop"), s.file("Bravo").getFullPathName().toStdString());
          },
          nothing, "Not saved: the preset's link goes round in a loop or through too many links" },
        { "a chain of 41 links", chainOf(41), nothing,
          "Not saved: the preset's link goes round in a loop or through too many links" },
        { "a chain of 40 links", chainOf(40), nothing, "" },
        { "a link into a folder this user cannot write",
          [](SharedFolder& s, const juce::File& root) {
              const auto locked = root.getChildFile("Locked/Bravo.qpzset");
              ASSERT_TRUE(locked.getParentDirectory().createDirectory());
              ASSERT_TRUE(locked.replaceWithText(s.file("Beta").loadFileAsString()));
              makeLink(s.file("Bravo"), locked.getFullPathName().toStdString());
              // Root writes anywhere: the unprivileged user saves, and may write the presets
              // folder and the linked file.
              if (::geteuid() == 0)
              {
                  ASSERT_EQ(::chown(locked.getFullPathName().toRawUTF8(), unprivilegedSaver, static_cast<gid_t>(-1)), 0);
                  ASSERT_EQ(::chown(s.roots.presetsFolder().getFullPathName().toRawUTF8(), unprivilegedSaver,
                                    static_cast<gid_t>(-1)), 0);
              }
          },
          [](SharedFolder&, const juce::File& root) {
              return std::shared_ptr<void>(std::make_shared<ReadOnlyFolder>(root.getChildFile("Locked")));
          },
          "Not saved: the folder the preset's link leads to cannot be written" },
        { "a link into a folder that is not there",
          [](SharedFolder& s, const juce::File& root) {
              makeLink(s.file("Bravo"), root.getChildFile("Gone/Bravo.qpzset").getFullPathName().toStdString());
          },
          nothing, "Not saved: the folder the preset's link leads to cannot be written" },
        { "a file past the size the system lets it grow to", [](SharedFolder&, const juce::File&) {},
          [](SharedFolder&, const juce::File&) { return std::shared_ptr<void>(std::make_shared<FileSizeLimit>(64)); },
          "Not saved: the preset's file would be larger than the system allows" },
        { "the presets folder itself cannot be written", [](SharedFolder&, const juce::File&) {},
          [](SharedFolder& s, const juce::File&) {
              return std::shared_ptr<void>(std::make_shared<ReadOnlyFolder>(s.roots.presetsFolder()));
          },
          "Not saved: the presets folder cannot be written" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedFolder s;
        const auto root = s.roots.root;
        ASSERT_NO_FATAL_FAILURE(c.arrange(s, root));
        reopenBrowser(s);
        s.loadAndEdit("BETA");
        const auto presetsBefore = entriesOf(s.roots.presetsFolder());
        const auto rootBefore = s.roots.allFiles();
        const auto bravoLink = linkText(s.file("Bravo"));

        Dialog* dialog = s.browser.saveAsDialog.get();
        {
            const auto held = c.during(s, root);
            s.saveAs("Bravo");
            if (s.browser.confirmDialog->isVisible())
            {
                // A file the links lead to is listed as BRAVO: asked first.
                click(s.browser.confirmDialog->confirmButton);
                dialog = s.browser.confirmDialog.get();
            }
            s.tick();
        }

        EXPECT_EQ(linkText(s.file("Bravo")), bravoLink) << "the link stays as it was";
        if (*c.line == 0)
        {
            EXPECT_FALSE(dialog->isVisible()) << refusalLine(*dialog);
            EXPECT_FLOAT_EQ(storedValues(s.file("Bravo"))["InputGain"].getFloatValue(), -11.0f);
            continue;
        }
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(refusalLine(*dialog), c.line);
        EXPECT_EQ(entriesOf(s.roots.presetsFolder()), presetsBefore) << "nothing was written in the presets folder";
        EXPECT_EQ(s.roots.allFiles(), rootBefore) << "nothing was written anywhere";
        EXPECT_EQ(recordedPreset(*s.processor), "BETA user modified 1");
    }
}

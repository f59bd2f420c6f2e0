// The module's editor in a host window driven with real X input, as a user drives it:
// names and values typed into its fields, stray keys after clicks on switches and header
// buttons, right and middle clicks, keys and clicks while the preset browser's dialogs are
// open. What happened is read from the host's side: the parameters, the preset name in the
// module's state and the preset files (names and values) in the user's folder.

#include "EditorSpots.h"
#include "HostFixture.h"
#include "HostWindow.h"
#include "XInput.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <unistd.h>

using namespace vantor;
using namespace vantor::hosttest;
namespace spots = vantor::editorspots;

namespace
{
// A fresh module instance with its editor in a host window at the design size, where the
// spots lie.
class EditorInputWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto missing = missingWindowTestTools(); missing.isNotEmpty())
            GTEST_SKIP() << missing;

        // Each test starts with no user presets (a repeated run finds none of its own).
        for (const auto& file : presetFileList())
            file.deleteFile();
        instance = load();
        ASSERT_NE(instance, nullptr);
        editor.reset(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        window = std::make_unique<HostWindow>(*editor);
        ASSERT_NE(window->getPeer(), nullptr);
        window->toFront(true);
        ASSERT_EQ(window->resizeContentTo(spots::editorWidth, spots::editorHeight),
                  juce::Rectangle<int>(spots::editorWidth, spots::editorHeight));

        const auto hostWindow = static_cast<juce::uint64>(
            reinterpret_cast<juce::pointer_sized_uint>(window->getPeer()->getNativeHandle()));
        ASSERT_TRUE(reached("the window manager focuses the host's window", [&] { return window->getPeer()->isFocused(); }));
        ASSERT_TRUE(reached("a window of the module inside the host's", [&] {
            moduleWindow = innermostWindowBelow(hostWindow);
            return moduleWindow != 0 && moduleWindow != hostWindow;
        }));
        ASSERT_TRUE(reached("the host's keyboard focus on the component that embeds the module",
                            [&] { return window->holdKeyboardOnEmbeddedModule(); }));
        input = std::make_unique<XInput>(moduleWindow);
        ASSERT_TRUE(reached("the module's editor painted in the host's window",
                            [&] { return shows(spots::headerBackground, spots::headerColour); }));
        // The user's first click into the module's window, where it hits no control: from
        // then on the module's window holds the keyboard.
        input->click(spots::headerBackground);
        ASSERT_TRUE(reached("the module's window holds the X focus after a click into it",
                            [&] { return input->moduleHoldsKeyboard(); }))
            << "the focus is on " << windowIdText(focusedWindow()) << ", the module's window is " << windowIdText(moduleWindow)
            << (window->embeddedModuleHoldsKeyboard() ? "" : "; the host's keyboard focus left the component that embeds it");
    }

    void TearDown() override
    {
        input.reset();
        window.reset();
        editor.reset();
        if (instance != nullptr)
            pumpMessages(50);
        instance.reset();
    }

    void picture(const juce::String& name) const
    {
        const auto at = input->origin();
        saveScreenPicture({ at.x, at.y, spots::editorWidth, spots::editorHeight }, name);
    }

    // The preset the module names as current in its state.
    juce::String presetName() const
    {
        std::unique_ptr<juce::XmlElement> holder;
        auto* root = processorStateRoot(componentState(*instance), holder);
        return root != nullptr ? root->getStringAttribute("PresetName") : juce::String("(no state)");
    }

    // Whether the module's state marks the preset it names as modified.
    bool presetMarkedModified() const
    {
        std::unique_ptr<juce::XmlElement> holder;
        auto* root = processorStateRoot(componentState(*instance), holder);
        return root != nullptr && root->getStringAttribute("HasPresetBeenModified") == "1";
    }

    // A state of the window that the next step needs, waited for; when the input that should
    // bring it was lost, the failure names the state.
    static ::testing::AssertionResult reached(const char* state, const std::function<bool()>& condition)
    {
        if (waitUntil(condition))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "never reached: " << state;
    }

    static bool isColour(juce::Colour seen, unsigned colour)
    {
        return std::abs(seen.getRed() - int((colour >> 16) & 0xff)) <= 4
            && std::abs(seen.getGreen() - int((colour >> 8) & 0xff)) <= 4 && std::abs(seen.getBlue() - int(colour & 0xff)) <= 4;
    }

    // Whether the screen shows the colour at a spot of the editor.
    bool shows(const spots::Spot& spot, unsigned colour) const
    {
        const auto at = input->origin();
        const auto pixel = captureScreen({ at.x + spot.x, at.y + spot.y, 1, 1 });
        return pixel.isValid() && isColour(pixel.getPixelAt(0, 0), colour);
    }

    // What the rows of the open preset list show, from the top: a preset, highlighted or not,
    // or nothing below the list's end.
    enum class Row
    {
        empty,
        listed,
        highlighted
    };

    std::vector<Row> presetRowsShown() const
    {
        const auto at = input->origin();
        const auto screen = captureScreen({ at.x, at.y, spots::editorWidth, spots::editorHeight });
        std::vector<Row> rows;
        for (int row = 0; row < spots::presetRowCount && screen.isValid(); ++row)
        {
            const auto spot = spots::presetRowBackground(row);
            const auto pixel = screen.getPixelAt(spot.x, spot.y);
            rows.push_back(isColour(pixel, spots::highlightColour) ? Row::highlighted
                           : isColour(pixel, spots::rowColours[0]) || isColour(pixel, spots::rowColours[1])
                               ? Row::listed
                               : Row::empty);
        }
        return rows;
    }

    int listedRowCount() const
    {
        const auto rows = presetRowsShown();
        return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](Row row) { return row != Row::empty; }));
    }

    bool browserShown() const { return shows(spots::searchField, spots::searchFieldColour); }
    bool saveAsShown() const { return shows(spots::saveAsBackground, spots::panelColour); }
    bool questionShown() const { return shows(spots::questionBackground, spots::panelColour); }
    bool controlEditorShown() const { return shows(spots::controlEditorPanel, spots::panelColour); }

    void openBrowser()
    {
        input->click(spots::presetName);
        ASSERT_TRUE(reached("the preset browser open", [this] { return browserShown(); }));
    }

    // A click whose effect the next step builds on; the effect is waited for.
    void clickAndWait(const spots::Spot& spot, const char* effect, const std::function<bool()>& done)
    {
        input->click(spot);
        ASSERT_TRUE(reached(effect, done)) << "after a click on " << spot.name;
    }

    // A click that changes the parameters, waited for.
    void clickChangingValues(const spots::Spot& spot)
    {
        const auto before = parameterValues(*instance);
        clickAndWait(spot, "the parameters changed", [&] { return parameterValues(*instance) != before; });
    }

    // Plain values by parameter id, as the module's state holds them.
    std::map<juce::String, double> sessionValues() const
    {
        std::unique_ptr<juce::XmlElement> holder;
        std::map<juce::String, double> values;
        if (auto* root = processorStateRoot(componentState(*instance), holder))
            for (const auto* entry : root->getChildWithTagNameIterator("PARAM"))
                values[entry->getStringAttribute("id")] = entry->getDoubleAttribute("value");
        return values;
    }

    // What a save wrote of a session's values: the numbers of the user preset's file that
    // differ from them (entries stored as text names are left out); empty when all match.
    static juce::StringArray presetDifferences(const juce::String& presetName, const std::map<juce::String, double>& session)
    {
        const auto file = userPresetFile(presetName);
        const auto xml = juce::XmlDocument::parse(file);
        if (xml == nullptr || xml->getChildByName("dict") == nullptr)
            return { "no readable " + presetName + ".qpzset" };
        juce::StringArray differences;
        int compared = 0;
        juce::String key;
        for (const auto* entry : xml->getChildByName("dict")->getChildIterator())
        {
            if (entry->hasTagName("key"))
            {
                key = entry->getAllSubText();
                continue;
            }
            const auto inSession = session.find(key);
            if (!(entry->hasTagName("real") || entry->hasTagName("integer")) || inSession == session.end())
                continue;
            ++compared;
            const double saved = entry->getAllSubText().getDoubleValue();
            if (std::abs(saved - inSession->second) > 1e-4 * std::max(1.0, std::abs(saved)))
                differences.add(key + ": file " + juce::String(saved) + ", session " + juce::String(inSession->second));
        }
        if (compared < 20)
            differences.add("only " + juce::String(compared) + " values compared");
        return differences;
    }

    // The preset files below the (temporary) home folder.
    static juce::Array<juce::File> presetFileList()
    {
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
            .findChildFiles(juce::File::findFiles, true, "*.qpzset");
    }

    static juce::File userPresetFile(const juce::String& name)
    {
        for (const auto& file : presetFileList())
            if (file.getFileName() == name + ".qpzset")
                return file;
        return {};
    }

    static juce::StringArray presetFiles()
    {
        juce::StringArray names;
        for (const auto& file : presetFileList())
            names.add(file.getFileName());
        names.sort(false);
        return names;
    }

    // What the user's work consists of, as the host can see it.
    struct Snapshot
    {
        std::vector<float> values;
        juce::String presetName;
        juce::StringArray presetFiles;

        bool operator==(const Snapshot& other) const
        {
            return values == other.values && presetName == other.presetName && presetFiles == other.presetFiles;
        }
    };

    Snapshot snapshot() const { return { parameterValues(*instance), presetName(), presetFiles() }; }

    // What changed from one snapshot to another, parameter by parameter.
    std::string changes(const Snapshot& before, const Snapshot& after) const
    {
        std::string text;
        if (before.presetName != after.presetName)
            text += "preset " + before.presetName.toStdString() + " -> " + after.presetName.toStdString() + "; ";
        if (before.presetFiles != after.presetFiles)
            text += "files " + before.presetFiles.joinIntoString(", ").toStdString() + " -> "
                  + after.presetFiles.joinIntoString(", ").toStdString() + "; ";
        const auto& parameters = instance->getParameters();
        int changed = 0;
        for (std::size_t i = 0; i < before.values.size() && i < after.values.size(); ++i)
            if (before.values[i] != after.values[i] && ++changed <= 8)
                text += parameters[static_cast<int>(i)]->getName(64).toStdString() + " " + std::to_string(before.values[i])
                      + " -> " + std::to_string(after.values[i]) + "; ";
        if (changed > 0)
            text += std::to_string(changed) + " parameters changed";
        return text;
    }

    // SAVE AS... in the open browser, then name and Return: a new user preset, current.
    void saveAsUserPreset(const juce::String& name)
    {
        ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::saveAsButton, "the save-as dialog open", [this] { return saveAsShown(); }));
        input->key("ctrl+a");
        input->type(name);
        input->key("Return");
        ASSERT_TRUE(eventually([&] { return userPresetFile(name).existsAsFile() && presetName() == name; }))
            << name << " not saved and current: " << presetName() << "; " << presetFiles().joinIntoString(", ");
        ASSERT_TRUE(reached("the save-as dialog closed", [this] { return !saveAsShown(); }));
    }

    // Red pixels on the save-as dialog's panel: its refusal line.
    bool saveAsRefusalShown() const
    {
        const auto at = input->origin();
        const auto panel = captureScreen({ at.x + 280, at.y + 125, 560, 250 });
        int red = 0;
        for (int y = 0; y < panel.getHeight(); ++y)
            for (int x = 0; x < panel.getWidth(); ++x)
            {
                const auto pixel = panel.getPixelAt(x, y);
                // The line's colour, also where its thin strokes blend into the panel's.
                red += pixel.getRed() > 0x90 && pixel.getRed() > pixel.getGreen() + 0x40
                               && pixel.getRed() > pixel.getBlue() + 0x40
                           ? 1
                           : 0;
            }
        return red > 30;
    }

    // A condition that the module meets on its own time.
    static bool eventually(const std::function<bool()>& condition) { return waitUntil(condition); }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<XInput> input;
    juce::uint64 moduleWindow = 0;
};
} // namespace

// The save-as dialog's name field takes what the user types, every time it opens, and
// Return saves under that name (no key goes to the search field or the list behind it).
TEST_F(EditorInputWindow, TypedSaveAsNameBecomesThePresetFileName)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    const struct
    {
        const char* name;
        bool clickField;
    } saves[] = { { "Typed After Click", true }, { "Typed On Opening", false }, { "Typed Again", true } };
    for (const auto& save : saves)
    {
        SCOPED_TRACE(save.name);
        ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::saveAsButton, "the save-as dialog open", [this] { return saveAsShown(); }));
        if (save.clickField)
            input->click(spots::saveAsNameField);
        input->key("ctrl+a");
        input->type(save.name);
        if (!save.clickField)
            picture("save-as-typed-on-opening");
        input->key("Return");
        const auto file = juce::String(save.name) + ".qpzset";
        EXPECT_TRUE(eventually([&] { return presetFiles().contains(file); }))
            << "no " << file << " among: " << presetFiles().joinIntoString(", ");
        ASSERT_TRUE(reached("the save-as dialog closed", [this] { return !saveAsShown(); }));
    }
}

// The control editor's field takes typed values on the overlay's first opening and on every
// later one, also after other controls were clicked.
TEST_F(EditorInputWindow, TypedControlEditorValuesLandOnEveryOpening)
{
    const struct
    {
        spots::Spot control;
        const char* parameterId;
        const char* typed;
        bool clickField;
        bool clickSwitchesFirst;
    } openings[] = {
        { spots::kneeKnob, "Knee", "7", false, false },
        { spots::attackFactorKnob, "AttackFactor", "25", true, true },
        { spots::kneeKnob, "Knee", "3", false, true },
    };
    int round = 0;
    for (const auto& opening : openings)
    {
        SCOPED_TRACE(juce::String("opening ") + juce::String(++round) + " on " + opening.parameterId);
        if (opening.clickSwitchesFirst)
        {
            // Twice, so that the switch ends where it was.
            ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::limiterSwitch));
            ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::limiterSwitch));
        }
        auto* target = host::findParameter(*instance, opening.parameterId);
        ASSERT_NE(target, nullptr) << opening.parameterId;
        const float expected = target->getValueForText(opening.typed);
        ASSERT_NE(target->getValue(), expected) << "the typed value must be a change";

        input->rightClick(opening.control);
        ASSERT_TRUE(reached("the control editor open", [this] { return controlEditorShown(); }));
        if (opening.clickField)
            input->click(spots::controlEditorField);
        input->key("ctrl+a");
        input->type(opening.typed);
        if (round == 2)
            picture("control-editor-typed-second-opening");
        input->key("Return");
        EXPECT_TRUE(eventually([&] { return std::abs(target->getValue() - expected) < 1e-4f; }))
            << opening.parameterId << " reads " << target->getCurrentValueAsText() << ", typed " << opening.typed;
        ASSERT_TRUE(reached("the control editor closed", [this] { return !controlEditorShown(); }));
    }
}

// Return and space after clicks on switches and header buttons change nothing: no button
// keeps the keyboard after a click. The keys go to the module's window, which holds the
// keyboard after the clicks, so that they cannot miss the editor.
TEST_F(EditorInputWindow, StrayKeysAfterClicksChangeNothing)
{
    // Each click's effect lands before the next step.
    const auto stepPreset = [this](const spots::Spot& arrow) {
        const auto was = presetName();
        clickAndWait(arrow, "another preset loaded", [&] { return presetName() != was; });
    };
    const struct
    {
        const char* name;
        std::function<void()> clicks;
    } cases[] = {
        { "LOW band state twice", [&] { clickChangingValues(spots::lowBandState); clickChangingValues(spots::lowBandState); } },
        { "previous then next preset", [&] { stepPreset(spots::previousPreset); stepPreset(spots::nextPreset); } },
        { "randomise", [&] { clickChangingValues(spots::randomise); } },
        { "undo then redo", [&] { clickChangingValues(spots::undo); clickChangingValues(spots::redo); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.clicks());
        const auto before = snapshot();
        ASSERT_TRUE(reached("the module's window holds the keyboard after the clicks", [this] { return input->moduleHoldsKeyboard(); }));
        for (const char* key : { "Return", "space" })
        {
            input->key(key);
            const auto after = snapshot();
            EXPECT_TRUE(after == before) << key << ": " << changes(before, after);
        }
    }
    picture("after-stray-keys");
}

// A right click on a header button does nothing; on a switch it opens the control editor
// (its panel shows, and it takes a typed value) and changes nothing else.
TEST_F(EditorInputWindow, RightClicksPressNoButton)
{
    const struct
    {
        const char* name;
        spots::Spot spot;
        bool opensControlEditor;
        const char* typed;  // typed into the control editor and applied; null: closed by a click beside it
        const char* parameterId;
        const char* pictureName;
    } cases[] = {
        { "previous preset", spots::previousPreset, false, nullptr, nullptr, nullptr },
        { "next preset", spots::nextPreset, false, nullptr, nullptr, nullptr },
        { "randomise", spots::randomise, false, nullptr, nullptr, nullptr },
        { "undo", spots::undo, false, nullptr, nullptr, nullptr },
        { "LOW band state", spots::lowBandState, true, "0", "LowBandCompressorState", "right-click-on-a-switch" },
        { "SOFT CLIP", spots::limiterSwitch, true, nullptr, nullptr, nullptr },
    };
    ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::limiterSwitch));  // something to undo
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto before = snapshot();
        input->rightClick(c.spot);
        if (c.opensControlEditor)
        {
            ASSERT_TRUE(reached("the control editor open", [this] { return controlEditorShown(); }));
        }
        if (c.pictureName != nullptr)
            picture(c.pictureName);
        EXPECT_TRUE(snapshot() == before) << changes(before, snapshot());
        if (!c.opensControlEditor)
        {
            EXPECT_FALSE(controlEditorShown());
            continue;
        }
        if (c.typed == nullptr)
        {
            input->click(spots::outsideControlEditor);  // closes the overlay, applying nothing
            ASSERT_TRUE(reached("the control editor closed", [this] { return !controlEditorShown(); }));
            EXPECT_TRUE(snapshot() == before) << changes(before, snapshot());
            continue;
        }
        auto* target = host::findParameter(*instance, c.parameterId);
        ASSERT_NE(target, nullptr) << c.parameterId;
        const float expected = target->getValueForText(c.typed);
        ASSERT_NE(target->getValue(), expected) << "the typed value must be a change";
        input->key("ctrl+a");
        input->type(c.typed);
        input->key("Return");
        EXPECT_TRUE(eventually([&] { return target->getValue() == expected; }))
            << c.parameterId << " reads " << target->getCurrentValueAsText() << ", typed " << c.typed;
        EXPECT_TRUE(reached("the control editor closed", [this] { return !controlEditorShown(); }));
    }
}

// Rows load on the left button only: right and middle clicks on a row change nothing.
TEST_F(EditorInputWindow, PresetRowsLoadOnTheLeftButtonOnly)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    const auto before = snapshot();
    for (const auto& [button, name] : { std::pair { 3, "right" }, std::pair { 2, "middle" } })
    {
        SCOPED_TRACE(name);
        input->click(spots::presetRow(3), button);
        EXPECT_TRUE(snapshot() == before) << changes(before, snapshot());
    }
    // The same row with the left button loads its preset.
    input->click(spots::presetRow(3));
    EXPECT_TRUE(eventually([&] { return presetName() != before.presetName; })) << "the row spot loads nothing";
}

// Text typed into the search field filters the list: the top row is then the one match.
TEST_F(EditorInputWindow, SearchTextFiltersThePresetList)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    input->click(spots::searchField);
    input->type("brickw");
    ASSERT_TRUE(reached("the list filtered to one row", [this] { return listedRowCount() == 1; }));
    picture("browser-search-typed");
    input->click(spots::presetRow(0));
    EXPECT_TRUE(eventually([&] { return presetName() == "BRICKWALL"; })) << "the top row loaded " << presetName();
}

// One undo takes back everything one randomise did, the band selector included (which a
// randomise leaves as it is), and one redo brings it all back.
TEST_F(EditorInputWindow, RandomiseThenOneUndoRestoresEveryParameter)
{
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto before = snapshot();
        // A randomise sets every value in one go on the module's thread, which is this one.
        input->click(spots::randomise);
        ASSERT_TRUE(eventually([&] { return snapshot().values != before.values; })) << "randomise changed nothing";
        const auto randomised = snapshot();
        input->click(spots::undo);
        EXPECT_TRUE(eventually([&] { return snapshot().values == before.values; })) << changes(before, snapshot());
        input->click(spots::redo);
        EXPECT_TRUE(eventually([&] { return snapshot().values == randomised.values; })) << changes(randomised, snapshot());
    }
}

// While a dialog of the preset browser is open, no key and no click on the header reaches
// anything behind it, also after a click on the dialog's own panel; confirmed, the dialog
// acts on the preset it was asked about and saves the sound the user had. Two user presets,
// AAUSER then ABUSER (current), then an unsaved sound: two randomisations with the second
// undone, so that undo and redo both have work.
namespace
{
enum class Dialog
{
    deleteQuestion,
    overwriteQuestion,
    saveAs
};

struct DialogCase
{
    const char* name;
    Dialog dialog;
    bool confirmWithReturn;  // otherwise a click on the confirm button
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class BrowserDialogWindow : public EditorInputWindow, public ::testing::WithParamInterface<DialogCase>
{
};
} // namespace

TEST_P(BrowserDialogWindow, HoldsKeysAndHeaderClicksAndActsOnWhatItAsked)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    ASSERT_NO_FATAL_FAILURE(saveAsUserPreset("AAUSER"));
    ASSERT_NO_FATAL_FAILURE(saveAsUserPreset("ABUSER"));
    ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::randomise));
    ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::randomise));
    ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::undo));
    const auto user = snapshot();
    const auto userValues = sessionValues();

    const auto questionOpen = [this] { return questionShown(); };
    switch (c.dialog)
    {
    case Dialog::deleteQuestion:
        ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::deleteButton, "the delete question open", questionOpen));
        break;
    case Dialog::overwriteQuestion:
        ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::saveButton, "the overwrite question open", questionOpen));
        break;
    case Dialog::saveAs:
        ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::saveAsButton, "the save-as dialog open", [this] { return saveAsShown(); }));
        input->key("ctrl+a");
        input->type("MINE");
        break;
    }
    EXPECT_TRUE(snapshot() == user) << "opening the dialog: " << changes(user, snapshot());

    const auto panel = c.dialog == Dialog::saveAs ? spots::saveAsBackground : spots::questionBackground;
    for (const bool panelClicked : { false, true })
    {
        SCOPED_TRACE(panelClicked ? "after a click on the dialog's panel" : "as the dialog opened");
        if (panelClicked)
            input->click(panel);
        ASSERT_TRUE(reached("the module's window holds the keyboard", [this] { return input->moduleHoldsKeyboard(); }));
        for (const char* key : { "Up", "Down", "Home", "End", "Page_Up", "Page_Down" })
        {
            const auto before = snapshot();
            input->key(key);
            EXPECT_TRUE(snapshot() == before) << key << ": " << changes(before, snapshot());
        }
    }
    for (const auto& spot : { spots::previousPreset, spots::nextPreset, spots::randomise, spots::undo, spots::redo })
    {
        const auto before = snapshot();
        input->click(spot);
        EXPECT_TRUE(snapshot() == before) << spot.name << ": " << changes(before, snapshot());
    }
    picture("dialog-after-keys-and-header-clicks-" + juce::String(c.name).replaceCharacter(' ', '-'));

    if (c.confirmWithReturn)
        input->key("Return");
    else
        input->click(c.dialog == Dialog::saveAs ? spots::saveAsSave : spots::questionConfirm);

    switch (c.dialog)
    {
    case Dialog::deleteQuestion:
    {
        auto expected = user.presetFiles;
        expected.removeString("ABUSER.qpzset");
        EXPECT_TRUE(eventually([&] { return presetFiles() == expected; }))
            << "files: " << presetFiles().joinIntoString(", ") << "; expected " << expected.joinIntoString(", ");
        break;
    }
    case Dialog::overwriteQuestion:
    case Dialog::saveAs:
    {
        const juce::String saved = c.dialog == Dialog::saveAs ? "MINE" : "ABUSER";
        EXPECT_TRUE(eventually([&] { return presetDifferences(saved, userValues).isEmpty(); }))
            << saved << " holds other values than the user's: " << presetDifferences(saved, userValues).joinIntoString("; ");
        EXPECT_TRUE(snapshot().values == user.values) << "the user's sound is gone: " << changes(user, snapshot());
        EXPECT_TRUE(userPresetFile("AAUSER").existsAsFile());
        break;
    }
    }
}

// The questions' buttons also get clicks in the double-click test below.
INSTANTIATE_TEST_SUITE_P(Browser, BrowserDialogWindow,
                         ::testing::Values(DialogCase { "delete question", Dialog::deleteQuestion, true },
                                           DialogCase { "overwrite question", Dialog::overwriteQuestion, false },
                                           DialogCase { "save-as", Dialog::saveAs, true }),
                         [](const auto& testInfo) {
                             return juce::String(testInfo.param.name).removeCharacters(" -").toStdString();
                         });

// The click that confirms a question, and a second click right after it (a double click, or
// two clicks 400 ms apart), reach nothing under the question: a preset row lies under its
// confirm button.
TEST_F(EditorInputWindow, SecondClickOnAQuestionsButtonReachesNothing)
{
    const struct
    {
        const char* name;
        spots::Spot opener;
        bool deletes;
        int gapMs;  // between the clicks
    } cases[] = {
        { "double click on DELETE", spots::deleteButton, true, 80 },
        { "two clicks 400 ms apart on DELETE", spots::deleteButton, true, 400 },
        { "double click on SAVE", spots::saveButton, false, 80 },
        { "two clicks 400 ms apart on SAVE", spots::saveButton, false, 400 },
    };
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto name = "D" + juce::String(++round);
        ASSERT_NO_FATAL_FAILURE(saveAsUserPreset(name));
        ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::randomise));  // a sound of the user's own, not saved yet
        ASSERT_NO_FATAL_FAILURE(clickAndWait(c.opener, "the question open", [this] { return questionShown(); }));
        const auto before = snapshot();
        const auto userValues = sessionValues();
        input->clickTwice(spots::questionConfirm, c.gapMs);
        if (c.deletes)
        {
            EXPECT_TRUE(eventually([&] { return !userPresetFile(name).exists(); })) << name << " not deleted";
        }
        else
        {
            EXPECT_TRUE(eventually([&] { return presetDifferences(name, userValues).isEmpty(); }))
                << presetDifferences(name, userValues).joinIntoString("; ");
        }
        ASSERT_TRUE(reached("the question closed", [this] { return !questionShown(); }));
        XInput::pause(XInput::pauseMs);  // what a second click reached would show by now
        EXPECT_TRUE(snapshot().values == before.values) << "the second click loaded a preset: " << changes(before, snapshot());
    }
}

// A presets folder that another program changes while the browser is open. User presets
// ALPHA, BETA and GAMMA, each of its own sound, listed under USER; one loaded from its row;
// then a file removed or overwritten with random bytes behind the module's back, and the
// damaged preset's row or the header's next arrow clicked. A load that fails leaves the
// preset in use and its row highlighted, and the arrow steps on past it; DELETE and its
// confirm then remove the file of the highlighted preset, and only that.
namespace
{
enum class Damage
{
    removed,
    randomBytes
};

struct SharedFolderCase
{
    const char* name;
    const char* start;
    const char* damaged;
    Damage damage;
    bool nextArrow;        // otherwise the damaged preset's row is clicked
    const char* expected;  // in use and highlighted afterwards, and what DELETE removes
    int expectedRow;       // its row once the list was read again from the folder
};

void PrintTo(const SharedFolderCase& c, std::ostream* out) { *out << c.name; }

class SharedFolderWindow : public EditorInputWindow, public ::testing::WithParamInterface<SharedFolderCase>
{
protected:
    static constexpr const char* names[] = { "ALPHA", "BETA", "GAMMA" };

    // The rows of the preset list on screen that show the highlight.
    std::vector<int> highlightedRows() const
    {
        std::vector<int> rows;
        const auto shown = presetRowsShown();
        for (std::size_t row = 0; row < shown.size(); ++row)
            if (shown[row] == Row::highlighted)
                rows.push_back(static_cast<int>(row));
        return rows;
    }

    static juce::String describeRows(const std::vector<int>& rows)
    {
        juce::StringArray text;
        for (const int row : rows)
            text.add(juce::String(row));
        return "{" + text.joinIntoString(", ") + "}";
    }

    static juce::MemoryBlock contents(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        return bytes;
    }
};
} // namespace

TEST_P(SharedFolderWindow, ARefusedLoadLeavesThePresetInUseHighlightedForDelete)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    for (const auto* name : names)
    {
        ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::randomise));
        ASSERT_NO_FATAL_FAILURE(saveAsUserPreset(name));
    }
    ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::userDirectory, "the USER folder's three presets listed", [this] { return listedRowCount() == 3; }));
    const int startRow = juce::StringArray(names, 3).indexOf(c.start);
    input->click(spots::presetRow(startRow));
    ASSERT_TRUE(eventually([&] { return presetName() == c.start && highlightedRows() == std::vector<int> { startRow }; }))
        << c.start << " not loaded from its row: " << presetName() << ", rows " << describeRows(highlightedRows());

    // Another program acts on the folder.
    const auto folder = userPresetFile(c.start).getParentDirectory();
    const auto damaged = folder.getChildFile(juce::String(c.damaged) + ".qpzset");
    if (c.damage == Damage::removed)
    {
        ASSERT_TRUE(damaged.deleteFile());
    }
    else
    {
        juce::Random random { 33 };
        juce::MemoryBlock bytes { 600 };
        random.fillBitsRandomly(bytes.getData(), bytes.getSize());
        ASSERT_TRUE(damaged.replaceWithData(bytes.getData(), bytes.getSize()));
    }
    const auto damagedBytes = contents(damaged);
    const auto before = snapshot();

    input->click(c.nextArrow ? spots::nextPreset : spots::presetRow(2));
    EXPECT_TRUE(eventually([&] { return presetName() == c.expected; })) << "in use: " << presetName();
    EXPECT_TRUE(eventually([&] { return highlightedRows() == std::vector<int> { c.expectedRow }; }))
        << "highlighted rows " << describeRows(highlightedRows()) << ", " << c.expected << " is row " << c.expectedRow;
    if (!c.nextArrow)
    {
        EXPECT_TRUE(snapshot() == before) << "the refused load changed: " << changes(before, snapshot());
    }
    EXPECT_EQ(presetFiles(), before.presetFiles);
    EXPECT_EQ(contents(damaged), damagedBytes) << c.damaged << "'s file was touched";
    picture(juce::String("refused-load-") + (c.nextArrow ? "next-arrow" : "row-click") + "-"
            + (c.damage == Damage::removed ? "removed" : "random-bytes"));

    // DELETE acts on the highlighted preset, the one in use.
    ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::deleteButton, "the delete question open", [this] { return questionShown(); }));
    input->click(spots::questionConfirm);
    auto expectedFiles = before.presetFiles;
    expectedFiles.removeString(juce::String(c.expected) + ".qpzset");
    EXPECT_TRUE(eventually([&] { return presetFiles() == expectedFiles; }))
        << "files: " << presetFiles().joinIntoString(", ") << "; expected " << expectedFiles.joinIntoString(", ");
    EXPECT_EQ(contents(damaged), damagedBytes) << c.damaged << "'s file was touched";
    // The deleted preset stays the one in use, marked modified: a session saved now never
    // comes back as another preset, nor as an unmodified one whose values it does not hold.
    EXPECT_EQ(presetName(), c.expected) << "the state names another preset after the delete";
    EXPECT_TRUE(presetMarkedModified());
}

INSTANTIATE_TEST_SUITE_P(
    Browser, SharedFolderWindow,
    ::testing::Values(SharedFolderCase { "row of a removed file", "BETA", "GAMMA", Damage::removed, false, "BETA", 1 },
                      SharedFolderCase { "row of a file of random bytes", "BETA", "GAMMA", Damage::randomBytes, false,
                                         "BETA", 1 },
                      SharedFolderCase { "next arrow over a removed file", "ALPHA", "BETA", Damage::removed, true, "GAMMA",
                                         1 }),
    [](const auto& testInfo) { return juce::String(testInfo.param.name).removeCharacters(" -").toStdString(); });

// SAVE AS when a plain file stands where the presets folder should be: the dialog stays
// open and says why in one red line, nothing is written, and CANCEL closes it.
TEST_F(EditorInputWindow, RefusedSaveAsKeepsTheDialogOpenAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    ASSERT_NO_FATAL_FAILURE(saveAsUserPreset("KEEP"));
    const auto folder = userPresetFile("KEEP").getParentDirectory();
    const auto aside = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("presets-aside");
    ASSERT_TRUE(folder.moveFileTo(aside));
    const juce::ScopeGuard restore { [&] {
        folder.deleteFile();
        aside.moveFileTo(folder);
    } };
    ASSERT_TRUE(folder.replaceWithText("not a folder"));
    ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::randomise));  // a sound not saved anywhere yet
    const auto before = snapshot();

    const auto refusalLineShown = [this] { return saveAsRefusalShown(); };

    ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::saveAsButton, "the save-as dialog open", [this] { return saveAsShown(); }));
    input->key("ctrl+a");
    input->type("REFUSED");
    ASSERT_FALSE(refusalLineShown()) << "a refusal before anything was refused";
    input->key("Return");
    EXPECT_TRUE(eventually(refusalLineShown)) << "no refusal line on the save-as dialog";
    picture("save-as-refused-presets-folder-is-a-file");
    // The sound stays and no file is written. (KEEP, whose folder is gone, is no longer the
    // preset in use: the list was read again.)
    const auto nothingWritten = [&] {
        const auto now = snapshot();
        EXPECT_TRUE(now.values == before.values) << changes(before, now);
        EXPECT_EQ(now.presetFiles, before.presetFiles);
        EXPECT_TRUE(folder.existsAsFile() && folder.loadFileAsString() == "not a folder");
    };
    nothingWritten();

    // Asked again, it refuses again; CANCEL closes the dialog with nothing written.
    input->click(spots::saveAsSave);
    EXPECT_TRUE(refusalLineShown());
    input->click(spots::saveAsCancel);
    EXPECT_TRUE(reached("the save-as dialog closed", [&] { return !refusalLineShown() && !saveAsShown(); }));
    nothingWritten();
}

// SAVE AS under a name whose file is a link going round in a loop: the dialog stays open and
// says why, and nothing is written. Asked again once another program took the loop away, SAVE
// writes the sound on screen under that name, as a file of its own, and nothing else moves.
TEST_F(EditorInputWindow, SaveAsRefusedByALinkLoopSavesTheSoundOnScreenOnceTheLoopIsGone)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    ASSERT_NO_FATAL_FAILURE(saveAsUserPreset("KEEP"));
    const auto keep = userPresetFile("KEEP");
    const auto keptBytes = keep.loadFileAsString();
    const auto looped = keep.getSiblingFile("LOOPED.qpzset");
    const auto back = keep.getSiblingFile("looped-back");
    ASSERT_EQ(::symlink(back.getFullPathName().toRawUTF8(), looped.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink(looped.getFullPathName().toRawUTF8(), back.getFullPathName().toRawUTF8()), 0);
    ASSERT_NO_FATAL_FAILURE(clickChangingValues(spots::randomise));  // a sound not saved anywhere yet
    const auto onScreen = snapshot();

    ASSERT_NO_FATAL_FAILURE(clickAndWait(spots::saveAsButton, "the save-as dialog open", [this] { return saveAsShown(); }));
    input->key("ctrl+a");
    input->type("LOOPED");
    input->key("Return");
    EXPECT_TRUE(eventually([this] { return saveAsRefusalShown(); })) << "no refusal line on the save-as dialog";
    picture("save-as-refused-link-loop");
    EXPECT_TRUE(looped.isSymbolicLink() && back.isSymbolicLink()) << "the links stay as they were";
    EXPECT_TRUE(snapshot() == onScreen) << changes(onScreen, snapshot());

    ASSERT_EQ(::unlink(looped.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::unlink(back.getFullPathName().toRawUTF8()), 0);
    input->click(spots::saveAsSave);
    EXPECT_TRUE(reached("the save-as dialog closed", [this] { return ! saveAsShown(); }));
    EXPECT_TRUE(eventually([&] { return userPresetFile("LOOPED").existsAsFile() && presetName() == "LOOPED"; }))
        << "not saved and current: " << presetName() << "; " << presetFiles().joinIntoString(", ");
    EXPECT_FALSE(looped.isSymbolicLink());
    EXPECT_TRUE(parameterValues(*instance) == onScreen.values) << "the sound on screen is what was saved";
    EXPECT_EQ(keep.loadFileAsString(), keptBytes) << "another preset was written";
}

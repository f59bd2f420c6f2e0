// The module's editor in a host window driven with real X input, as a user drives it:
// names and values typed into its fields, stray keys after clicks on switches and header
// buttons, right clicks. What happened is read from the host's side: the parameters, the
// preset name in the module's state and the preset files in the user's folder.

#include "EditorSpots.h"
#include "HostFixture.h"
#include "HostWindow.h"
#include "XInput.h"

#include <cmath>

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
        // The window manager maps and focuses the window, the module lays out and paints.
        XInput::pause(1000);
        input = std::make_unique<XInput>(*editor);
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
        saveScreenPicture({ input->origin().x, input->origin().y, spots::editorWidth, spots::editorHeight }, name);
    }

    // The preset the module names as current in its state.
    juce::String presetName() const
    {
        std::unique_ptr<juce::XmlElement> holder;
        auto* root = processorStateRoot(componentState(*instance), holder);
        return root != nullptr ? root->getStringAttribute("PresetName") : juce::String("(no state)");
    }

    // The preset files below the (temporary) home folder.
    static juce::Array<juce::File> presetFileList()
    {
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
            .findChildFiles(juce::File::findFiles, true, "*.qpzset");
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

    // Waits up to a few seconds for a condition that the module meets on its own time.
    static bool eventually(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 60; ++i)
        {
            if (condition())
                return true;
            pumpMessages(50);
        }
        return condition();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<XInput> input;
};

std::string describe(const std::vector<float>& values)
{
    std::string text;
    for (const auto v : values)
        text += juce::String(v, 4).toStdString() + " ";
    return text;
}
} // namespace

// The save-as dialog's name field takes what the user types, every time it opens, and
// Return saves under that name (no key goes to the search field or the list behind it).
TEST_F(EditorInputWindow, TypedSaveAsNameBecomesThePresetFileName)
{
    input->click(spots::presetName);
    const struct
    {
        const char* name;
        bool clickField;
    } saves[] = { { "Typed After Click", true }, { "Typed On Opening", false }, { "Typed Again", true } };
    for (const auto& save : saves)
    {
        SCOPED_TRACE(save.name);
        input->click(spots::saveAsButton);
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
            input->click(spots::limiterSwitch);
            input->click(spots::limiterSwitch);
        }
        auto* target = host::findParameter(*instance, opening.parameterId);
        ASSERT_NE(target, nullptr) << opening.parameterId;
        const float expected = target->getValueForText(opening.typed);
        ASSERT_NE(target->getValue(), expected) << "the typed value must be a change";

        input->rightClick(opening.control);
        if (opening.clickField)
            input->click(spots::controlEditorField);
        input->key("ctrl+a");
        input->type(opening.typed);
        if (round == 2)
            picture("control-editor-typed-second-opening");
        input->key("Return");
        EXPECT_TRUE(eventually([&] { return std::abs(target->getValue() - expected) < 1e-4f; }))
            << opening.parameterId << " reads " << target->getCurrentValueAsText() << ", typed " << opening.typed;
    }
}

// Return and space after clicks on switches and header buttons change nothing: no button
// keeps the keyboard after a click.
TEST_F(EditorInputWindow, StrayKeysAfterClicksChangeNothing)
{
    const struct
    {
        const char* name;
        std::vector<spots::Spot> clicks;
    } cases[] = {
        { "LOW band state twice", { spots::lowBandState, spots::lowBandState } },
        { "previous then next preset", { spots::previousPreset, spots::nextPreset } },
        { "randomise", { spots::randomise } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& spot : c.clicks)
            input->click(spot);
        const auto before = snapshot();
        for (const char* key : { "Return", "space" })
        {
            input->key(key);
            const auto after = snapshot();
            EXPECT_TRUE(after == before) << key << ": preset " << before.presetName << " -> " << after.presetName
                                         << "\n"
                                         << describe(before.values) << "\n"
                                         << describe(after.values) << "\nfiles "
                                         << after.presetFiles.joinIntoString(", ");
        }
    }
    picture("after-stray-keys");
}

// A right click on a header button does nothing; on a switch it opens the control editor
// and changes nothing else.
TEST_F(EditorInputWindow, RightClicksPressNoButton)
{
    const struct
    {
        const char* name;
        spots::Spot spot;
        bool opensControlEditor;
        const char* pictureName;
    } cases[] = {
        { "previous preset", spots::previousPreset, false, nullptr },
        { "next preset", spots::nextPreset, false, nullptr },
        { "randomise", spots::randomise, false, nullptr },
        { "LOW band state", spots::lowBandState, true, "right-click-on-a-switch" },
        { "SOFT CLIP", spots::limiterSwitch, true, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto before = snapshot();
        input->rightClick(c.spot);
        if (c.pictureName != nullptr)
            picture(c.pictureName);
        if (c.opensControlEditor)
            input->click(spots::outsideControlEditor);  // closes the overlay, applying nothing
        const auto after = snapshot();
        EXPECT_TRUE(after == before) << "preset " << before.presetName << " -> " << after.presetName << "\n"
                                     << describe(before.values) << "\n"
                                     << describe(after.values);
    }
}

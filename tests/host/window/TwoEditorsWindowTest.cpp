// Two instances of the module with their editors open side by side in one host, driven with
// real X input. The host gives every plug-in window the same run loop, as JUCE's hosting
// does, and the module registers it once per open editor: closing one editor must leave the
// other taking clicks and keys, whichever closes first, and also after one was reopened.

#include "EditorSpots.h"
#include "HostFixture.h"
#include "HostWindow.h"
#include "XInput.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace vantor;
using namespace vantor::hosttest;
namespace spots = vantor::editorspots;

namespace
{
::testing::AssertionResult reached(const juce::String& state, const std::function<bool()>& condition)
{
    if (waitUntil(condition))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never reached: " << state.toStdString();
}

bool isColour(juce::Colour seen, unsigned colour)
{
    return std::abs(seen.getRed() - int((colour >> 16) & 0xff)) <= 4
        && std::abs(seen.getGreen() - int((colour >> 8) & 0xff)) <= 4 && std::abs(seen.getBlue() - int(colour & 0xff)) <= 4;
}

bool windowExists(juce::uint64 window)
{
    return runTool({ "xwininfo", "-id", juce::String(static_cast<juce::int64>(window)) });
}

juce::File userPresetFile(const juce::String& name)
{
    for (const auto& file : juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                .findChildFiles(juce::File::findFiles, true, "*.qpzset"))
        if (file.getFileName() == name + ".qpzset")
            return file;
    return {};
}

// One instance of the module, and while its editor is open, the editor in a host window of
// its own at the design size, where the spots lie.
class ModuleInstance
{
public:
    ModuleInstance(const char* nameToUse, juce::Point<int> place) : name(nameToUse), windowPlace(place), instance(load()) {}

    ~ModuleInstance()
    {
        closeEditor();
        pumpMessages(50);
    }

    // Opened as a user opens it, and clicked once where no control lies, which gives the
    // module's window the keyboard. Fails when any of that never happens.
    void openEditor()
    {
        SCOPED_TRACE(what("opening"));
        ASSERT_NE(instance, nullptr);
        editor.reset(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        window = std::make_unique<HostWindow>(*editor, windowPlace);
        ASSERT_NE(window->getPeer(), nullptr);
        window->toFront(true);
        ASSERT_EQ(window->resizeContentTo(spots::editorWidth, spots::editorHeight),
                  juce::Rectangle<int>(spots::editorWidth, spots::editorHeight));
        hostWindow = static_cast<juce::uint64>(reinterpret_cast<juce::pointer_sized_uint>(window->getPeer()->getNativeHandle()));
        ASSERT_TRUE(reached("the window manager focuses the host's window", [this] { return window->getPeer()->isFocused(); }));
        ASSERT_TRUE(reached("a window of the module inside the host's", [this] {
            moduleWindow = innermostWindowBelow(hostWindow);
            return moduleWindow != 0 && moduleWindow != hostWindow;
        }));
        ASSERT_TRUE(reached("the host's keyboard focus on the component that embeds the module",
                            [this] { return window->holdKeyboardOnEmbeddedModule(); }));
        input = std::make_unique<XInput>(moduleWindow);
        ASSERT_TRUE(reached("the module's editor painted", [this] { return shows(spots::headerBackground, spots::headerColour); }));
        ASSERT_NO_FATAL_FAILURE(focusModuleWindow());
    }

    // Closed as a host closes a plug-in window: the editor goes, the instance stays.
    void closeEditor()
    {
        if (window == nullptr)
            return;
        input.reset();
        window.reset();
        editor.reset();
        EXPECT_EQ(instance->getActiveEditor(), nullptr) << what("closing");
        EXPECT_TRUE(reached(what("its window gone from the X server"), [this] { return !windowExists(hostWindow); }));
    }

    // A click on a switch moves a parameter; SAVE AS in the browser, with a name typed into
    // its field, saves a user preset under that name and takes it into use.
    void takesClicksAndKeys(const juce::String& typedName)
    {
        SCOPED_TRACE(what("clicked and typed into"));
        ASSERT_NO_FATAL_FAILURE(clickMovesAParameter());
        input->click(spots::presetName);
        ASSERT_TRUE(reached("the preset browser open", [this] { return shows(spots::searchField, spots::searchFieldColour); }));
        input->click(spots::saveAsButton);
        ASSERT_TRUE(reached("the save-as dialog open", [this] { return shows(spots::saveAsBackground, spots::panelColour); }));
        input->key("ctrl+a");
        input->type(typedName);
        input->key("Return");
        EXPECT_TRUE(reached("the typed name saved and in use",
                            [&] { return userPresetFile(typedName).existsAsFile() && presetName() == typedName; }))
            << "in use: " << presetName();
        EXPECT_TRUE(reached("the save-as dialog closed", [this] { return !shows(spots::saveAsBackground, spots::panelColour); }));
    }

    void clickMovesAParameter()
    {
        ASSERT_NO_FATAL_FAILURE(focusModuleWindow());
        const auto before = parameterValues(*instance);
        input->click(spots::limiterSwitch);
        ASSERT_TRUE(reached("a click on " + juce::String(spots::limiterSwitch.name) + " moved a parameter",
                            [&] { return parameterValues(*instance) != before; }));
    }

private:
    void focusModuleWindow()
    {
        input->click(spots::headerBackground);
        ASSERT_TRUE(reached("the module's window holds the X focus after a click into it", [this] { return input->moduleHoldsKeyboard(); }))
            << "the focus is on " << windowIdText(focusedWindow()) << ", the module's window is " << windowIdText(moduleWindow);
    }

    bool shows(const spots::Spot& spot, unsigned colour) const
    {
        const auto at = input->origin();
        const auto pixel = captureScreen({ at.x + spot.x, at.y + spot.y, 1, 1 });
        return pixel.isValid() && isColour(pixel.getPixelAt(0, 0), colour);
    }

    juce::String presetName() const
    {
        std::unique_ptr<juce::XmlElement> holder;
        auto* root = processorStateRoot(componentState(*instance), holder);
        return root != nullptr ? root->getStringAttribute("PresetName") : juce::String("(no state)");
    }

    std::string what(const juce::String& action) const { return (action + " the " + name + " editor").toStdString(); }

    const juce::String name;
    const juce::Point<int> windowPlace;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<XInput> input;
    juce::uint64 hostWindow = 0, moduleWindow = 0;
};

// What the user does after both editors are open, in order.
struct Step
{
    enum Action
    {
        open,
        close,
        use  // clicks and types into the editor, which must take both
    } action;
    int editor;  // 0: the first instance's, 1: the second's
};

struct TwoEditorsCase
{
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const TwoEditorsCase& c, std::ostream* out) { *out << c.name; }

class TwoEditorsWindow : public ::testing::TestWithParam<TwoEditorsCase>
{
protected:
    void SetUp() override
    {
        if (const auto missing = missingWindowTestTools(); missing.isNotEmpty())
            GTEST_SKIP() << missing;
        for (const auto& file : juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                    .findChildFiles(juce::File::findFiles, true, "*.qpzset"))
            file.deleteFile();
        // Side by side on the 1920 x 1080 screen: the first at the top left, the second at the
        // bottom right, apart but for their edges.
        modules[0] = std::make_unique<ModuleInstance>("first", juce::Point<int>(20, 30));
        modules[1] = std::make_unique<ModuleInstance>("second", juce::Point<int>(780, 555));
    }

    void TearDown() override
    {
        modules[1].reset();
        modules[0].reset();
    }

    std::array<std::unique_ptr<ModuleInstance>, 2> modules;
};
} // namespace

TEST_P(TwoEditorsWindow, ClosingOneEditorLeavesTheOtherTakingClicksAndKeys)
{
    ASSERT_NO_FATAL_FAILURE(modules[0]->openEditor());
    ASSERT_NO_FATAL_FAILURE(modules[1]->openEditor());
    // Both take clicks while both are open.
    ASSERT_NO_FATAL_FAILURE(modules[0]->clickMovesAParameter());
    ASSERT_NO_FATAL_FAILURE(modules[1]->clickMovesAParameter());
    saveScreenPicture({ 0, 0, 1920, 1080 }, "two-editors-side-by-side");

    int uses = 0;
    for (const auto& step : GetParam().steps)
    {
        auto& module = *modules[static_cast<std::size_t>(step.editor)];
        switch (step.action)
        {
        case Step::open:
            ASSERT_NO_FATAL_FAILURE(module.openEditor());
            break;
        case Step::close:
            module.closeEditor();
            break;
        case Step::use:
            // A deaf editor fails here; the steps after it still show whether the next one hears.
            EXPECT_NO_FATAL_FAILURE(module.takesClicksAndKeys("TYPED IN USE " + juce::String(++uses)));
            break;
        }
    }
    saveScreenPicture({ 0, 0, 1920, 1080 }, "two-editors-" + juce::String(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Host, TwoEditorsWindow,
    ::testing::Values(
        TwoEditorsCase { "FirstClosed", { { Step::close, 0 }, { Step::use, 1 } } },
        TwoEditorsCase { "SecondClosed", { { Step::close, 1 }, { Step::use, 0 } } },
        TwoEditorsCase { "FirstReopenedThenSecondClosed", { { Step::close, 0 }, { Step::open, 0 }, { Step::close, 1 }, { Step::use, 0 } } },
        TwoEditorsCase { "FirstClosedReopenedThenSecondClosed",
                         { { Step::close, 0 }, { Step::use, 1 }, { Step::open, 0 }, { Step::close, 1 }, { Step::use, 0 } } }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

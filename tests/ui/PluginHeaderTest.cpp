/*
 * Tests the product editor's header: its layout at the design size, the modified mark on the
 * preset name, when the update notice shows (also under a German global locale), which addresses
 * the update, web site and help buttons open, how the about box and the preset browser shut each
 * other, and how the icon buttons reach the delegate. The fixture builds the product processor and
 * its editor with no display width and stops the editor's timer, so the header changes only when a
 * test calls refresh. Two recorders stand in for the delegate and the page launcher, and each test
 * compares what they recorded in order.
 */
#include "tests/ui/UiTestHarness.h"

#include "presets/PresetManager.h"
#include "ui/editor/Artwork.h"
#include "ui/editor/IconPaths.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/editor/PluginHeader.h"
#include "ui/editor/WebPageLauncher.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

using namespace uitest;

namespace
{
// Records the name of each callback in the order it arrives, and answers every preset action with
// success, so a test can compare the whole sequence at once.
struct RecordingHeaderDelegate : PluginHeaderDelegate
{
    void directorySelected(PresetDirectory*) override { calls.push_back("directory"); }
    void presetSelected(Preset*) override { calls.push_back("preset"); }
    PresetActionResult savePreset(Preset*) override
    {
        calls.push_back("save");
        return PresetActionResult::succeeded();
    }
    PresetActionResult savePresetAs(juce::String, std::vector<juce::String>) override
    {
        calls.push_back("saveAs");
        return PresetActionResult::succeeded();
    }
    PresetActionResult deletePreset(Preset*, const PresetFileRemoval::Asked&) override
    {
        calls.push_back("delete");
        return PresetActionResult::succeeded();
    }
    void categoriesChanged(std::vector<juce::String>) override { calls.push_back("categories"); }
    void searchTextChanged(juce::String) override { calls.push_back("search"); }
    void favouritesChanged() override { calls.push_back("favourites"); }
    void randomiseParameters() override { calls.push_back("randomise"); }
    void undo() override { calls.push_back("undo"); }
    void redo() override { calls.push_back("redo"); }
    void presetBrowserOpened() override { calls.push_back("opened"); }
    void presetBrowserClosed() override { calls.push_back("closed"); }
    void rereadUserPresets() override { calls.push_back("reread"); }
    std::vector<std::string> calls;
};

// While this object lives, the scoped opener sends every page the header opens into `opened` and
// reports it opened, so each test declares one before its first click.
struct RecordingLauncher
{
    std::vector<juce::String> opened;
    WebPageLauncher::ScopedOpener scope { [this](const juce::String& a) {
        opened.push_back(a);
        return true;
    } };
};

// The header of the product editor, at the design size; the editor's tick runs only when a
// test runs it.
struct HeaderFixture : ::testing::Test
{
    // Members are built before this body runs, so the editor already exists here; its stopped
    // timer leaves every refresh to the test.
    HeaderFixture() { editor->stopTimer(); }

    void click(juce::Button& b)
    {
        b.triggerClick();
        pumpMessages();
    }

    // Declaration order matters: the display override is in force when the editor is made, the
    // processor exists before the editor it creates, and destruction runs in reverse, so the
    // editor goes before its processor.
    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    std::unique_ptr<MultibandCompressorEditor> editor {
        dynamic_cast<MultibandCompressorEditor*>(processor->createEditor())
    };
    PluginHeader& header = *editor->header;
};
} // namespace

TEST_F(HeaderFixture, LayoutAtTheDesignSize)
{
    const struct
    {
        const char* name;
        juce::Component& c;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "logo", header.appLogoButton, { 7, 5, 38, 38 } },
        { "preset selector", header.presetSelector, { 420, 5, 279, 38 } },
        { "previous", header.previousButton, { 0, 13, 22, 22 } },
        { "next", header.nextButton, { 257, 13, 22, 22 } },
        { "preset name", header.presetNameButton, { 24, 0, 229, 38 } },
        { "app name", header.appNameButton, { 49, 5, 367, 38 } },
        { "update", header.updateButton, { 49, 5, 367, 38 } },
        { "dice", header.diceButton, { 721, 5, 38, 38 } },
        { "undo", header.undoButton, { 781, 5, 38, 38 } },
        { "redo", header.redoButton, { 819, 5, 38, 38 } },
        { "help", header.helpButton, { 1038, 14, 19, 19 } },
        { "web site", header.webSiteButton, { 1076, 5, 38, 38 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.c.getBounds(), c.bounds) << c.name;
    // The logo image button gets no parent in this layout. Help and update stay hidden until a
    // refresh finds an address or a newer version, and undo and redo start disabled with nothing
    // to undo.
    EXPECT_EQ(header.logoImageButton.getParentComponent(), nullptr);
    EXPECT_FALSE(header.helpButton.isVisible());
    EXPECT_FALSE(header.updateButton.isVisible());
    EXPECT_FALSE(header.undoButton.isEnabled());
    EXPECT_FALSE(header.redoButton.isEnabled());

    header.setPresetName("INIT");
    header.helpAddress = "https://www.vantor-audio.com/help/";
    // The help address takes effect only at the refresh, which comes before the picture.
    header.refresh();
    savePicture(onBackground(render(header)), "header-1120x48");

    // A header with no room inside lays every button out at zero height.
    header.setSize(1120, 4);
    for (const auto& c : cases)
        EXPECT_EQ(c.c.getHeight(), 0) << c.name;
}

TEST_F(HeaderFixture, PresetNameShowsTheModifiedMark)
{
    auto& manager = *processor->presetManager;
    // Refresh reads the presetChanged flag and clears it, as the check just below shows.
    manager.modified = false;
    manager.presetChanged = true;
    header.refresh();
    EXPECT_EQ(header.presetNameButton.getButtonText(), "INIT");
    EXPECT_FALSE(manager.presetChanged.load());

    // With the preset modified, the refresh puts a "*" in front of the name.
    manager.modified = true;
    manager.presetChanged = true;
    header.refresh();
    EXPECT_EQ(header.presetNameButton.getButtonText(), "*INIT");
}

TEST(PluginHeaderVersion, UpdateNoticeOnlyForANewerWellFormedVersion)
{
    const struct
    {
        const char* latest;
        bool notice;
    } cases[] = {
        { "1.1.1", true }, { "1.2.0", true },  { "2.0.0", true }, { "1.10.0", true }, { "1-2-0", true },
        { "", false },     { "1.1.0", false }, { "1.0.9", false }, { "2", false },    { "abc", false },
        { "1.x.0", false }, { "0.9.9", false },
    };
    // The cases place the built-in version at 1.1.0. "1.10.0" counts as newer, so the parts
    // compare as numbers and not as text. "1-2-0" also counts, while "2", "abc" and "1.x.0" give
    // no notice.
    for (const auto& c : cases)
        EXPECT_EQ(PluginHeader::isNewerThanBuiltIn(c.latest), c.notice) << c.latest;

    // Values of a malformed text start at 0 rather than staying unset.
    int major = 7, minor = 7, patch = 7;
    // The call fails on "2" and sets all three outputs to 0, so 7 + 7 + 7 becomes 0.
    EXPECT_FALSE(PluginHeader::parseVersionString("2", major, minor, patch));
    EXPECT_EQ(major + minor + patch, 0);
}

namespace
{
struct VersionCase
{
    const char* latest;
    bool notice;
};

// Lets gtest print a parameter as its version text instead of its raw bytes.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.latest; }

// A host may make the user's locale the C++ global one; a German one groups thousands with
// ".", which must not swallow the points between a version's numbers.
class UpdateNoticeUnderAGermanGlobalLocale : public HeaderFixture, public ::testing::WithParamInterface<VersionCase>
{
protected:
    void SetUp() override
    {
        try
        {
            // The std::locale constructor throws std::runtime_error when the named locale is not
            // installed; the catch turns that into a test failure with a hint.
            std::locale::global(std::locale("de_DE.UTF-8"));
        }
        catch (const std::runtime_error&)
        {
            FAIL() << "de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
        }
    }

    void TearDown() override
    {
        // Both are restored because making a named locale the global one also sets the C library's
        // locale.
        std::locale::global(previous);
        std::setlocale(LC_ALL, previousC.c_str());
    }

    // A default std::locale copies the global locale at construction, before SetUp changes it. The
    // C locale's name is copied into a string because later setlocale calls may overwrite the
    // buffer setlocale returned.
    const std::locale previous;
    const std::string previousC { std::setlocale(LC_ALL, nullptr) };
};
} // namespace

TEST_P(UpdateNoticeUnderAGermanGlobalLocale, ShowsForANewerVersionOnly)
{
    header.latestVersion = GetParam().latest;
    header.refresh();
    EXPECT_EQ(header.updateButton.isVisible(), GetParam().notice);
}

INSTANTIATE_TEST_SUITE_P(Versions, UpdateNoticeUnderAGermanGlobalLocale,
                         ::testing::Values(VersionCase { "1.2.0", true }, VersionCase { "1.10.0", true },
                                           VersionCase { "2.0.0", true }, VersionCase { "1.1.0", false },
                                           VersionCase { "1.0.9", false }),
                         [](const auto& testInfo) {
                             // Test names may hold only letters, digits and underscores, so
                             // "1.2.0" becomes "1_2_0".
                             return juce::String(testInfo.param.latest).replaceCharacter('.', '_').toStdString();
                         });

TEST_F(HeaderFixture, UpdateNoticeStaysAndOpensTheUpdatePage)
{
    RecordingLauncher launcher;
    header.latestVersion = "1.0.9";
    header.refresh();
    EXPECT_FALSE(header.updateButton.isVisible());
    header.latestVersion = "1.2.0";
    header.refresh();
    EXPECT_TRUE(header.updateButton.isVisible());
    // Once shown, the notice stays even after a later check reports an older version.
    header.latestVersion = "1.0.0";
    header.refresh();
    EXPECT_TRUE(header.updateButton.isVisible());

    click(header.updateButton);
    ASSERT_EQ(launcher.opened.size(), 1u);
    // The update button opens the update page address with a fixed suffix appended.
    EXPECT_EQ(launcher.opened[0], PluginHeader::updatePageAddress() + "qtzwplug");
    click(header.webSiteButton);
    ASSERT_EQ(launcher.opened.size(), 2u);
    EXPECT_EQ(launcher.opened[1], Artwork::makerWebSiteAddress());
}

TEST_F(HeaderFixture, HelpOnlyForAnAddressTheLauncherAccepts)
{
    RecordingLauncher launcher;
    // Markup, a file URL and an address with a space inside: the header keeps help hidden for
    // each, although the recording launcher would accept anything.
    for (const char* refused : { "<html>error</html>", "file:///etc/passwd", "https://x.org/a b" })
    {
        header.helpAddress = refused;
        header.refresh();
        EXPECT_FALSE(header.helpButton.isVisible()) << refused;
    }
    header.helpAddress = "https://www.vantor-audio.com/help/multiband";
    header.refresh();
    ASSERT_TRUE(header.helpButton.isVisible());
    click(header.helpButton);
    EXPECT_EQ(launcher.opened, std::vector<juce::String> { "https://www.vantor-audio.com/help/multiband" });
}

TEST_F(HeaderFixture, OverlayTogglesExcludeEachOther)
{
    RecordingHeaderDelegate delegate;
    header.delegate = &delegate;
    auto& about = *header.overlaysManager.aboutOverlay;
    auto& browser = *header.presetBrowser;

    // The app name button opens the about box, and the preset name button then swaps it for the
    // browser, which is reported as opened.
    click(header.appNameButton);
    EXPECT_TRUE(about.isVisible());
    click(header.presetNameButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(browser.isVisible());
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "opened" });

    // Opening the about box closes the browser without reporting it closed.
    click(header.appLogoButton);
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "opened" });
    click(header.appLogoButton);
    EXPECT_FALSE(about.isVisible());

    // Two clicks open and close the browser, adding one "opened" and one "closed" report.
    click(header.presetNameButton);
    click(header.presetNameButton);
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "opened", "opened", "closed" }));
}

TEST_F(HeaderFixture, IconButtonsReachTheDelegateWhenSet)
{
    // Enabled by hand because the header starts with both disabled, and the test needs their
    // clicks to get through.
    header.undoButton.setEnabled(true);
    header.redoButton.setEnabled(true);
    header.delegate = nullptr;
    // With a null delegate the dice click must do nothing and must not crash.
    click(header.diceButton);  // no delegate: nothing happens
    RecordingHeaderDelegate delegate;
    header.delegate = &delegate;
    click(header.diceButton);
    click(header.undoButton);
    click(header.redoButton);
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "randomise", "undo", "redo" }));

    // The icons are white strokes in 100 x 100 images.
    const auto dice = PluginHeader::createIconImage(DicePath().getPath(0, 0, 100, 100), 100, 1.0f);
    // The stroke passes through (18, 50) fully opaque, while the corner pixel (5, 5) stays
    // transparent.
    EXPECT_EQ(dice.getPixelAt(18, 50).getAlpha(), 255);
    EXPECT_EQ(dice.getPixelAt(5, 5).getAlpha(), 0);
    savePicture(onBackground(dice), "icon-dice");
}

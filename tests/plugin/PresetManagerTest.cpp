/*
 * Tests of the preset manager as the plug-in's processor drives it. Each fixture builds a small
 * factory archive, starts a processor on temporary folders, and checks listing, loading,
 * selecting, filtering, saving, deleting and favourites through the manager the processor owns.
 * Saving re-reads the user folders, so several tests save a throwaway preset only to make files
 * they put there by hand show up in the list. Favourites pass through a shared settings file,
 * which the second group of tests reads directly and across rebuilt processors.
 */
#include "engine/processor/SettingsFile.h"
#include "tests/plugin/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Compares with juce::String equality, which is case-sensitive, so "MINE" and "Mine" count apart;
// tests use it to prove a name is listed exactly once, not merely present.
long countOf(const juce::StringArray& names, const juce::String& name)
{
    return std::count(names.begin(), names.end(), name);
}

// Each test gets fresh roots, archive and processor; the processor sits in a unique_ptr so
// favourites tests can destroy and rebuild it with the same archive to act out a restart.
class PresetManagerTest : public ::testing::Test
{
protected:
    // Declared first, so its folders are in place before the processor below is built, and are
    // torn down only after the processor is destroyed.
    TemporaryRoots roots;
    juce::MemoryBlock archive = buildArchive(smallFactorySet());
    std::unique_ptr<PresetTestProcessor> processor = std::make_unique<PresetTestProcessor>(archive);

    // Always goes through the current processor, so it stays valid after a test replaces the
    // processor.
    PresetManager& manager() { return processor->presets(); }

    // Only names the file and does not create it; the case of the name is kept as given, so "My
    // Bass" gives "My Bass.qpzset" while the list shows "MY BASS".
    juce::File userFile(const juce::String& name) const { return roots.presetsFolder().getChildFile(name + ".qpzset"); }

    // Collects directory names in the manager's own order, so comparisons also check that order.
    juce::StringArray directoryNames()
    {
        juce::StringArray names;
        for (const auto* directory : manager().directories)
            names.add(directory->name);
        return names;
    }
};

TEST_F(PresetManagerTest, InitialiseImportsArchiveAndLoadsDefaultPreset)
{
    // Later tests rely on this order: directories[1] is USER, directories[2] is FAVOURITES and
    // back() is FACTORY.
    EXPECT_EQ(directoryNames(), juce::StringArray({ "ALL", "USER", "FAVOURITES", "FACTORY" }));
    // DEFAULT comes first and the rest follow in name order; names are listed upper-case, and the
    // trailing blank of "SOFT " is kept.
    EXPECT_EQ(processor->names(manager().presets),
              juce::StringArray({ "DEFAULT", "BASS BOOST", "HARD KNOCK", "INIT", "MORE BASS WITH LESS TOP", "SOFT " }));

    auto* init = processor->find("INIT");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->kind, PresetKind::archive);
    EXPECT_EQ(init->tags, (std::vector<juce::String> { "ALL", "FACTORY" }));
    EXPECT_EQ(init->categories, (std::vector<juce::String> { "light", "mix" }));
    // INIT is both current and requested after start-up, and loading it leaves modified false
    // while raising presetChanged.
    EXPECT_EQ(manager().currentPreset, init);
    EXPECT_EQ(manager().requestedPreset, init);
    EXPECT_FALSE(manager().modified.load());
    EXPECT_TRUE(manager().presetChanged.load());
    EXPECT_FLOAT_EQ(processor->value("Gain"), -3.0f);

    // The front entry is the default entry, and it belongs to the first directory, ALL.
    const auto* defaultEntry = manager().presets.front();
    EXPECT_EQ(defaultEntry->kind, PresetKind::defaultEntry);
    EXPECT_EQ(defaultEntry->directory, manager().directories.front());

    EXPECT_EQ(manager().userDirectory->packInfo.name, "User Presets");
    EXPECT_EQ(manager().userDirectory->packInfo.description, "Your own amazing presets!");
    EXPECT_TRUE(manager().userDirectory->packImage.isValid());
}

TEST_F(PresetManagerTest, LoadAppliesValuesAndClearsModified)
{
    // Moving a parameter marks the preset modified; presetChanged is cleared so the load below
    // must raise it again.
    processor->set("Gain", 5.0f);
    EXPECT_TRUE(manager().modified.load());
    manager().presetChanged = false;

    auto* hard = processor->find("HARD KNOCK");
    ASSERT_TRUE(manager().loadPreset(hard));
    EXPECT_FLOAT_EQ(processor->value("Gain"), -12.0f);
    EXPECT_FLOAT_EQ(processor->value("Invert"), 1.0f);
    EXPECT_FALSE(manager().modified.load());
    EXPECT_TRUE(manager().presetChanged.load());
    EXPECT_EQ(manager().currentPreset, hard);

    // Keys a file lacks take the default state's values, not the previous preset's.
    ASSERT_TRUE(manager().loadPreset(processor->find("BASS BOOST")));
    EXPECT_FLOAT_EQ(processor->value("Gain"), 6.0f);
    EXPECT_FLOAT_EQ(processor->value("Invert"), 0.0f);

    // The default entry gives Gain 0, the default state's value, unlike INIT's -3.
    ASSERT_TRUE(manager().loadPreset(manager().presets.front()));
    EXPECT_FLOAT_EQ(processor->value("Gain"), 0.0f);
}

TEST_F(PresetManagerTest, LoadRefusesNullAndCurrentPreset)
{
    auto* init = manager().currentPreset;
    processor->set("Gain", 1.0f);

    // Reloading the current preset returns false and does not undo edits: modified stays true and
    // Gain stays at 1.
    EXPECT_FALSE(manager().loadPreset(init));
    EXPECT_TRUE(manager().modified.load());
    EXPECT_FLOAT_EQ(processor->value("Gain"), 1.0f);

    // A null load also returns false, and requestedPreset keeps whatever it held before.
    manager().requestedPreset = processor->find("SOFT ");
    EXPECT_FALSE(manager().loadPreset(nullptr));
    EXPECT_EQ(manager().requestedPreset, processor->find("SOFT "));
}

TEST_F(PresetManagerTest, SelectByNameIgnoresCaseAndLoadsOnlyWhenAsked)
{
    ASSERT_TRUE(manager().loadPreset(processor->find("HARD KNOCK")));
    manager().presetChanged = false;

    // Passing false only selects: current becomes INIT, yet Gain keeps HARD KNOCK's -12 and
    // presetChanged stays false.
    EXPECT_TRUE(manager().selectPresetByName("init", false));
    EXPECT_EQ(manager().currentPreset, processor->find("INIT"));
    EXPECT_FLOAT_EQ(processor->value("Gain"), -12.0f);
    EXPECT_FALSE(manager().presetChanged.load());

    // A lower-case name still finds BASS BOOST, and true applies its Gain of 6.
    EXPECT_TRUE(manager().selectPresetByName("bass boost", true));
    EXPECT_FLOAT_EQ(processor->value("Gain"), 6.0f);

    // An unknown name returns false and leaves the current preset as it was.
    EXPECT_FALSE(manager().selectPresetByName("NO SUCH PRESET", true));
    EXPECT_EQ(manager().currentPreset, processor->find("BASS BOOST"));
}

TEST_F(PresetManagerTest, VisiblePresetsFollowDirectoryCategoriesAndSearch)
{
    // Adds one user preset, MINE, with category utils, so the USER directory holds just that
    // entry.
    ASSERT_TRUE(manager().savePresetAs("Mine", { "utils" }));
    // These indexes depend on the directory order checked in the first test; the assert guards it.
    auto* favourites = manager().directories[2];
    auto* user = manager().directories[1];
    ASSERT_EQ(favourites->name, "FAVOURITES");

    struct Case
    {
        PresetDirectory* directory;
        std::vector<juce::String> categories;
        juce::String search;
        juce::StringArray expected;
    };
    // A null directory means no directory filter. Listed categories match any one of them and
    // compare by case (mix and hard together give four presets, "Mix" gives none); search ignores
    // case and matches inside a name. Filters combine: category hard with search bass leaves only
    // MORE BASS WITH LESS TOP.
    const std::vector<Case> cases {
        { nullptr, {}, {}, { "DEFAULT", "BASS BOOST", "HARD KNOCK", "INIT", "MINE", "MORE BASS WITH LESS TOP", "SOFT " } },
        { favourites, {}, {}, {} },
        { user, {}, {}, { "MINE" } },
        { nullptr, { "mix", "hard" }, {}, { "BASS BOOST", "HARD KNOCK", "INIT", "MORE BASS WITH LESS TOP" } },
        { nullptr, { "Mix" }, {}, {} },
        { nullptr, {}, "bass", { "BASS BOOST", "MORE BASS WITH LESS TOP" } },
        { nullptr, {}, "BaSs", { "BASS BOOST", "MORE BASS WITH LESS TOP" } },
        { nullptr, { "hard" }, "bass", { "MORE BASS WITH LESS TOP" } },
    };
    for (const auto& c : cases)
    {
        manager().selectedDirectory = c.directory;
        manager().selectedCategories = c.categories;
        manager().searchText = c.search;
        // The search text is streamed out so a failing case can be told apart.
        EXPECT_EQ(processor->names(manager().getVisiblePresets()), c.expected) << c.search;
    }

    // Marking a favourite is enough for it to show under FAVOURITES, which was empty in the table
    // above.
    processor->find("HARD KNOCK")->setFavourite(true);
    manager().selectedDirectory = favourites;
    manager().selectedCategories = {};
    manager().searchText = {};
    EXPECT_EQ(processor->names(manager().getVisiblePresets()), juce::StringArray({ "HARD KNOCK" }));
}

TEST_F(PresetManagerTest, SaveAsWritesUserPresetAndSaveOverwritesIt)
{
    processor->set("Gain", -7.5f);
    // Categories are stored lower-cased: "Mix" becomes "mix" both in the file and on the listed
    // preset.
    ASSERT_TRUE(manager().savePresetAs("My Bass", { "Mix", "hard" }));

    const auto file = userFile("My Bass");
    ASSERT_TRUE(file.existsAsFile());
    const auto text = file.loadFileAsString();
    // The file must begin with the XML declaration, a blank line and the plist element, each line
    // ended by CRLF.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist version=\"1.0\">\r\n"));
    EXPECT_TRUE(text.contains("<string>mix</string>"));

    auto* saved = processor->find("MY BASS");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->kind, PresetKind::user);
    // A user preset is tagged ALL and USER, against ALL and FACTORY for archive presets.
    EXPECT_EQ(saved->tags, (std::vector<juce::String> { "ALL", "USER" }));
    EXPECT_EQ(saved->categories, (std::vector<juce::String> { "mix", "hard" }));

    // Selecting by the listed upper-case name loads the saved Gain of -7.5 back.
    ASSERT_TRUE(manager().selectPresetByName("MY BASS", true));
    EXPECT_EQ(manager().currentPreset, processor->find("MY BASS"));
    EXPECT_FLOAT_EQ(processor->value("Gain"), -7.5f);

    // The plain save passes the listed (upper-case) name: it overwrites the file the
    // preset was read from instead of adding a second one that differs only in case.
    processor->set("Gain", 3.0f);
    ASSERT_TRUE(manager().savePresetAs("MY BASS", { "mix" }));
    // Exactly one file in the folder means neither a case variant nor a temporary copy was left
    // beside it.
    EXPECT_EQ(roots.presetsFolder().findChildFiles(juce::File::findFiles, false, "*").size(), 1);
    EXPECT_TRUE(file.loadFileAsString().contains("<real>3</real>"));
    EXPECT_EQ(manager().currentPreset, processor->find("MY BASS")) << "the current preset is found again by its file";
    EXPECT_EQ(countOf(processor->names(manager().presets), "MY BASS"), 1);
}

TEST_F(PresetManagerTest, RefusesNamesThatAreNotPlainFileNames)
{
    // A snapshot of every file under the roots, so the check after the loop proves nothing was
    // written anywhere.
    const auto before = roots.allFiles();
    const auto presetsBefore = manager().presets.size();
    // Each of these is refused: empty or blank-only names, dot paths, either slash, an absolute
    // path, control characters and the characters < > : ? * | and the double quote.
    for (const juce::String name : { "", "   ", "..", "../../x", "a/b", "a\\b", "/tmp/vantor-absolute", "bad\x01name",
                                     "line\nbreak", "a<b", "a>b", "c:d", "what?", "star*", "pipe|", "quote\"" })
        EXPECT_FALSE(manager().savePresetAs(name, {})) << name;

    EXPECT_EQ(roots.allFiles(), before);
    EXPECT_EQ(manager().presets.size(), presetsBefore);
    // The absolute-path name must not have produced a file outside the roots either.
    EXPECT_FALSE(juce::File("/tmp/vantor-absolute.qpzset").exists());
}

TEST_F(PresetManagerTest, NameRulesRefuseWhatLeavesTheFolderNotHarmlessDots)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const auto u = utf8("\xc3\x9c");  // two bytes in UTF-8
    // Dots are fine inside or at the end, but not a name of only dots and blanks, a leading dot,
    // or a path part; a tab is refused. The limit counts UTF-8 bytes: 200 x passes and 201 fail,
    // and 101 copies of u make 202 bytes and fail although they are only 101 characters.
    const struct
    {
        juce::String name;
        bool savable;
    } rows[] = { { "FADE OUT..", true },
                 { "v1.2", true },
                 { "a..b", true },
                 { "TRAILING BLANK ", true },
                 { " LEADING BLANK", true },
                 { "UMLAUT " + u, true },
                 { juce::String::repeatedString("x", 200), true },
                 { ".", false },
                 { "...", false },
                 { ". .", false },
                 { " . ", false },
                 { ".hidden", false },
                 { "..x", false },
                 { "../x", false },
                 { "x/..", false },
                 { "tab\tname", false },
                 { juce::String::repeatedString("x", 201), false },
                 { juce::String::repeatedString(u, 101), false } };
    for (const auto& [name, savable] : rows)
    {
        // The static check and the save must agree on every row.
        EXPECT_EQ(PresetManager::isValidPresetName(name), savable) << name;
        EXPECT_EQ(manager().savePresetAs(name, {}), savable) << name;
        if (savable)
        {
            // Saved under the name without the blanks around it.
            EXPECT_TRUE(userFile(name.trim()).existsAsFile()) << name;
            // The trimmed, upper-cased name is listed once, so saving did not add a duplicate
            // entry.
            EXPECT_EQ(countOf(processor->names(manager().presets), name.trim().toUpperCase()), 1) << name;
        }
    }
    // Nothing but the saved presets: no temporary copies, nothing outside the folder.
    for (const auto& file : roots.presetsFolder().findChildFiles(juce::File::findFiles, false, "*"))
        EXPECT_TRUE(file.getFileName().endsWith(".qpzset")) << file.getFileName();
}

TEST_F(PresetManagerTest, TemporaryCopiesNeverLookLikePresets)
{
    const auto target = userFile("Mine");
    const auto temporary = PresetFileReplacement::temporaryFileFor(target);
    EXPECT_EQ(temporary.getParentDirectory(), target.getParentDirectory());
    // Short and of one length, whatever the preset's name: ".qpzset-<16 hex digits>.tmp".
    EXPECT_TRUE(temporary.getFileName().startsWith(".qpzset-")) << temporary.getFileName();
    // 28 is ".qpzset-" (8) plus 16 hex digits plus ".tmp" (4), whatever the target's name.
    EXPECT_EQ(temporary.getFileName().length(), 28) << temporary.getFileName();
    EXPECT_FALSE(temporary.hasFileExtension("qpzset"));
    EXPECT_TRUE(PresetFileReplacement::isTemporaryFile(temporary));
    // Two draws for the same target differ, so concurrent saves do not collide on one temporary
    // file.
    EXPECT_NE(temporary, PresetFileReplacement::temporaryFileFor(target)) << "two instances saving at once";
    // What an earlier version's save cut short left behind is known as well.
    const auto earlierForm = target.getSiblingFile(".Mine.qpzset.1f2e3d4c5b6a7988.tmp");
    EXPECT_TRUE(PresetFileReplacement::isTemporaryFile(earlierForm));

    // What a save cut short leaves behind, in any form, is not listed.
    temporary.replaceWithText(presetFileText({}, {}));
    earlierForm.replaceWithText(presetFileText({}, {}));
    userFile(".Hidden Junk").replaceWithText(presetFileText({}, {}));
    // Saving re-reads the folder, which brings the three planted files into consideration.
    ASSERT_TRUE(manager().savePresetAs("Mine", {}));
    const auto names = processor->names(manager().presets);
    EXPECT_EQ(countOf(names, "MINE"), 1);
    EXPECT_EQ(countOf(names, ".HIDDEN JUNK"), 0);
    EXPECT_EQ(countOf(names, ".MINE.QPZSET"), 0);
}

// A file system that takes no name as long as the preset's says so, and the write leaves
// nothing behind. (The names a save writes fit 255 bytes; some file systems take fewer, which
// a name past 255 bytes stands for here.)
TEST_F(PresetManagerTest, AWriteRefusedForItsNameSaysTheNameIsTooLong)
{
    ASSERT_TRUE(roots.presetsFolder().createDirectory().wasOk());
    // 250 x plus ".qpzset" is 257 bytes, past 255, so the write is refused for its name.
    const auto target = userFile(juce::String::repeatedString("x", 250));
    const char bytes[] = "<plist/>";
    // The length drops the terminating zero, so exactly the 8 bytes of "<plist/>" are written.
    const auto outcome = PresetFileReplacement::write(bytes, sizeof bytes - 1, target);
    EXPECT_EQ(PresetFileReplacement::reasonFor(outcome), "the name is too long for the presets folder");
    // No file or folder is left, not even the temporary copy the write started with.
    EXPECT_EQ(roots.presetsFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*").size(), 0);

    // 248 x plus ".qpzset" is exactly 255 bytes, which still fits.
    const auto fits = userFile(juce::String::repeatedString("x", 248));
    EXPECT_EQ(PresetFileReplacement::write(bytes, sizeof bytes - 1, fits), PresetFileReplacement::Outcome::written);
    EXPECT_EQ(fits.loadFileAsString(), "<plist/>");
    // Only the target remains; the temporary copy is gone after a successful write.
    EXPECT_EQ(roots.presetsFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F(PresetManagerTest, FailedWriteReportsFalseAndKeepsOlderCopy)
{
    // An older copy beside the presets folder, and a folder where the new file would go.
    roots.productFolder().getChildFile("Keep.qpzset").replaceWithText(presetFileText({}, { { "Gain", "-1" } }));
    // A directory takes the new file's path, so the write into the presets folder cannot succeed.
    userFile("Keep").createDirectory();

    EXPECT_FALSE(manager().savePresetAs("Keep", {}));
    // A failed save does not remove the older copy in the product folder.
    EXPECT_TRUE(roots.productFolder().getChildFile("Keep.qpzset").existsAsFile());
}

TEST(PresetManagerFolders, SaveFailsWithoutPresetsFolder)
{
    // A test of its own without the fixture, since the folder roots must be overridden before any
    // processor is built.
    TemporaryRoots roots;
    // Documents "folder" below a plain file: no level can be created.
    const auto blocker = roots.root.getChildFile("plain-file");
    blocker.replaceWithText("x");
    // The documents location sits below a plain file, so creating the presets folder fails at
    // every level.
    PresetFolderRoots::overrideDocuments(blocker.getChildFile("Documents"));

    const auto archive = buildArchive(smallFactorySet());
    PresetTestProcessor processor(archive);
    // Listing still works from the archive: every factory preset plus the default entry.
    EXPECT_EQ(processor.presets().presets.size(), smallFactorySet().size() + 1);
    EXPECT_FALSE(processor.presets().savePresetAs("Anything", {}));
    // The blocking file is the only file under the roots, so the failed save created nothing.
    EXPECT_EQ(roots.allFiles(), juce::StringArray({ "plain-file" }));
}

TEST_F(PresetManagerTest, OlderFolderPresetsAreListedOnceAndReplacedOnSave)
{
    roots.productFolder().getChildFile("Old Only.qpzset").replaceWithText(presetFileText({ "utils" }, {}));
    roots.productFolder().getChildFile("Both.qpzset").replaceWithText(presetFileText({}, {}));
    userFile("Both").replaceWithText(presetFileText({}, {}));
    userFile("a.b").replaceWithText(presetFileText({}, {}));

    ASSERT_TRUE(manager().savePresetAs("Fresh", {}));  // re-reads the folders
    const auto names = processor->names(manager().presets);
    // A preset found only in the product folder is listed, as is a name with a dot inside.
    EXPECT_TRUE(names.contains("OLD ONLY"));
    EXPECT_TRUE(names.contains("A.B"));
    // A name present in both folders is listed once.
    EXPECT_EQ(countOf(names, "BOTH"), 1);

    // Saving a name found only in the product folder writes it into the presets folder and removes
    // the product folder copy.
    ASSERT_TRUE(manager().savePresetAs("Old Only", {}));
    EXPECT_FALSE(roots.productFolder().getChildFile("Old Only.qpzset").exists());
    EXPECT_TRUE(userFile("Old Only").existsAsFile());
}

TEST_F(PresetManagerTest, ListShowsOnlySavableNamesEachOnce)
{
    const auto text = presetFileText({}, {});
    const auto put = [&](const juce::File& folder, const juce::String& fileName) {
        ASSERT_TRUE(folder.getChildFile(fileName).replaceWithText(text)) << fileName;
    };
    // Names saving could have written, each once whatever the case of the name...
    put(roots.presetsFolder(), "Twice.qpzset");
    put(roots.presetsFolder(), "TWICE.qpzset");
    put(roots.presetsFolder(), "twice.qpzset");
    put(roots.productFolder(), "tWiCe.qpzset");
    // ...and none of these: extensions saving never writes, and names it refuses.
    put(roots.presetsFolder(), "Upper.QPZSET");
    put(roots.presetsFolder(), "Mixed.QpzSet");
    for (const char* refused : { ".qpzset", " .qpzset", "...qpzset", "tab\t.qpzset", "bell\x07.qpzset",
                                 "del\x7f.qpzset", "colon:.qpzset", "star*.qpzset" })
        put(roots.presetsFolder(), refused);

    ASSERT_TRUE(manager().savePresetAs("Fresh", {}));  // re-reads the folders
    juce::StringArray userNames;
    for (const auto* preset : manager().presets)
        if (preset->kind == PresetKind::user)
            userNames.add(preset->name);
    // Of all the planted files only one TWICE is listed, beside the freshly saved FRESH.
    EXPECT_EQ(userNames, juce::StringArray({ "FRESH", "TWICE" }));
    // The first file in name order is listed, and saving that name overwrites it.
    EXPECT_EQ(juce::File(processor->find("TWICE")->filePath).getFileName(), "TWICE.qpzset");
    ASSERT_TRUE(manager().savePresetAs("twice", {}));
    // Both saves hold the same state and no categories, so equal texts show that saving "twice"
    // overwrote TWICE.qpzset rather than adding a new file.
    EXPECT_EQ(roots.presetsFolder().getChildFile("TWICE.qpzset").loadFileAsString(),
              roots.presetsFolder().getChildFile("Fresh.qpzset").loadFileAsString());
}

TEST_F(PresetManagerTest, DeleteRemovesOnlyUserPresetFiles)
{
    // A user INIT that shares its name with the factory INIT.
    ASSERT_TRUE(manager().savePresetAs("INIT", {}));
    ASSERT_TRUE(manager().savePresetAs("Gone", {}));
    // Gone is made current so the delete below must also clear current and requested.
    ASSERT_TRUE(manager().selectPresetByName("GONE", true));

    // A factory preset is not deleted, and neither is the user file that shares its name.
    Preset* factoryInit = nullptr;
    for (auto* preset : manager().presets)
        if (preset->name == "INIT" && preset->kind == PresetKind::archive)
            factoryInit = preset;
    ASSERT_NE(factoryInit, nullptr);
    // An archive preset, the default entry and null are each refused.
    EXPECT_FALSE(manager().deletePreset(factoryInit));
    EXPECT_FALSE(manager().deletePreset(manager().presets.front()));
    EXPECT_FALSE(manager().deletePreset(nullptr));
    EXPECT_TRUE(userFile("INIT").existsAsFile());

    // Deleting a user preset returns true, removes its file and list entry, and clears current and
    // requested, which pointed at it.
    ASSERT_TRUE(manager().deletePreset(processor->find("GONE")));
    EXPECT_FALSE(userFile("Gone").exists());
    EXPECT_EQ(processor->find("GONE"), nullptr);
    EXPECT_EQ(manager().currentPreset, nullptr);
    EXPECT_EQ(manager().requestedPreset, nullptr);

    // A file removed behind the manager's back.
    ASSERT_TRUE(userFile("INIT").deleteFile());
    Preset* userInit = nullptr;
    for (auto* preset : manager().presets)
        if (preset->name == "INIT" && preset->kind == PresetKind::user)
            userInit = preset;
    ASSERT_NE(userInit, nullptr);
    // A user preset whose file has already vanished is refused rather than reported as deleted.
    EXPECT_FALSE(manager().deletePreset(userInit));
}

TEST_F(PresetManagerTest, DeleteRefusesPresetWhoseFileLiesOutsideTheUserFolders)
{
    const auto outside = roots.root.getChildFile("outside.qpzset");
    outside.replaceWithText(presetFileText({}, {}));
    // Owned by the manager from here on, like every listed preset.
    manager().waitForCategoryScan();
    // A user-kind preset whose file lies beside the roots, not inside the presets folder.
    auto* stray = createUserPreset(outside, "OUTSIDE", manager().userDirectory, {});
    manager().presets.push_back(stray);

    // Refused, and the outside file stays in place.
    EXPECT_FALSE(manager().deletePreset(stray));
    EXPECT_TRUE(outside.existsAsFile());
}

TEST_F(PresetManagerTest, PresetListHandOverSortsAndRaisesListFlag)
{
    // The first tick hands the list over: presetListChanged rises and packsChanged stays down.
    processor->timerCallback();
    EXPECT_FALSE(manager().packsChanged.load());
    EXPECT_TRUE(manager().presetListChanged.load());

    manager().presetListChanged = false;
    // Reporting a directory as updated raises packsChanged until the next tick.
    manager().directoryUpdated(manager().directories.back());
    EXPECT_TRUE(manager().packsChanged.load());
    manager().waitForCategoryScan();
    // Swapping two entries unsorts the list so the next hand-over must sort it again.
    std::swap(manager().presets[1], manager().presets[2]);

    processor->timerCallback();
    EXPECT_FALSE(manager().packsChanged.load());
    EXPECT_TRUE(manager().presetListChanged.load());
    // After the tick BASS BOOST is back at index 1, and packsChanged has been cleared.
    EXPECT_EQ(manager().presets[1]->name, "BASS BOOST");
}
} // namespace

namespace
{
// Reads the stored value straight from the settings file, independent of any processor.
juce::String storedFavourites()
{
    juce::PropertiesFile file(settingsFileLocation(), settingsFileOptions());
    return file.getValue(favouritesKey());
}

// Favourite names in list order, which is name order after DEFAULT.
juce::StringArray favouriteNames(PresetTestProcessor& processor)
{
    juce::StringArray names;
    for (const auto* preset : processor.presets().presets)
        if (preset->favourite)
            names.add(preset->name);
    return names;
}

TEST_F(PresetManagerTest, FavouritesAreStoredAsLinesAndSurviveRestart)
{
    ASSERT_TRUE(manager().savePresetAs("My Bass", {}));
    processor->find("MY BASS")->setFavourite(true);
    processor->find("BASS BOOST")->setFavourite(true);
    manager().saveFavourites();
    // One line per favourite, directory and name joined by a slash, each line ending in a newline.
    EXPECT_EQ(storedFavourites(), "FACTORY/BASS BOOST\nUSER/MY BASS\n");

    // The first processor is destroyed before the second is built, so the marks come only from the
    // settings file.
    processor.reset();
    processor = std::make_unique<PresetTestProcessor>(archive);
    EXPECT_EQ(favouriteNames(*processor), juce::StringArray({ "BASS BOOST", "MY BASS" }));
}

// An earlier version listed a file whose name ends in a character that draws nothing (a
// combining grapheme joiner) under that name, and stored its favourite so: after a restart
// the preset, listed under its name without it now, is still a favourite, stored anew under
// the name it shows.
TEST_F(PresetManagerTest, AFavouriteStoredWithWhatDrawsNothingAtItsEndStaysMarked)
{
    const auto spelled = juce::String::fromUTF8("Alpha\xcd\x8f");
    ASSERT_TRUE(manager().savePresetAs("Alpha", {}));
    // The saved file is renamed to the spelled name, which lists as ALPHA.
    ASSERT_TRUE(userFile("Alpha").moveFileTo(userFile(spelled)));
    // Raw text put into the settings file, holding the spelled name.
    processor->storeFavourites(juce::String::fromUTF8("FACTORY/BASS BOOST\nUSER/ALPHA\xcd\x8f\n"));

    processor.reset();
    processor = std::make_unique<PresetTestProcessor>(archive);
    EXPECT_EQ(favouriteNames(*processor), juce::StringArray({ "ALPHA", "BASS BOOST" }));
    manager().saveFavourites();
    // The line is stored anew under the name the list shows, and the spelled line is gone.
    EXPECT_EQ(storedFavourites(), "USER/ALPHA\nFACTORY/BASS BOOST\n");
    EXPECT_TRUE(userFile(spelled).existsAsFile()) << "the file keeps its name";
}

TEST_F(PresetManagerTest, LoadFavouritesMarksOnlyExactTwoPartLines)
{
    struct Case
    {
        juce::String text;
        juce::StringArray marked;
    };
    // Only exact two-part lines mark a preset: a third part or no slash marks nothing, a line left
    // with its carriage return does not match so only HARD KNOCK is marked, and a last line
    // without a newline still counts. Blank lines are skipped, the blank in "SOFT " belongs to the
    // name, and ALL/DEFAULT marks the default entry. Each call clears earlier marks, as the empty
    // text shows.
    const std::vector<Case> cases {
        { "FACTORY/BASS BOOST\nUSER/GONE\n", { "BASS BOOST" } },
        { "FACTORY/BASS BOOST/X\nBASS BOOST\n", {} },
        { "FACTORY/BASS BOOST\r\nFACTORY/HARD KNOCK", { "HARD KNOCK" } },
        { "ALL/DEFAULT\n\nFACTORY/SOFT \n", { "DEFAULT", "SOFT " } },
        { "", {} },
    };
    for (const auto& c : cases)
    {
        manager().loadFavourites(c.text);
        EXPECT_EQ(favouriteNames(*processor), c.marked) << c.text;
    }
}

TEST_F(PresetManagerTest, SavingFavouritesDropsLinesOfMissingPresets)
{
    processor->storeFavourites("FACTORY/BASS BOOST\nUSER/GONE\n");
    processor->recallFavourites();
    manager().saveFavourites();
    // The line for GONE is dropped because no listed preset answers to it.
    EXPECT_EQ(storedFavourites(), "FACTORY/BASS BOOST\n");
}

TEST_F(PresetManagerTest, FavouritesOfOneInstanceSurviveAnotherInstancesClose)
{
    ASSERT_TRUE(manager().savePresetAs("Shared", {}));
    // A second instance sharing the same settings file.
    auto other = std::make_unique<PresetTestProcessor>(archive);

    // Set in the first instance while the second is open, then the second closes.
    processor->find("HARD KNOCK")->setFavourite(true);
    processor->find("SHARED")->setFavourite(true);
    manager().saveFavourites();
    // Closing the second instance does not write its own stale marks over the first one's.
    other.reset();
    EXPECT_EQ(storedFavourites(), "FACTORY/HARD KNOCK\nUSER/SHARED\n");

    // A user preset the second instance has not listed yet keeps its mark too.
    other = std::make_unique<PresetTestProcessor>(archive);
    ASSERT_TRUE(manager().savePresetAs("Newer", {}));
    processor->find("NEWER")->setFavourite(true);
    processor->find("HARD KNOCK")->setFavourite(false);
    manager().saveFavourites();
    other->find("SOFT ")->setFavourite(true);
    other->presets().saveFavourites();
    // The second instance read HARD KNOCK as a favourite when built, yet after its save the file
    // lacks it and keeps NEWER, which that instance has not listed, so saving merges with what the
    // other instance wrote.
    EXPECT_EQ(storedFavourites(), "USER/SHARED\nFACTORY/SOFT \nUSER/NEWER\n");
    EXPECT_EQ(favouriteNames(*other), juce::StringArray({ "SHARED", "SOFT " }));

    // The first instance sees the second one's mark at its next list hand-over.
    other.reset();
    // Reporting an update and then ticking makes the first instance re-read its list and the
    // stored marks, picking up SOFT.
    manager().directoryUpdated(nullptr);
    processor->timerCallback();
    EXPECT_EQ(favouriteNames(*processor), juce::StringArray({ "NEWER", "SHARED", "SOFT " }));
}
} // namespace

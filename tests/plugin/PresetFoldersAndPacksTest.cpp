/*
 * Tests preset folder resolution, pack info reading and pack installation. PresetFoldersTest
 * points PresetFolderRoots' documents and system roots at a fresh random temporary folder in SetUp
 * and clears both overrides in TearDown, so folder functions create their levels there.
 * readPackInfo reads pack metadata from a plist dict. PackInstallTest adds a LocalHttpServer and
 * points the pack prefix environment variable at it, so PresetDirectory::installPack downloads zip
 * archives built in memory. Tests then block on RecordingDelegate's event until the background
 * install reports back. TearDown releases the preset before its directory, then restores the
 * variable and the roots.
 */
#include "engine/processor/WebEndpoints.h"
#include "presets/PackArchiveInstaller.h"
#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFolders.h"
#include "presets/PresetParser.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Points both folder roots at a fresh temporary folder for the test's lifetime.
class PresetFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A random 64-bit hex suffix keeps separate runs from sharing a folder.
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("preset-folders-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE(root.createDirectory().wasOk());
        documents = root.getChildFile("Documents");
        systemRoot = root.getChildFile("system");
        // The overrides are process-wide, so TearDown must reset them with empty Files.
        PresetFolderRoots::overrideDocuments(documents);
        PresetFolderRoots::overrideSystem(systemRoot);
    }

    void TearDown() override
    {
        PresetFolderRoots::overrideDocuments({});
        PresetFolderRoots::overrideSystem({});
        root.deleteRecursively();
    }

    juce::File root, documents, systemRoot;
};

// Wraps the dict body without an XML declaration; readPackInfo is also given null directly in
// EdgeCases.
PackInfo packInfoOf(const juce::String& dictBody)
{
    PresetParser parser;
    auto document = PresetDocument::fromText("<plist version=\"1.0\"><dict>" + dictBody + "</dict></plist>");
    return parser.readPackInfo(document.get());
}

juce::MemoryBlock zipOf(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry(new juce::MemoryInputStream(text, std::strlen(text), true), 9, name, juce::Time(2020, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

class RecordingDelegate : public PresetDirectoryDelegate
{
public:
    // Signals the event on each update, so a test can wait for the background install to finish. A
    // successful wait resets the event.
    void directoryUpdated(PresetDirectory*) override { updated.signal(); }
    juce::WaitableEvent updated;
};
} // namespace

TEST_F(PresetFoldersTest, UserDataFolderLevelsAreCreatedOnDemand)
{
    const auto product = documents.getChildFile("Vantor/Vantor Multiband Compressor");
    // The product folder is two levels below the documents root, and asking for "Presets" creates
    // that level on demand.
    EXPECT_EQ(getUserDataFolder({}), product.getFullPathName());
    EXPECT_EQ(getUserDataFolder("Presets"), product.getChildFile("Presets").getFullPathName());
    EXPECT_TRUE(product.getChildFile("Presets").isDirectory());
    // A name that climbs out with ".." gives an empty path and creates nothing outside the product
    // folder.
    EXPECT_EQ(getUserDataFolder("../escape"), "");
    EXPECT_FALSE(documents.getChildFile("Vantor/escape").exists());
}

TEST_F(PresetFoldersTest, CommonPresetFolderNamesTheProductFolderForAnEmptyName)
{
    // The system root has the same product levels, and an empty name gives the product folder
    // itself.
    EXPECT_EQ(getCommonPresetFolder({}), systemRoot.getChildFile("Vantor/Vantor Multiband Compressor").getFullPathName());
    EXPECT_EQ(getCommonPresetFolder("Presets"),
              systemRoot.getChildFile("Vantor/Vantor Multiband Compressor/Presets").getFullPathName());
}

TEST_F(PresetFoldersTest, ALevelThatCannotBeCreatedGivesNoFolder)
{
    // A file in place of the documents folder blocks every level below it, so the result is empty.
    ASSERT_TRUE(documents.replaceWithText("a file where the documents folder should be"));
    EXPECT_EQ(getUserDataFolder("Presets"), "");
}

TEST_F(PresetFoldersTest, EnsureDirectoryAcceptsAnythingThatExists)
{
    const auto file = root.getChildFile("plain.txt");
    ASSERT_TRUE(file.replaceWithText("x"));
    // An existing file counts as success and stays a file. Missing levels are created, and a
    // default File fails.
    EXPECT_TRUE(ensureDirectory(file));
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(ensureDirectory(root.getChildFile("a/b/c")));
    EXPECT_TRUE(root.getChildFile("a/b/c").isDirectory());
    EXPECT_FALSE(ensureDirectory(juce::File()));
}

TEST(PackInfoReading, ReadsTheKnownKeys)
{
    const auto info = packInfoOf("<key>PackName</key><string>Deep Tones</string>"
                                 "<key>PackDescription_desktop</key><string>Desktop text</string>"
                                 "<key>PackDescription</key><string>Mobile text</string>"
                                 "<key>WebURL</key><string>https://www.vantor-audio.com/deep</string>"
                                 "<key>PackageURL</key><string>https://cdn.vantor-audio.com/deep.zip</string>"
                                 "<key>Other</key><real>1</real>");
    EXPECT_EQ(info.name, "Deep Tones");
    // The desktop description is chosen over PackDescription. With no maker key, makersPack stays
    // false.
    EXPECT_EQ(info.description, "Desktop text");
    EXPECT_EQ(info.webUrl.toString(true), "https://www.vantor-audio.com/deep");
    EXPECT_EQ(info.packageUrl.toString(true), "https://cdn.vantor-audio.com/deep.zip");
    EXPECT_EQ(info.kind, DirectoryKind::pack);
    EXPECT_EQ(info.state.load(), PackState::idle);
    EXPECT_FALSE(info.makersPack);
}

TEST(PackInfoReading, EdgeCases)
{
    // The maker flag is set by the key's presence alone, even when no value follows it.
    EXPECT_TRUE(packInfoOf("<key>VantorPack</key><true/>").makersPack);
    EXPECT_TRUE(packInfoOf("<key>VantorPack</key>").makersPack);
    // The desktop description wins even when it comes after PackDescription.
    EXPECT_EQ(packInfoOf("<key>PackDescription</key><string>first</string><key>PackDescription_desktop</key>"
                         "<string>desktop</string>")
                  .description,
              "desktop");
    // A string before any key is dropped, and a non-string value for PackName is ignored.
    EXPECT_TRUE(packInfoOf("<string>orphan</string><key>PackName</key>").name.isEmpty());
    EXPECT_TRUE(packInfoOf("<key>PackName</key><real>3</real>").name.isEmpty());

    PresetParser parser;
    // A null document still gives a pack-kind result with an empty name.
    const auto fromNothing = parser.readPackInfo(nullptr);
    EXPECT_EQ(fromNothing.kind, DirectoryKind::pack);
    EXPECT_TRUE(fromNothing.name.isEmpty());
}

TEST(PackArchiveEntries, OnlyEntriesThatStayInsideAreContained)
{
    // Relative names, subfolders, a trailing slash and dots inside a name are all accepted.
    for (const char* good : { "a.qpzset", "sub/b.qpzset", "sub/", "x..y" })
        EXPECT_TRUE(PackArchiveInstaller::isContainedEntryName(good)) << good;
    // Refused: parent references anywhere, absolute paths, backslash parent references, drive
    // letters and the empty name.
    for (const char* bad : { "../a", "sub/../../a", "/etc/passwd", "..", "a\\..\\b", "C:/x", "" })
        EXPECT_FALSE(PackArchiveInstaller::isContainedEntryName(bad)) << bad;
}

class PackInstallTest : public PresetFoldersTest
{
protected:
    void SetUp() override
    {
        PresetFoldersTest::SetUp();
        // The variable's old text is copied into a std::string before setenv, so TearDown can
        // restore it or unset it.
        const auto previous = std::getenv(WebEndpoints::packPrefixVariable);
        hadPrefix = previous != nullptr;
        if (hadPrefix)
            previousPrefix = previous;
        ::setenv(WebEndpoints::packPrefixVariable, server.baseUrl().c_str(), 1);

        packFolder = root.getChildFile("installed/Deep Tones");
        ASSERT_TRUE(packFolder.createDirectory().wasOk());
        directory = std::make_unique<PresetDirectory>(packFolder);
        directory->delegate = &delegate;
        // A listed preset whose file is missing makes the pack incomplete.
        missingPreset = std::make_unique<Preset>(packFolder.getChildFile("A.qpzset"), "A", directory.get(),
                                                 std::vector<juce::String> { "DEEP TONES" }, std::vector<juce::String> {});
    }

    void TearDown() override
    {
        // The preset holds a pointer to the directory, so it is released first.
        missingPreset.reset();
        directory.reset();
        if (hadPrefix)
            ::setenv(WebEndpoints::packPrefixVariable, previousPrefix.c_str(), 1);
        else
            ::unsetenv(WebEndpoints::packPrefixVariable);
        PresetFoldersTest::TearDown();
    }

    // Installs from "https://packs/<name>" through the server and waits for the outcome.
    int install(const std::string& name)
    {
        // The server records the request as /packs/<name>, so the download reaches it instead of
        // the host named in this URL.
        directory->packInfo.packageUrl = juce::URL("https://packs/" + juce::String(name));
        directory->installPack();
        // installPack sets the downloading state before it returns, and the outcome arrives later
        // through the delegate, which is waited on for up to ten seconds.
        EXPECT_EQ(directory->packInfo.state.load(), PackState::downloading);
        EXPECT_TRUE(delegate.updated.wait(10000));
        return directory->packInfo.state.load();
    }

    juce::File downloadFolder() const { return documents.getChildFile("Vantor/Vantor Multiband Compressor/Packs/DEEP TONES"); }

    LocalHttpServer server;
    RecordingDelegate delegate;
    juce::File packFolder;
    std::unique_ptr<PresetDirectory> directory;
    std::unique_ptr<Preset> missingPreset;
    bool hadPrefix = false;
    std::string previousPrefix;
};

TEST_F(PackInstallTest, AGoodArchiveInstalls)
{
    // One entry is at the top and one is in a subfolder. A successful install makes one request,
    // extracts both files, removes temp.zip and ends with progress at exactly 1.
    const auto zip = zipOf({ { "A.qpzset", "<plist/>" }, { "sub/B.qpzset", "<plist/>" } });
    server.setRoute("/packs/good.zip", { 200, std::string(static_cast<const char*>(zip.getData()), zip.getSize()) });

    EXPECT_EQ(install("good.zip"), PackState::installed);
    EXPECT_EQ(server.requests(), (std::vector<std::string> { "/packs/good.zip" }));
    EXPECT_TRUE(downloadFolder().getChildFile("A.qpzset").existsAsFile());
    EXPECT_TRUE(downloadFolder().getChildFile("sub/B.qpzset").existsAsFile());
    EXPECT_FALSE(downloadFolder().getChildFile("temp.zip").exists());
    EXPECT_FLOAT_EQ(directory->packInfo.downloadProgress.load(), 1.0f);
}

TEST_F(PackInstallTest, FailedOrHostileDownloadsInstallNothingAndReportFailure)
{
    const auto good = zipOf({ { "A.qpzset", "<plist/>" } });
    const auto escaping = zipOf({ { "fine.qpzset", "<plist/>" }, { "../../outside.qpzset", "<plist/>" } });
    const std::string goodBytes(static_cast<const char*>(good.getData()), good.getSize());
    // Four failures: a 404, half an archive, an archive with a "../../" entry, and bytes that are
    // no zip. Each must end failed with the download folder empty, including the valid entry of
    // the escaping archive.
    server.setRoute("/packs/missing.zip", { 404, "not here" });
    server.setRoute("/packs/truncated.zip", { 200, goodBytes.substr(0, goodBytes.size() / 2) });
    server.setRoute("/packs/escaping.zip", { 200, std::string(static_cast<const char*>(escaping.getData()), escaping.getSize()) });
    server.setRoute("/packs/garbage.zip", { 200, "this is no archive" });

    for (const char* name : { "missing.zip", "truncated.zip", "escaping.zip", "garbage.zip" })
    {
        EXPECT_EQ(install(name), PackState::failed) << name;
        EXPECT_EQ(downloadFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << name;
    }
    // No file from the escaping entry may appear anywhere under the temporary root.
    const auto everything = root.findChildFiles(juce::File::findFiles, true, "*outside*");
    EXPECT_TRUE(everything.isEmpty());
}

// The archive reader decodes entry names unchecked: a name that comes back as no UTF-8 (a
// surrogate) would become a file that no listing of the pack shows.
TEST_F(PackInstallTest, AnEntryNameThatIsNoUtf8RefusesTheArchive)
{
    juce::ZipFile::Builder builder;
    builder.addEntry(new juce::MemoryInputStream("<plist/>", 8, true), 9, "A.qpzset", juce::Time(2020, 0, 1, 0, 0));
    // The second entry's name holds a lone high surrogate. The valid first entry must not be
    // extracted either, so the whole archive is refused.
    builder.addEntry(new juce::MemoryInputStream("<plist/>", 8, true), 9,
                     "Half" + juce::String::charToString(0xd800) + "Pair.qpzset", juce::Time(2020, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    server.setRoute("/packs/surrogate.zip", { 200, std::string(static_cast<const char*>(out.getData()), out.getDataSize()) });

    EXPECT_EQ(install("surrogate.zip"), PackState::failed);
    EXPECT_FALSE(downloadFolder().getChildFile("A.qpzset").exists());
}

TEST_F(PackInstallTest, ACompletePackIsInstalledWithoutADownload)
{
    // With the listed preset's file present the pack is complete, so installPack marks it
    // installed at once and signals the delegate before returning, and no request is made.
    ASSERT_TRUE(packFolder.getChildFile("A.qpzset").replaceWithText("<plist/>"));
    directory->packInfo.packageUrl = juce::URL("https://packs/unused.zip");
    directory->installPack();
    EXPECT_EQ(directory->packInfo.state.load(), PackState::installed);
    EXPECT_TRUE(delegate.updated.wait(0));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PackInstallTest, ADirectoryWithoutAFolderOnlyChangesItsState)
{
    // A directory made from a kind and a name has no folder. installPack only sets downloading,
    // starts no task and sends no request.
    PresetDirectory archiveFolder(DirectoryKind::pack, "FACTORY");
    archiveFolder.packInfo.packageUrl = juce::URL("https://packs/unused.zip");
    archiveFolder.installPack();
    EXPECT_EQ(archiveFolder.packInfo.state.load(), PackState::downloading);
    EXPECT_EQ(archiveFolder.downloadTask, nullptr);
    EXPECT_TRUE(server.requests().empty());
}

// A folder name holds 255 bytes, not 255 letters: 128 accented capitals are 256 bytes.
TEST_F(PackInstallTest, APackNameThatIsNoPlainFolderNameGetsNoFolder)
{
    const struct
    {
        const char* name;
        juce::String pack;
        bool packaged;
        bool folder;
    } rows[] = {
        { "the parent folder", "..", true, false },
        { "128 accented letters, 256 bytes", juce::String::repeatedString(juce::String::fromUTF8("\xc3\x89"), 128), true,
          false },
        { "127 accented letters, 254 bytes", juce::String::repeatedString(juce::String::fromUTF8("\xc3\x89"), 127), true,
          true },
        { "no package", "FINE", false, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        PresetDirectory pack(DirectoryKind::pack, row.pack);
        if (row.packaged)
            pack.packInfo.packageUrl = juce::URL("https://packs/x.zip");
        // getPackFolder returns the path as text and creates the folder whenever it returns a
        // non-empty path.
        const auto folder = pack.getPackFolder();
        EXPECT_EQ(folder.isNotEmpty(), row.folder) << folder;
        EXPECT_EQ(juce::File(folder).isDirectory(), row.folder);
    }
}

TEST(PackDownloadProgress, UnknownTotalsLeaveTheProgressAlone)
{
    PresetDirectory directory(DirectoryKind::pack, "P");
    // Progress is downloaded over total: 50 of 200 gives 0.25. A total of 0 or -1 leaves the
    // stored progress as it was.
    directory.progress(nullptr, 50, 200);
    EXPECT_FLOAT_EQ(directory.packInfo.downloadProgress.load(), 0.25f);
    directory.progress(nullptr, 80, 0);
    directory.progress(nullptr, 80, -1);
    EXPECT_FLOAT_EQ(directory.packInfo.downloadProgress.load(), 0.25f);
}

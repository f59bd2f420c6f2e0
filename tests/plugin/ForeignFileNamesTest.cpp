// File names that are not UTF-8 (a Latin-1 name from an old archive or a FAT drive,
// overlong forms, surrogates, sequences cut short) in the folders the product lists: the
// product processor starts as a host makes it, lists the presets it can name and none of
// the others, and leaves those files as they are.
#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/plugin/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;

// HOME points at a fresh folder for the test's lifetime; the product finds its documents
// folder, presets folder and older folder below it as it does on a user's machine.
class TemporaryHomeFolder
{
public:
    TemporaryHomeFolder()
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("vantor-foreign-names", "", false))
    {
        if (const char* home = std::getenv("HOME"))
            previousHome = home;
        root.createDirectory();
        setenv("HOME", root.getFullPathName().toRawUTF8(), 1);
        fs::create_directories(presetsFolder());
    }

    ~TemporaryHomeFolder()
    {
        setenv("HOME", previousHome.c_str(), 1);
        fs::remove_all(rootPath());
    }

    TemporaryHomeFolder(const TemporaryHomeFolder&) = delete;
    TemporaryHomeFolder& operator=(const TemporaryHomeFolder&) = delete;

    fs::path rootPath() const { return fs::path(root.getFullPathName().toStdString()); }
    fs::path olderFolder() const { return rootPath() / "Documents" / "Vantor" / "Vantor Multiband Compressor"; }
    fs::path presetsFolder() const { return olderFolder() / "Presets"; }

private:
    juce::File root;
    std::string previousHome;
};

const std::string presetText = presetFileText({ "mix" }, { { "InputGain", "-4" } }).toStdString();

void write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Every entry of a folder as raw bytes.
std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

juce::StringArray userPresetNames(PresetManager& manager)
{
    juce::StringArray names;
    for (const auto* preset : manager.presets)
        if (preset->kind == PresetKind::user)
            names.add(preset->name);
    names.sort(false);
    return names;
}

enum class Where
{
    presetsFolder,
    olderFolder
};

struct ForeignName
{
    const char* what;
    std::string bytes;  // the file name without ".qpzset"
    Where where;
};

class ForeignFileNames : public ::testing::TestWithParam<ForeignName>
{
};

TEST_P(ForeignFileNames, AreLeftOutOfTheListAndLeftAlone)
{
    const auto& row = GetParam();
    TemporaryHomeFolder home;
    write(home.presetsFolder() / "Keep.qpzset", presetText);
    write(home.presetsFolder() / "Voil\xc3\xa0 Bass.qpzset", presetText);  // "à" in UTF-8
    write(home.olderFolder() / "Older Keep.qpzset", presetText);
    const auto folder = row.where == Where::presetsFolder ? home.presetsFolder() : home.olderFolder();
    const auto foreign = folder / (row.bytes + ".qpzset");
    write(foreign, presetText);
    const auto before = entriesOf(folder);

    MultibandCompressorProcessor processor;
    auto& manager = *processor.presetManager;
    manager.waitForCategoryScan();
    const auto voila = juce::String::fromUTF8("VOIL\xc3\x80 BASS");
    juce::StringArray expected;
    expected.add("KEEP");
    expected.add("OLDER KEEP");
    expected.add(voila);
    EXPECT_EQ(userPresetNames(manager), expected);

    // The browser reads the folders again when it opens; a delete looks for older copies.
    manager.rereadUserPresets();
    EXPECT_EQ(userPresetNames(manager), expected);
    Preset* keep = nullptr;
    for (auto* preset : manager.presets)
        if (preset->name == "KEEP")
            keep = preset;
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(manager.deletePreset(keep)) << manager.refusalReason();
    expected.removeString("KEEP");
    EXPECT_EQ(userPresetNames(manager), expected);

    // Never renamed, rewritten or removed.
    auto after = entriesOf(folder);
    if (row.where == Where::presetsFolder)
        after.insert("Keep.qpzset");
    EXPECT_EQ(after, before);
    EXPECT_EQ(read(foreign), presetText);
}

INSTANTIATE_TEST_SUITE_P(
    NotUtf8, ForeignFileNames,
    ::testing::Values(ForeignName { "Latin1InPresets", "Voil\xe0 Bass Heavy Compression Preset", Where::presetsFolder },
                      ForeignName { "Latin1InOlder", "Voil\xe0 Bass Heavy Compression Preset", Where::olderFolder },
                      ForeignName { "Latin1AtTheEnd", "Caf\xe9", Where::presetsFolder },
                      ForeignName { "OverlongSlash", "Over\xc0\xaflong", Where::presetsFolder },
                      ForeignName { "OverlongThreeBytes", "Over\xe0\x80\xaflong", Where::olderFolder },
                      ForeignName { "Surrogate", "Half\xed\xa0\x80Pair", Where::presetsFolder },
                      ForeignName { "SurrogateInOlder", "Half\xed\xbf\xbfPair", Where::olderFolder },
                      ForeignName { "BeyondUnicode", "Far\xf4\x90\x80\x80", Where::presetsFolder },
                      ForeignName { "TruncatedTwoBytes", "Cut\xc3", Where::presetsFolder },
                      ForeignName { "TruncatedFourBytes", "Cut\xf0\x9f\x98 Short", Where::olderFolder },
                      ForeignName { "LoneContinuation", "Lone\x80", Where::presetsFolder },
                      ForeignName { "NeverInUtf8", "Byte\xff\xfe", Where::presetsFolder }),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// Pack folders shared by all users: a pack folder whose name is not UTF-8, and such a file
// inside a pack, are left out; the pack's other presets and its info are read.
class PackFolderManager : public PresetManager
{
public:
    PackFolderManager() : PresetManager("qpzset", nullptr, 0, "INIT", new PresetParser()) { mode = packFolderMode; }
};

class PackFolderProcessor : public EffectProcessor
{
public:
    PackFolderProcessor()
        : EffectProcessor(new TestGainKernel(), "qtzwplug", new PackFolderManager(), MultibandCompressorProcessor::productBuses())
    {
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};

TEST(ForeignPackFolderNames, AreLeftOutAndTheRestIsRead)
{
    TemporaryHomeFolder home;
    const auto system = home.rootPath() / "share";
    const auto packs = system / "Vantor" / "Vantor Multiband Compressor" / "Presets";
    const std::string gainPreset = presetFileText({}, { { "Gain", "-6" } }).toStdString();
    fs::create_directories(packs / "Deep Tones");
    fs::create_directories(packs / "Pack\xe0 One");
    write(packs / "Deep Tones" / "Keep.qpzset", gainPreset);
    write(packs / "Deep Tones" / "Voil\xe0 Bass Heavy Compression Preset.qpzset", gainPreset);
    write(packs / "Deep Tones" / "Stray \xed\xa0\x80", "junk");
    write(packs / "Deep Tones" / "packInfo.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>PackDescription</key>"
          "<string>Low end</string></dict></plist>\n");
    write(packs / "Pack\xe0 One" / "Hidden.qpzset", gainPreset);
    PresetFolderRoots::overrideSystem(juce::File(system.string()));

    {
        PackFolderProcessor processor;
        auto& manager = *processor.presetManager;
        juce::StringArray packNames, presetNames;
        for (const auto* directory : manager.directories)
            if (directory->packInfo.kind == DirectoryKind::pack)
                packNames.add(directory->name);
        for (const auto* preset : manager.presets)
            if (preset->name != "DEFAULT")
                presetNames.add(preset->name);
        EXPECT_EQ(packNames, juce::StringArray({ "DEEP TONES" }));
        EXPECT_EQ(presetNames, juce::StringArray({ "KEEP" }));
        for (const auto* directory : manager.directories)
        {
            if (directory->name == "DEEP TONES")
            {
                EXPECT_EQ(directory->packInfo.description, "Low end");
            }
        }
    }
    PresetFolderRoots::overrideSystem({});
}
} // namespace

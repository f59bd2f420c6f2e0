#include "engine/processor/MultibandCompressorProcessor.h"
#include "tests/plugin/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
juce::MemoryBlock blobOf(const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.getNumBytesAsUTF8()));
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    out.flush();
    return block;
}

juce::String textOf(const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8(static_cast<const char*>(blob.getData()) + 8, static_cast<int>(blob.getSize()) - 9);
}

class HostStateTest : public ::testing::Test
{
protected:
    TemporaryRoots roots;
    juce::MemoryBlock archive = buildArchive(smallFactorySet());
    PresetTestProcessor source { archive };
    PresetTestProcessor target { archive };

    void restore(const juce::MemoryBlock& blob)
    {
        target.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }
};

TEST_F(HostStateTest, BlobHasTheWrapperFormAndIsStable)
{
    const auto blob = source.state();
    const auto* bytes = static_cast<const juce::uint8*>(blob.getData());
    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(juce::String(reinterpret_cast<const char*>(bytes), 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);

    EXPECT_EQ(textOf(blob),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters PresetName=\"INIT\" HasPresetBeenModified=\"0\""
              " PresetKind=\"factory\" PresetPack=\"FACTORY\">"
              "<PARAM id=\"Delay\" value=\"0.0\"/><PARAM id=\"Gain\" value=\"-3.0\"/><PARAM id=\"Invert\" value=\"0.0\"/>"
              "</Parameters>");
    EXPECT_EQ(source.state(), blob);

    source.presetManager->currentPreset = nullptr;
    EXPECT_TRUE(textOf(source.state()).contains("PresetName=\"Default\" HasPresetBeenModified=\"0\">"));
}

TEST_F(HostStateTest, RestoreTakesValuesNameAndMarkWithoutLoadingThePreset)
{
    ASSERT_TRUE(source.presetManager->selectPresetByName("HARD KNOCK", true));
    source.set("Gain", 5.0f);
    const auto blob = source.state();
    EXPECT_TRUE(textOf(blob).contains(
        "PresetName=\"HARD KNOCK\" HasPresetBeenModified=\"1\" PresetKind=\"factory\" PresetPack=\"FACTORY\""));

    restore(blob);
    EXPECT_FLOAT_EQ(target.value("Gain"), 5.0f);
    EXPECT_FLOAT_EQ(target.value("Invert"), 1.0f);
    EXPECT_EQ(target.presetManager->currentPreset, target.find("HARD KNOCK"));
    EXPECT_EQ(target.presetManager->requestedPreset, target.find("HARD KNOCK"));
    EXPECT_EQ(target.presetManager->presetName, "HARD KNOCK");
    EXPECT_TRUE(target.presetManager->modified.load());

    // Saved again, the restored state gives the same bytes.
    EXPECT_EQ(target.state(), blob);
}

TEST_F(HostStateTest, AcceptsLowerCaseRootAndStateWithoutAttributes)
{
    target.presetManager->modified = true;
    restore(blobOf("<parameters><PARAM id=\"Gain\" value=\"-3\"/></parameters>"));
    EXPECT_FLOAT_EQ(target.value("Gain"), -3.0f);
    EXPECT_TRUE(target.presetManager->presetName.isEmpty());
    EXPECT_FALSE(target.presetManager->modified.load());
    EXPECT_EQ(target.presetManager->currentPreset, target.find("INIT"));
    EXPECT_TRUE(textOf(target.state()).contains("<Parameters "));

    // INIT, still the preset in use, does not hold these values.
    restore(blobOf("<parameters><PARAM id=\"Gain\" value=\"-9\"/></parameters>"));
    EXPECT_FLOAT_EQ(target.value("Gain"), -9.0f);
    EXPECT_EQ(target.presetManager->currentPreset, target.find("INIT"));
    EXPECT_TRUE(target.presetManager->modified.load());
}

TEST_F(HostStateTest, ValuesBecomeFiniteAndInRange)
{
    struct Case
    {
        const char* stored;
        float expected;
    };
    // Gain: -60..12 dB, default 0.
    const std::vector<Case> cases {
        { "nan", 0.0f }, { "inf", 0.0f },  { "-inf", 0.0f },   { "1e400", 0.0f },   { "abc", 0.0f },
        { "", 0.0f },    { "4.5", 4.5f },  { " -7 ", -7.0f },  { "1e39", 12.0f },   { "-1000", -60.0f },
    };
    for (const auto& c : cases)
    {
        target.set("Gain", -30.0f);
        restore(blobOf(juce::String("<Parameters><PARAM id=\"Gain\" value=\"") + c.stored + "\"/></Parameters>"));
        EXPECT_FLOAT_EQ(target.value("Gain"), c.expected) << c.stored;
    }
}

TEST_F(HostStateTest, PresetValuesBecomeFiniteAndInRange)
{
    const auto file = roots.presetsFolder().getChildFile("Wild.qpzset");
    file.replaceWithText(presetFileText({}, { { "Gain", "50" }, { "Delay", "nan" } }));
    ASSERT_TRUE(target.presetManager->savePresetAs("Other", {}));  // lists the new file
    target.set("Delay", 9.0f);

    ASSERT_TRUE(target.presetManager->selectPresetByName("WILD", true));
    EXPECT_FLOAT_EQ(target.value("Gain"), 12.0f);
    EXPECT_FLOAT_EQ(target.value("Delay"), 0.0f);
}

TEST_F(HostStateTest, BadBlobsChangeNothing)
{
    ASSERT_TRUE(target.presetManager->selectPresetByName("SOFT ", true));
    target.set("Gain", 7.0f);
    const auto before = target.state();

    source.set("Gain", -20.0f);
    const auto good = source.state();

    std::vector<juce::MemoryBlock> blobs {
        {},
        blobOf("<OtherPlugin><PARAM id=\"Gain\" value=\"1\"/></OtherPlugin>"),
        blobOf("not xml at all"),
        blobOf("<!DOCTYPE x [<!ENTITY a \"b\">]><Parameters/>"),
        blobOf(juce::String::repeatedString("<Parameters>", 100000)),
        blobOf(juce::String::repeatedString("<a x=\"/>\">", 100000)),
    };
    for (std::size_t length : { 1u, 8u, 9u, 20u, 60u })
        blobs.emplace_back(good.getData(), juce::jmin(length, good.getSize()));
    auto zeroLength = good;
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
    blobs.push_back(zeroLength);
    auto negativeLength = good;
    negativeLength[7] = static_cast<char>(0x80);
    blobs.push_back(negativeLength);
    auto malformedText = blobOf("<Parameters PresetName=\"AB\"/>");
    malformedText[8 + 25] = static_cast<char>(0x80);  // a stray continuation byte inside the quotes
    blobs.push_back(malformedText);
    auto otherMagic = good;
    otherMagic[0] = 'X';
    blobs.push_back(otherMagic);

    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock noise(static_cast<size_t>(random() % 300));
        for (size_t b = 0; b < noise.getSize(); ++b)
            noise[b] = static_cast<char>(random());
        blobs.push_back(noise);
    }

    for (const auto& blob : blobs)
    {
        restore(blob);
        target.setStateInformation(nullptr, 100);
        ASSERT_EQ(target.state(), before) << blob.getSize();
    }
    EXPECT_EQ(target.presetManager->currentPreset, target.find("SOFT "));
    EXPECT_TRUE(target.presetManager->modified.load());
}
// The presets of a pack folder on disk instead of the factory archive.
class PackFolderPresetManager : public PresetManager
{
public:
    PackFolderPresetManager() : PresetManager("qpzset", nullptr, 0, "INIT", new PresetParser()) { mode = packFolderMode; }
};

class PackFolderStateProcessor final : public EffectProcessor
{
public:
    PackFolderStateProcessor()
        : EffectProcessor(new TestGainKernel(), "qtzwplug", new PackFolderPresetManager(),
                          MultibandCompressorProcessor::productBuses())
    {
        startTicking();
    }

    ~PackFolderStateProcessor() override { stopTicking(); }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};

// Points the common preset folder at a folder of the test's own while it lives.
struct ScopedSystemRoot
{
    explicit ScopedSystemRoot(const juce::File& folder) { PresetFolderRoots::overrideSystem(folder); }
    ~ScopedSystemRoot() { PresetFolderRoots::overrideSystem({}); }
    ScopedSystemRoot(const ScopedSystemRoot&) = delete;
    ScopedSystemRoot& operator=(const ScopedSystemRoot&) = delete;
};

juce::String describe(const PresetIdentity& identity)
{
    return identity.isEmpty() ? juce::String("none") : identity.kind + "/" + identity.pack + "/" + identity.name;
}

juce::String describe(const Preset* preset)
{
    return preset == nullptr ? juce::String("none") : describe(PresetIdentity::of(*preset));
}

Preset* findPreset(PresetManager& manager, const juce::String& kind, const juce::String& pack, const juce::String& name)
{
    for (auto* preset : manager.presets)
        if (describe(preset) == kind + "/" + pack + "/" + name)
            return preset;
    return nullptr;
}

// How the state came to the restoring instance.
enum class Written
{
    asIs,
    byPreviousVersion,  // the same document without the preset's kind, pack and stored name
    underAnotherPack    // the pack as a version that named it otherwise wrote it
};

juce::MemoryBlock rewritten(const juce::MemoryBlock& blob, Written how)
{
    if (how == Written::asIs)
        return blob;
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    if (how == Written::byPreviousVersion)
    {
        xml->removeAttribute("PresetKind");
        xml->removeAttribute("PresetPack");
        xml->removeAttribute("PresetStoredName");
    }
    else
        xml->setAttribute("PresetPack", xml->getStringAttribute("PresetPack") + " 1.0");
    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary(*xml, other);
    return other;
}

juce::String attributesOf(const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    juce::String text;
    for (const auto* name : { "PresetName", "HasPresetBeenModified", "PresetKind", "PresetPack" })
        text << name << "=" << xml->getStringAttribute(name) << " ";
    return text.trimEnd();
}

struct SessionRow
{
    const char* name;
    bool packs;               // the pack-folder processor, else the product's own with its factory archive
    const char* userPreset;   // a user preset file of this name exists before any instance starts
    const char* sessionOn;    // "kind/pack/name" of the preset the session was saved on; empty: no session
    bool edited;              // a value was moved after the load, before the session was saved
    Written written;
    bool userFileGone;        // the user preset's file is removed before the session is opened
    const char* expected;     // "kind/pack/name" in use after the restore (or the start)
    bool listed;              // the preset in use is in the list (it has a file or an archive entry)
};

void PrintTo(const SessionRow& row, std::ostream* os) { *os << row.name; }

class SessionPreset : public ::testing::TestWithParam<SessionRow>
{
};

// A host saves a session on one preset and opens it in a new instance, beside presets of
// the same name: the restored instance holds that very preset, and DELETE (which acts on
// the current preset) cannot remove the user's file of the same name.
TEST_P(SessionPreset, RestoreKeepsTheSessionsPresetAndStartTakesFactoryInit)
{
    const auto& row = GetParam();
    TemporaryRoots roots;
    const ScopedSystemRoot systemRoot { roots.root.getChildFile("system") };
    const auto make = [&row]() -> std::unique_ptr<PluginProcessor> {
        if (row.packs)
            return std::make_unique<PackFolderStateProcessor>();
        return std::make_unique<MultibandCompressorProcessor>();
    };

    for (const auto* pack : { "Deep", "Wide" })
    {
        if (! row.packs)
            break;
        const auto folder = juce::File(getCommonPresetFolder("Presets")).getChildFile(pack);
        ASSERT_TRUE(folder.createDirectory().wasOk());
        ASSERT_TRUE(folder.getChildFile("PUNCH.qpzset").replaceWithText(presetFileText({ "hard" }, { { "Gain", "4" } })));
        ASSERT_TRUE(folder.getChildFile("INIT.qpzset").replaceWithText(presetFileText({}, {})));
    }
    ASSERT_TRUE(roots.presetsFolder().createDirectory().wasOk());
    const auto userFile = roots.presetsFolder().getChildFile(juce::String(row.userPreset) + ".qpzset");
    ASSERT_TRUE(userFile.replaceWithText(presetFileText({ "mix" }, { { "Gain", "-30" }, { "Knee", "7" } })));
    juce::MemoryBlock userBytes;
    ASSERT_TRUE(userFile.loadFileAsData(userBytes));

    juce::MemoryBlock session;
    const juce::String sessionOn(row.sessionOn);
    if (sessionOn.isNotEmpty())
    {
        const auto source = make();
        auto& manager = *source->presetManager;
        juce::StringArray parts;
        parts.addTokens(sessionOn, "/", {});
        auto* preset = findPreset(manager, parts[0], parts[1], parts[2]);
        ASSERT_NE(preset, nullptr) << sessionOn;
        manager.loadPreset(preset);
        ASSERT_EQ(manager.getCurrentPreset(), preset);
        if (row.edited)
        {
            auto* edited = source->getParameters()[0];
            edited->setValueNotifyingHost(edited->getValue() > 0.5f ? 0.2f : 0.8f);
        }
        source->getStateInformation(session);
        session = rewritten(session, row.written);
    }
    if (row.userFileGone)
    {
        ASSERT_TRUE(userFile.deleteFile());
    }

    const auto target = make();
    auto& manager = *target->presetManager;
    if (session.getSize() > 0)
        target->setStateInformation(session.getData(), static_cast<int>(session.getSize()));

    const juce::String expected(row.expected);
    EXPECT_EQ(describe(manager.getCurrentPresetIdentity()), expected);
    EXPECT_EQ(describe(manager.getCurrentPreset()), row.listed ? expected : juce::String("none"));
    EXPECT_EQ(manager.getRequestedPreset(), manager.getCurrentPreset());
    // The header's name and mark: the preset's name, modified as it was when saved, and
    // always once no preset holds these values any more.
    EXPECT_EQ(manager.getCurrentPresetName(), expected.fromLastOccurrenceOf("/", false, false));
    const bool modified = session.getSize() > 0 && (row.edited || ! row.listed);
    EXPECT_EQ(manager.modified.load(), modified);

    // The next save names that preset again, so a session keeps saying where it came from.
    juce::MemoryBlock savedAgain;
    target->getStateInformation(savedAgain);
    juce::StringArray parts;
    parts.addTokens(expected, "/", {});
    const auto kind = parts[0] == "default" ? juce::String("default") : parts[0];
    EXPECT_EQ(attributesOf(savedAgain), "PresetName=" + parts[2] + " HasPresetBeenModified=" + (modified ? "1" : "0")
                                            + " PresetKind=" + kind + " PresetPack=" + parts[1]);

    // DELETE acts on the current preset: only a user preset's file may go.
    if (! expected.startsWith("user/") && ! row.userFileGone)
    {
        EXPECT_FALSE(manager.deletePreset(manager.getCurrentPreset()));
        juce::MemoryBlock bytesNow;
        ASSERT_TRUE(userFile.loadFileAsData(bytesNow));
        EXPECT_EQ(bytesNow, userBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionPreset,
    ::testing::Values(
        SessionRow { "FactoryPresetBesideUserPresetOfItsName", false, "KICK TIGHTENER", "factory/FACTORY/KICK TIGHTENER",
                     true, Written::asIs, false, "factory/FACTORY/KICK TIGHTENER", true },
        SessionRow { "UserPresetBesideFactoryPresetOfItsName", false, "KICK TIGHTENER", "user//KICK TIGHTENER", true,
                     Written::asIs, false, "user//KICK TIGHTENER", true },
        SessionRow { "PreviousVersionStateChoosesByName", false, "KICK TIGHTENER", "factory/FACTORY/KICK TIGHTENER",
                     true, Written::byPreviousVersion, false, "user//KICK TIGHTENER", true },
        SessionRow { "UserPresetWhoseFileIsGoneKeepsItsNameMarkedModified", false, "KICK TIGHTENER",
                     "user//KICK TIGHTENER", true, Written::asIs, true, "user//KICK TIGHTENER", false },
        SessionRow { "UneditedUserPresetWhoseFileIsGoneIsMarkedModified", false, "MYVOX", "user//MYVOX", false,
                     Written::asIs, true, "user//MYVOX", false },
        SessionRow { "FactoryPresetOfARenamedPackIsFoundByNameAmongFactoryPresets", false, "KICK TIGHTENER",
                     "factory/FACTORY/KICK TIGHTENER", false, Written::underAnotherPack, false,
                     "factory/FACTORY/KICK TIGHTENER", true },
        SessionRow { "NewInstanceBesideUserInitStartsOnFactoryInit", false, "INIT", "", false, Written::asIs, false,
                     "factory/FACTORY/INIT", true },
        SessionRow { "PackPresetBesideUserAndOtherPackOfItsName", true, "PUNCH", "pack/WIDE/PUNCH", true, Written::asIs,
                     false, "pack/WIDE/PUNCH", true },
        SessionRow { "PreviousVersionPackStateChoosesByName", true, "PUNCH", "pack/WIDE/PUNCH", true,
                     Written::byPreviousVersion, false, "user//PUNCH", true },
        SessionRow { "PackPresetOfARenamedPackIsFoundByNameAmongPackPresets", true, "PUNCH", "pack/DEEP/PUNCH", false,
                     Written::underAnotherPack, false, "pack/DEEP/PUNCH", true },
        SessionRow { "NewPackInstanceBesideUserInitStartsOnAPackInit", true, "INIT", "", false, Written::asIs, false,
                     "pack/DEEP/INIT", true }),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

// Earlier versions take a state with the added attributes as they took any other: values,
// name and mark, with the attributes they do not know left out of what they save again.
// A state may spell its preset's name as another program or an earlier version did: an
// accent decomposed, a space of another kind or a zero-width one at an end. It is still that
// preset, in use and unmodified (the state holds its values), not a preset this machine lacks.
TEST_F(HostStateTest, ANameSpelledOtherwiseRestoresItsPreset)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    roots.presetsFolder().createDirectory();
    ASSERT_TRUE(roots.presetsFolder().getChildFile(utf8("Caf\xc3\xa9.qpzset")).replaceWithText(presetFileText({}, {})));
    target.presetManager->rereadUserPresets();
    // HARD KNOCK holds Gain -12 dB and Invert on; the empty Café file the defaults.
    const char* hardKnockValues = "<PARAM id=\"Gain\" value=\"-12\"/><PARAM id=\"Invert\" value=\"1\"/>";
    const char* defaultValues = "<PARAM id=\"Gain\" value=\"0\"/>";
    const struct
    {
        const char* stored;
        const char* attributes;
        const char* preset;
        const char* values;
        float gain;
    } rows[] = {
        { "HARD KNOCK\xc2\xa0", " PresetKind=\"factory\" PresetPack=\"FACTORY\"", "HARD KNOCK", hardKnockValues, -12.0f },
        { "\xe2\x80\x8bHARD KNOCK", "", "HARD KNOCK", hardKnockValues, -12.0f },
        { "\xe3\x80\x80hard knock\xe2\x80\x83", "", "HARD KNOCK", hardKnockValues, -12.0f },
        { "CAFE\xcc\x81", " PresetKind=\"user\"", "CAF\xc3\x89", defaultValues, 0.0f },
        { "caf\xc3\xa9\xef\xbb\xbf", " PresetKind=\"user\"", "CAF\xc3\x89", defaultValues, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.stored);
        restore(blobOf("<Parameters PresetName=\"" + utf8(row.stored) + "\" HasPresetBeenModified=\"0\"" + row.attributes
                       + ">" + row.values + "</Parameters>"));
        EXPECT_FLOAT_EQ(target.value("Gain"), row.gain);
        ASSERT_NE(target.find(utf8(row.preset)), nullptr);
        EXPECT_EQ(target.presetManager->getCurrentPreset(), target.find(utf8(row.preset)));
        EXPECT_EQ(target.presetManager->getCurrentPresetName(), utf8(row.preset));
        EXPECT_FALSE(target.presetManager->valuesMayDifferFromPresetInUse());
        // Saved again, the state names it as the list does.
        const auto saved = juce::parseXML(textOf(target.state()));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->getStringAttribute("PresetName"), utf8(row.preset));
    }
}

TEST_F(HostStateTest, StateWithAnAttributeNotKnownHereRestoresAsBefore)
{
    restore(blobOf("<Parameters PresetName=\"HARD KNOCK\" HasPresetBeenModified=\"1\" PresetKind=\"cloud\""
                   " PresetPack=\"X\" Future=\"1\"><PARAM id=\"Gain\" value=\"-9\"/></Parameters>"));
    EXPECT_FLOAT_EQ(target.value("Gain"), -9.0f);
    EXPECT_EQ(target.presetManager->getCurrentPreset(), target.find("HARD KNOCK"));
    EXPECT_TRUE(target.presetManager->modified.load());
    EXPECT_FALSE(textOf(target.state()).contains("Future"));
}
float plainOf(PluginProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.valueTreeState.getParameter(id);
    return parameter->convertFrom0to1(parameter->getValue());
}

// A change from the host, in plain units.
void setPlain(PluginProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.valueTreeState.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// A user preset's name comes from its file, which another program may have named with
// characters that XML cannot carry (U+FFFF, U+FFFE, a control). Such a file is not listed,
// and whatever the session was on, the state the host saves restores in a fresh instance:
// the values come back, under the preset the session was on when it can be named.
TEST(HostStateSession, EveryStateItWritesRestoresWhateverThePresetFileIsNamed)
{
    const struct
    {
        const char* fileName;  // UTF-8, without the extension
        bool listed;
        const char* restoredOn;
    } rows[] = {
        { "Bass \xef\xbf\xbf Mix", false, "INIT" },  // U+FFFF inside
        { "Bass Mix \xef\xbf\xbe", false, "INIT" },  // U+FFFE at the end
        { "\xef\xbf\xbf", false, "INIT" },           // U+FFFF alone
        { "Bass \x01 Mix", false, "INIT" },          // a control
        { "Bass Mix", true, "BASS MIX" },
    };
    for (const auto& row : rows)
    {
        const auto fileName = juce::String::fromUTF8(row.fileName);
        SCOPED_TRACE(juce::String(juce::CharPointer_UTF8(row.fileName)).toStdString());
        TemporaryRoots roots;
        ASSERT_TRUE(roots.presetsFolder().createDirectory().wasOk());
        const auto file = roots.presetsFolder().getChildFile(fileName + ".qpzset");
        ASSERT_TRUE(file.replaceWithText(presetFileText({ "mix" }, { { "InputGain", "-7" } })));

        MultibandCompressorProcessor source;
        auto& manager = *source.presetManager;
        Preset* listed = nullptr;
        for (auto* preset : manager.presets)
            if (preset->kind == PresetKind::user && juce::File(preset->filePath) == file)
                listed = preset;
        EXPECT_EQ(listed != nullptr, row.listed);
        if (listed != nullptr)
        {
            ASSERT_TRUE(manager.loadPreset(listed));
            EXPECT_NEAR(plainOf(source, "InputGain"), -7.0f, 0.01f);
        }
        setPlain(source, "InputGain", -13.0f);
        setPlain(source, "OutputGain", 4.0f);

        juce::MemoryBlock session;
        source.getStateInformation(session);
        MultibandCompressorProcessor target;
        target.setStateInformation(session.getData(), static_cast<int>(session.getSize()));
        EXPECT_NEAR(plainOf(target, "InputGain"), -13.0f, 0.01f);
        EXPECT_NEAR(plainOf(target, "OutputGain"), 4.0f, 0.01f);
        EXPECT_EQ(target.presetManager->getCurrentPresetName(), row.restoredOn);
        EXPECT_TRUE(target.presetManager->valuesMayDifferFromPresetInUse());
    }
}

// Whatever made it the preset in use, a name that XML cannot carry never makes a state that
// does not restore: the state then names no preset, and marks its values as no preset's.
TEST(HostStateSession, APresetInUseThatXmlCannotNameIsLeftOutOfTheState)
{
    TemporaryRoots roots;
    MultibandCompressorProcessor source;
    PresetIdentity unnamable;
    unnamable.name = juce::String::fromUTF8("BASS \xef\xbf\xbf");
    unnamable.kind = "user";
    source.presetManager->restorePresetInUse(unnamable);
    ASSERT_EQ(source.presetManager->getCurrentPresetName(), unnamable.name);
    setPlain(source, "InputGain", -13.0f);

    juce::MemoryBlock session;
    source.getStateInformation(session);
    MultibandCompressorProcessor target;
    target.setStateInformation(session.getData(), static_cast<int>(session.getSize()));
    EXPECT_NEAR(plainOf(target, "InputGain"), -13.0f, 0.01f);
    EXPECT_EQ(target.presetManager->getCurrentPresetName(), "DEFAULT");
    EXPECT_TRUE(target.presetManager->valuesMayDifferFromPresetInUse());
}
} // namespace

/*
 * Checks the factory preset archive embedded as binary data: its entry layout, the names in its
 * factory folder, and what each preset file sets. The fixture opens the archive over an in-memory
 * stream for each test. presets() picks entries by folder and extension and keeps each entry's
 * archive index. valuesOf() parses the entry at that index against a tree of placeholder values,
 * so ids the file leaves untouched drop out of the result. Categories are read separately from a
 * fresh document of the same entry.
 */
#include "presets/PresetDocument.h"
#include "presets/PresetParser.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <map>

namespace
{
struct FactoryEntry
{
    juce::String name;
    int index;
};

class FactoryArchiveTest : public ::testing::Test
{
protected:
    // The stream refers to the embedded bytes without copying them (last argument false). It is
    // declared before the archive because members initialise in declaration order and the ZipFile
    // reads from this stream.
    juce::MemoryInputStream stream { BinaryData::FactoryPresets_zip,
                                     static_cast<size_t>(BinaryData::FactoryPresets_zipSize), false };
    juce::ZipFile archive { stream };

    std::vector<FactoryEntry> presets()
    {
        std::vector<FactoryEntry> found;
        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            const auto file = archive.getEntry(i)->filename;
            // Folder entries and the stray .DS_Store fail one of these checks. The name keeps what
            // lies between the folder prefix and the 7-character ".qpzset", e.g.
            // "Presets/Factory/INIT.qpzset" gives "INIT".
            if (file.startsWith("Presets/Factory/") && file.endsWith(".qpzset"))
                found.push_back({ file.fromFirstOccurrenceOf("Presets/Factory/", false, false).dropLastCharacters(7), i });
        }
        return found;
    }

    // Every id the file sets, read through the parser against a tree of placeholders.
    std::map<juce::String, juce::String> valuesOf(int index, const juce::StringArray& ids)
    {
        // Each requested id gets a PARAM child holding the marker "unset", so the result holds
        // only ids whose value the parser replaced.
        juce::ValueTree defaults("Parameters");
        for (const auto& id : ids)
        {
            juce::ValueTree child("PARAM");
            child.setProperty("id", id, nullptr);
            child.setProperty("value", "unset", nullptr);
            defaults.appendChild(child, nullptr);
        }
        PresetParser parser;
        const auto state = parser.readPreset(defaults, PresetDocument::fromZipEntry(archive, index).get(), nullptr);
        std::map<juce::String, juce::String> values;
        // A file value that is literally "unset" cannot be told apart from an untouched
        // placeholder and would be dropped too.
        for (const auto& child : state.tree)
            if (child["value"].toString() != "unset")
                values[child["id"].toString()] = child["value"].toString();
        return values;
    }

    // 22 global ids plus 12 per-band keys for each of three bands give the 58 ids the second test
    // asserts.
    static juce::StringArray hostParameterIds()
    {
        juce::StringArray ids { "DryWet", "InputGain", "OutputGain", "DryGain", "AttackFactor", "ReleaseFactor", "Knee",
                                "BelowCompressorAttackExpander", "LookAhead", "LimiterOnOff", "LowBandFrequency",
                                "HighBandFrequency", "SidechainMode", "SidechainGain", "SidechainListen",
                                "SidechainHighPassState", "SidechainLowPassState", "SidechainHighPassFrequency",
                                "SidechainHighPassResonance", "SidechainLowPassFrequency", "SidechainLowPassResonance",
                                "BandSelector" };
        // Band prefix and key are joined directly, e.g. "LowBand" + "Attack" gives
        // "LowBandAttack".
        for (const char* band : { "LowBand", "MidBand", "HighBand" })
            for (const char* key : { "CompressorState", "AboveThreshold", "AboveRatio", "BelowThreshold", "BelowRatio",
                                     "Attack", "Release", "Input", "Output", "Mute", "Solo", "SidechainState" })
                ids.add(juce::String(band) + key);
        return ids;
    }
};
} // namespace

TEST_F(FactoryArchiveTest, ListsTheFactoryFolderWithFiftyEightPresets)
{
    // 61 entries are the three listed below (two folders and a .DS_Store) plus the 58 preset files
    // presets() returns.
    ASSERT_EQ(archive.getNumEntries(), 61);
    EXPECT_EQ(archive.getEntry(0)->filename, "Presets/");
    EXPECT_EQ(archive.getEntry(1)->filename, "Presets/.DS_Store");
    EXPECT_EQ(archive.getEntry(2)->filename, "Presets/Factory/");

    const auto list = presets();
    ASSERT_EQ(list.size(), 58u);
    int endingInBlank = 0, containingBass = 0;
    for (const auto& preset : list)
    {
        // These checks apply to the cut name, so the 33-character limit and the allowed set
        // (upper-case letters, digits, blank, hyphen) govern the displayed preset name.
        EXPECT_LE(preset.name.length(), 33) << preset.name;
        EXPECT_TRUE(preset.name.containsOnly("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -")) << preset.name;
        // The trailing blank is part of the name and is not trimmed; exactly one preset keeps one.
        endingInBlank += preset.name.endsWithChar(' ') ? 1 : 0;
        containingBass += preset.name.toLowerCase().contains("bass") ? 1 : 0;
    }
    EXPECT_EQ(endingInBlank, 1);
    EXPECT_EQ(containingBass, 4);
}

TEST_F(FactoryArchiveTest, EveryPresetIsReadableWithItsCategories)
{
    const auto ids = hostParameterIds();
    ASSERT_EQ(ids.size(), 58);
    std::map<juce::String, int> categoryCounts;
    int older = 0;
    for (const auto& preset : presets())
    {
        const auto values = valuesOf(preset.index, ids);
        // Exactly 55 of the 58 ids marks an older file, and the three missing ones must be the ids
        // checked below. Any other count must be the full 58.
        if (values.size() == 55)
        {
            ++older;
            for (const char* missing : { "BelowCompressorAttackExpander", "DryGain", "LimiterOnOff" })
                EXPECT_EQ(values.count(missing), 0u) << preset.name;
        }
        else
        {
            EXPECT_EQ(values.size(), 58u) << preset.name;
        }

        // Categories come from a new document made from the same entry, not the one valuesOf
        // parsed.
        const auto categories = readCategories(PresetDocument::fromZipEntry(archive, preset.index).get());
        EXPECT_GE(categories.size(), 1u) << preset.name;
        EXPECT_LE(categories.size(), 3u) << preset.name;
        for (const auto& category : categories)
            ++categoryCounts[category];
    }
    EXPECT_EQ(older, 6);
    // Counts sum to 104 over 58 presets, consistent with the limit of one to three categories
    // each.
    const std::map<juce::String, int> expected { { "mix", 30 },        { "light", 18 },    { "hard", 17 },
                                                 { "distortion", 17 }, { "sidechain", 12 }, { "creative", 7 },
                                                 { "utils", 3 } };
    EXPECT_EQ(categoryCounts, expected);
}

TEST_F(FactoryArchiveTest, InitHoldsExactlyTheDocumentedValues)
{
    std::map<juce::String, juce::String> expected {
        { "AttackFactor", "0" },   { "BandSelector", "0" },   { "BelowCompressorAttackExpander", "0" },
        { "DryGain", "0" },        { "DryWet", "100" },       { "InputGain", "-20" },
        { "Knee", "2" },           { "LimiterOnOff", "1" },   { "LookAhead", "0" },
        { "OutputGain", "20" },    { "ReleaseFactor", "0" },  { "SidechainGain", "0" },
        { "SidechainHighPassFrequency", "24.9494" },          { "SidechainHighPassResonance", "-3" },
        { "SidechainHighPassState", "0" },                    { "SidechainListen", "0" },
        { "SidechainLowPassFrequency", "11994.7" },           { "SidechainLowPassResonance", "-3" },
        { "SidechainLowPassState", "0" },                     { "SidechainMode", "0" },
        { "LowBandFrequency", "250.629" },                    { "HighBandFrequency", "2500.7" },
    };
    // All three bands share the same twelve values, so their 36 entries are generated. With the 22
    // globals the map covers all 58 ids, and comparing whole maps fails on any extra or missing id
    // as well as on a wrong value.
    for (const char* band : { "LowBand", "MidBand", "HighBand" })
        for (const auto& [key, value] : std::map<juce::String, juce::String> {
                 { "AboveRatio", "4.00559" }, { "AboveThreshold", "-24" }, { "Attack", "9.98885" },
                 { "BelowRatio", "0.998443" }, { "BelowThreshold", "-40" }, { "CompressorState", "1" },
                 { "Input", "0" }, { "Mute", "0" }, { "Output", "0" }, { "Release", "79.8799" },
                 { "SidechainState", "0" }, { "Solo", "0" } })
            expected[band + key] = value;

    for (const auto& preset : presets())
        if (preset.name == "INIT")
        {
            EXPECT_EQ(valuesOf(preset.index, hostParameterIds()), expected);
            EXPECT_EQ(readCategories(PresetDocument::fromZipEntry(archive, preset.index).get()),
                      (std::vector<juce::String> { "light", "mix" }));
            // Returns at the first INIT, so the FAIL below is reached only when no entry has that
            // name.
            return;
        }
    FAIL() << "no INIT preset";
}

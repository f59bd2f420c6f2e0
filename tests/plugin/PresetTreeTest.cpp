/*
 * Checks how PresetDirectory names itself by kind, how Preset constructors set tags and append the
 * preset to its directory's list, how destruction and the favourite mark edit those lists, and the
 * orders compareDirectories and comparePresets give. Destroying a preset removes it from its
 * directory, so each test declares a directory before the presets that register in it.
 */
#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "presets/PresetOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Gathers the names in list order, so a sorted order can be compared as one vector.
std::vector<juce::String> namesOf(const std::vector<PresetDirectory*>& list)
{
    std::vector<juce::String> names;
    for (const auto* d : list)
        names.push_back(d->name);
    return names;
}
} // namespace

TEST(PresetDirectory, FixedKindsTakeTheirNames)
{
    // The three fixed kinds ignore the given name and take a fixed upper-case one; only a pack
    // keeps "whatever".
    const struct
    {
        int kind;
        const char* expected;
    } cases[] = { { DirectoryKind::all, "ALL" },
                  { DirectoryKind::user, "USER" },
                  { DirectoryKind::favourites, "FAVOURITES" },
                  { DirectoryKind::pack, "whatever" } };
    for (const auto& c : cases)
    {
        PresetDirectory directory(c.kind, "whatever");
        EXPECT_EQ(directory.name, c.expected);
        EXPECT_EQ(directory.packInfo.kind, c.kind);
        EXPECT_EQ(directory.isDirectory, 1);
        EXPECT_TRUE(directory.filePath.isEmpty());
    }
}

TEST(PresetDirectory, PackFolderIsNamedAfterTheFolderUpperCased)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("Deep Tones");
    PresetDirectory directory(folder);
    EXPECT_EQ(directory.name, "DEEP TONES");
    EXPECT_EQ(directory.packInfo.kind, DirectoryKind::pack);
    EXPECT_EQ(directory.filePath, folder.getFullPathName());
}

TEST(Preset, TagsAndRegistrationFollowTheConstructor)
{
    PresetDirectory factory(DirectoryKind::pack, "FACTORY");
    PresetDirectory user(DirectoryKind::user, "");
    // This constructor tags "ALL" and then the given tags, starts the preset as defaultEntry with
    // zipEntryIndex -1, and appends it to factory. createUserPreset tags "ALL" and "USER" instead
    // and keeps its categories apart from the tags.
    Preset archived("BASS BOOST", &factory, { "FACTORY" }, { "mix", "light" });
    std::unique_ptr<Preset> mine(createUserPreset(juce::File("/tmp/My Bass.qpzset"), "MY BASS", &user, { "hard" }));

    EXPECT_EQ(archived.tags, (std::vector<juce::String> { "ALL", "FACTORY" }));
    EXPECT_EQ(archived.kind, PresetKind::defaultEntry);
    EXPECT_EQ(archived.zipEntryIndex, -1);
    EXPECT_EQ(mine->tags, (std::vector<juce::String> { "ALL", "USER" }));
    EXPECT_EQ(mine->kind, PresetKind::user);
    EXPECT_EQ(mine->filePath, "/tmp/My Bass.qpzset");
    EXPECT_EQ(mine->categories, (std::vector<juce::String> { "hard" }));
    EXPECT_EQ(factory.presets, (std::vector<Preset*> { &archived }));
    EXPECT_EQ(user.presets, (std::vector<Preset*> { mine.get() }));

    std::unique_ptr<Preset> defaultEntry(Preset::createDefaultEntry(&factory));
    EXPECT_EQ(defaultEntry->tags, (std::vector<juce::String> { "ALL" }));
    EXPECT_EQ(factory.presets.size(), 1u) << "the DEFAULT entry is listed in no directory";
}

TEST(Preset, FavouriteMarkAddsAndRemovesTheTag)
{
    PresetDirectory factory(DirectoryKind::pack, "FACTORY");
    Preset preset("INIT", &factory, { "FACTORY" }, {});
    // Marking twice appends "FAVOURITES" twice, yet a single unmark removes both copies.
    preset.setFavourite(true);
    preset.setFavourite(true);
    EXPECT_EQ(preset.tags, (std::vector<juce::String> { "ALL", "FACTORY", "FAVOURITES", "FAVOURITES" }));
    preset.setFavourite(false);
    EXPECT_FALSE(preset.favourite);
    EXPECT_EQ(preset.tags, (std::vector<juce::String> { "ALL", "FACTORY" }));
}

TEST(Preset, DestructionRemovesEveryEntryFromItsDirectory)
{
    PresetDirectory factory(DirectoryKind::pack, "FACTORY");
    Preset keep("KEEP", &factory, {}, {});
    {
        // Each constructor has already registered its preset, so after the pushes the list is
        // keep, gone, gone, keep. Destroying gone must remove both of its entries, which leaves
        // keep twice.
        Preset gone("GONE", &factory, {}, {});
        factory.presets.push_back(&gone);
        factory.presets.push_back(&keep);
    }
    EXPECT_EQ(factory.presets, (std::vector<Preset*> { &keep, &keep }));
}

TEST(PresetOrder, DirectoriesByKindMakersPackAndCodePoint)
{
    PresetDirectory all(DirectoryKind::all, ""), favourites(DirectoryKind::favourites, ""), user(DirectoryKind::user, "");
    PresetDirectory keys(DirectoryKind::pack, "KEYS"), bass(DirectoryKind::pack, "BASS"), lowerBass(DirectoryKind::pack, "Bass");
    PresetDirectory makers(DirectoryKind::pack, "ZED");
    makers.packInfo.makersPack = true;

    // The fixed kinds come first (all, user, favourites), then the makers pack, then the other
    // packs by code point. "BASS" sorts before "Bass" because 'A' is 0x41 and 'a' is 0x61.
    std::vector<PresetDirectory*> list { &lowerBass, &keys, &favourites, &bass, &makers, &user, &all };
    std::sort(list.begin(), list.end(), compareDirectories);
    EXPECT_EQ(namesOf(list), (std::vector<juce::String> { "ALL", "USER", "FAVOURITES", "ZED", "BASS", "Bass", "KEYS" }));
}

TEST(PresetOrder, DefaultEntryFirstThenByName)
{
    PresetDirectory factory(DirectoryKind::pack, "FACTORY");
    Preset b("B", &factory, {}, {}), a("A", &factory, {}, {}), lower("a", &factory, {}, {});
    Preset zDefault("Z", &factory, {}, {}), yDefault("Y", &factory, {}, {});
    // Only these three become archives. zDefault and yDefault keep the constructor's defaultEntry
    // kind, which sorts first (Y before Z), ahead of A, B and a in code-point order.
    for (auto* p : { &b, &a, &lower })
        p->kind = PresetKind::archive;

    std::vector<Preset*> list { &lower, &b, &zDefault, &a, &yDefault };
    std::sort(list.begin(), list.end(), comparePresets);
    EXPECT_EQ(list, (std::vector<Preset*> { &yDefault, &zDefault, &a, &b, &lower }));
    EXPECT_FALSE(comparePresets(&a, &a));
}

// Presets of one name keep one order, whatever order they arrive in: the user's copy first,
// then the packs in directory order, and within a directory by file.
TEST(PresetOrder, EqualNamesInAFixedOrder)
{
    PresetDirectory user(DirectoryKind::user, "USER"), factory(DirectoryKind::pack, "FACTORY"),
        keys(DirectoryKind::pack, "KEYS");
    std::unique_ptr<Preset> mine(createUserPreset(juce::File("/tmp/b/BASS BOOST.qpzset"), "BASS BOOST", &user, {}));
    std::unique_ptr<Preset> older(createUserPreset(juce::File("/tmp/a/BASS BOOST.qpzset"), "BASS BOOST", &user, {}));
    Preset shipped("BASS BOOST", &factory, {}, {});
    Preset packed(juce::File("/tmp/keys/BASS BOOST.qpzset"), "BASS BOOST", &keys, {}, {});
    Preset other("AIR", &factory, {}, {});
    shipped.kind = PresetKind::archive;
    other.kind = PresetKind::archive;
    packed.kind = PresetKind::packFile;

    // AIR comes first by name. Among the BASS BOOST presets come the user copies by path (/tmp/a
    // before /tmp/b), then the FACTORY archive, then the KEYS pack file.
    const std::vector<Preset*> expected { &other, older.get(), mine.get(), &shipped, &packed };
    std::vector<Preset*> list { &packed, &shipped, mine.get(), older.get(), &other };
    // next_permutation reaches every arrangement only when it starts from ascending order, so the
    // pointers are first sorted by address; all 120 orders of the five presets are then tried.
    std::sort(list.begin(), list.end());
    do
    {
        auto sorted = list;
        std::sort(sorted.begin(), sorted.end(), comparePresets);
        EXPECT_EQ(sorted, expected);
    } while (std::next_permutation(list.begin(), list.end()));

    for (auto* a : expected)
        for (auto* b : expected)
            if (a != b)
            {
                // For distinct presets exactly one direction holds, so no two of them compare as
                // equivalent.
                EXPECT_NE(comparePresets(a, b), comparePresets(b, a));
            }
}

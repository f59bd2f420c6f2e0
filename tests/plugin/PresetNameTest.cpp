#include "engine/text/TextCase.h"
#include "presets/PresetName.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

TEST(PresetName, CanonicalFormIsComposedWithoutInvisibleEnds)
{
    const struct
    {
        const char* in;
        const char* out;
    } rows[] = {
        { "ALPHA", "ALPHA" },
        { "  Alpha  ", "Alpha" },
        { "\xc2\xa0" "ALPHA\xc2\xa0", "ALPHA" },                       // no-break spaces
        { "\xe2\x80\x8b" "alpha\xef\xbb\xbf", "alpha" },               // zero-width space, byte-order mark
        { "\xe3\x80\x80" "alpha\xe2\x80\x83", "alpha" },               // ideographic and em spaces
        { "\xe2\x80\xae" "alpha\xe2\x80\x8e\xe2\x80\xa8", "alpha" },   // override, mark, line separator
        { "\xe3\x85\xa4" "alpha", "alpha" },                           // a Hangul filler
        { "\t alpha\n", "alpha" },
        { "alpha\xe2\x80\x8d", "alpha" },                              // a joiner with nothing to join
        { "CAFE\xcc\x81", "CAF\xc3\x89" },                             // decomposed, composed
        { "caf\xc3\xa9", "caf\xc3\xa9" },
        { "\xc2\xa0", "" },
        { "\xe2\x80\x8b\xe3\x80\x80 \xe2\x81\xa0", "" },
        // Inside, nothing changes.
        { "NO\xc2\xa0" "BREAK", "NO\xc2\xa0" "BREAK" },
        { "AL\xe2\x80\x8bPHA", "AL\xe2\x80\x8bPHA" },
        // A variation selector belongs to the emoji before it.
        { "\xe2\x9d\xa4\xef\xb8\x8f", "\xe2\x9d\xa4\xef\xb8\x8f" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(PresetName::canonical(utf8(row.in)), utf8(row.out)) << row.in;
}

TEST(PresetName, CharactersThatHideTextInsideAreFoundAndJoinersAreNot)
{
    const struct
    {
        const char* name;
        bool hides;
    } rows[] = {
        { "AL\xe2\x80\x8bPHA", true },      // zero-width space
        { "AL\xef\xbb\xbfPHA", true },      // byte-order mark
        { "ab\xe2\x80\xae" "cd", true },    // right-to-left override
        { "ab\xe2\x81\xa6" "cd", true },    // left-to-right isolate
        { "ab\xe2\x80\x8f" "cd", true },    // right-to-left mark
        { "AL\xc2\xadPHA", true },          // soft hyphen
        { "AL\xe2\x81\xa0PHA", true },      // word joiner
        { "AL\xe2\x80\xa8PHA", true },      // line separator
        { "AL\xc2\x85PHA", true },          // a C1 control
        { "tab\there", true },
        { "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", false },  // family emoji
        { "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85", false },      // a Persian word
        { "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xa5\xf3\xa0\x81\xae\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf",
          false },  // a flag spelled with tags
        { "NO\xc2\xa0" "BREAK", false },
        { "CAF\xc3\x89", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(PresetName::hidesText(utf8(row.name)), row.hides) << row.name;
}

TEST(PresetName, NamesThatLookAlikeHaveOneKeyAndShowOneWay)
{
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } rows[] = {
        { "CAFE\xcc\x81", "caf\xc3\xa9", true },
        { "Caf\xc3\xa9\xc2\xa0", "CAF\xc3\x89", true },
        { "\xe2\x80\x8b" "alpha", "ALPHA", true },
        { "Stra\xc3\x9f" "e", "STRASSE", true },
        { "\xcf\x89\xce\xbc\xce\xad\xce\xb3\xce\xb1", "\xce\xa9\xce\x9c\xce\x88\xce\x93\xce\x91", true },
        { "cafe", "caf\xc3\xa9", false },
        { "ALPHA", "ALPHA 2", false },
        { "AL\xe2\x80\x8bPHA", "ALPHA", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(PresetName::same(utf8(row.a), utf8(row.b)), row.same) << row.a << " / " << row.b;
    EXPECT_EQ(PresetName::shown(utf8("cafe\xcc\x81")), utf8("CAF\xc3\x89"));
    EXPECT_TRUE(PresetName::key(utf8("CAFE\xcc\x81")).contains(PresetName::folded(utf8("\xc3\xa9"))));
}

// The case mappings come from the Unicode library, whatever locale is or is not installed.
TEST(TextCaseWithoutLocale, CapitalsAndSmallLettersOneForOne)
{
    EXPECT_EQ(TextCase::upper(utf8("caf\xc3\xa9 i \xc3\x9f \xcf\x89")), utf8("CAF\xc3\x89 I \xc3\x9f \xce\xa9"));
    EXPECT_EQ(TextCase::lower(utf8("\xc3\x9c" "BER I")), utf8("\xc3\xbc" "ber i"));
    EXPECT_TRUE(TextCase::equalIgnoringCase(utf8("\xc3\x9c" "ber"), utf8("\xc3\xbc" "BER")));
    EXPECT_FALSE(TextCase::equalIgnoringCase("abc", "abd"));
}
} // namespace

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
        // Other default-ignorables at an end, and selectors that select nothing (at the
        // start, after a space, after another selector).
        { "ALPHA\xcd\x8f", "ALPHA" },                                 // combining grapheme joiner
        { "ALPHA\xe1\x9e\xb4", "ALPHA" },                            // Khmer inherent vowel
        { "ALPHA\xe1\x9e\xb5", "ALPHA" },
        { "ALPHA\xe1\x85\x9f\xe1\x85\xa0\xef\xbe\xa0", "ALPHA" },    // Hangul fillers
        { "\xef\xb8\x8f" "ALPHA", "ALPHA" },
        { "ALPHA \xef\xb8\x8e", "ALPHA" },
        { "\xe2\x9d\xa4\xef\xb8\x8f\xef\xb8\x8f", "\xe2\x9d\xa4\xef\xb8\x8f" },
        { "ALPHA\xe1\xa0\x8e", "ALPHA" },                            // Mongolian vowel separator
        { "ALPHA\xe2\x81\xa5", "ALPHA" },                            // reserved default-ignorable
        { "ALPHA\xf3\xa0\x87\xb0", "ALPHA" },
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
        // The other default-ignorables draw nothing inside a name either.
        { "AL\xcd\x8fPHA", true },                 // combining grapheme joiner
        { "AL\xe1\x9e\xb4PHA", true },            // Khmer inherent vowel
        { "AL\xe3\x85\xa4PHA", true },            // Hangul filler
        { "AL\xe1\x85\x9fPHA", true },
        { "AL\xe1\x85\xa0PHA", true },
        { "AL\xef\xbe\xa0PHA", true },
        { "AL\xe2\x81\xa5PHA", true },            // reserved default-ignorable
        { "AL\xef\xb8\x8f\xef\xb8\x8fPHA", true },  // a selector after a selector
        { "AL \xef\xb8\x8fPHA", true },           // a selector after a space
        // A selector after what it selects, the emoji of a heart, a keycap, a rainbow flag,
        // a Mongolian letter's form, Hangul syllables.
        { "\xe2\x9d\xa4\xef\xb8\x8f", false },
        { "\xe2\x9d\xa4\xef\xb8\x8f LOVE", false },
        { "1\xef\xb8\x8f\xe2\x83\xa3", false },
        { "\xf0\x9f\x8f\xb3\xef\xb8\x8f\xe2\x80\x8d\xf0\x9f\x8c\x88", false },
        { "\xe1\xa0\xa0\xe1\xa0\x8b\xe1\xa0\xa8", false },
        { "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", false },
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
        // What draws nothing never tells two names apart, at an end or inside.
        { "ALPHA\xef\xb8\x8f", "ALPHA", true },            // variation selector
        { "ALPHA\xf3\xa0\x84\x80", "alpha", true },       // ideographic variation selector
        { "ALPHA\xe1\xa0\x8b", "ALPHA", true },            // Mongolian selector
        { "AL\xcd\x8fPHA", "ALPHA", true },                 // combining grapheme joiner
        { "AL\xe3\x85\xa4PHA", "alpha", true },            // Hangul filler
        { "AL\xe2\x80\x8bPHA", "ALPHA", true },            // zero-width space
        { "AL\xe2\x81\xa5PHA", "ALPHA", true },            // reserved default-ignorable
        { "\xe2\x9d\xa4\xef\xb8\x8f", "\xe2\x9d\xa4", true },
        { "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", "\xed\x95\x9c\xea\xb5\xad", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(PresetName::same(utf8(row.a), utf8(row.b)), row.same) << row.a << " / " << row.b;
    EXPECT_EQ(PresetName::shown(utf8("cafe\xcc\x81")), utf8("CAF\xc3\x89"));
    EXPECT_TRUE(PresetName::key(utf8("CAFE\xcc\x81")).contains(PresetName::folded(utf8("\xc3\xa9"))));
    EXPECT_TRUE(PresetName::key(utf8("AL\xcd\x8fPHA")).contains(PresetName::folded("alp")));

    // The three forms computed together are the ones computed alone.
    for (const auto* text : { "  caf\xc3\xa9 ", "CAFE\xcc\x81\xcd\x8f", "Stra\xc3\x9f" "e", "Alpha", "\xe2\x9d\xa4\xef\xb8\x8f" })
    {
        const auto forms = PresetName::formsOf(utf8(text));
        EXPECT_EQ(forms.canonical, PresetName::canonical(utf8(text))) << text;
        EXPECT_EQ(forms.shown, PresetName::shown(utf8(text))) << text;
        EXPECT_EQ(forms.key, PresetName::key(utf8(text))) << text;
    }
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

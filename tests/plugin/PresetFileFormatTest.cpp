/*
 * Tests the preset file format in both directions. PresetParser::writePreset turns a parameter
 * tree into a plist XmlElement, and toFileText turns that element into CRLF text that uses only
 * ASCII. PresetDocument::fromText or fromBytes parses text, and readPreset applies the parsed
 * values over a copy of a default tree. PresetNumberText supplies the number formatting and strict
 * finite parsing used on both paths. The helpers below build trees of PARAM children and wrap dict
 * bodies into whole plist documents. A ParameterList is passed only where string values must map
 * through links or display texts.
 */
#include "engine/parameters/ParameterList.h"
#include "presets/PresetDocument.h"
#include "presets/PresetNumberText.h"
#include "presets/PresetParser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace
{
// Reports no output-gain indices; the tests need it only to hold parameter slots for addParameter.
class TestParameterList : public ParameterList
{
public:
    std::vector<std::size_t> outputGainIndices() const override { return {}; }
};

// Appends one PARAM child per pair, in the given order, which is the order the writer emits keys
// in. A repeated id would give two children, and valueOf sees only the first.
juce::ValueTree stateOf(std::initializer_list<std::pair<const char*, juce::var>> values)
{
    juce::ValueTree state("Parameters");
    for (const auto& [id, value] : values)
    {
        juce::ValueTree child("PARAM");
        child.setProperty("id", id, nullptr);
        child.setProperty("value", value, nullptr);
        state.appendChild(child, nullptr);
    }
    return state;
}

// Reads the first PARAM child with a matching id. When none matches, the ValueTree is invalid and
// the result is a void var.
juce::var valueOf(const juce::ValueTree& state, const juce::String& id)
{
    return state.getChildWithProperty("id", id)["value"];
}

// The caller owns the element that writePreset returns; it is held here only long enough to format
// it.
juce::String write(const juce::ValueTree& state, std::vector<juce::String> categories, ParameterList* list = nullptr)
{
    PresetParser parser;
    std::unique_ptr<juce::XmlElement> plist(parser.writePreset(state, list, std::move(categories)));
    return PresetParser::toFileText(*plist);
}

// fromText can give a null document for unreadable text, and readPreset then returns the defaults
// unchanged.
PresetState read(const juce::String& text, const juce::ValueTree& defaults, ParameterList* list = nullptr)
{
    PresetParser parser;
    auto document = PresetDocument::fromText(text);
    return parser.readPreset(defaults, document.get(), list);
}

// Adds the XML declaration and the plist and dict wrappers, so tests spell out only the key and
// value pairs.
juce::String plist(const juce::String& dictBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody + "</dict></plist>\n";
}
} // namespace

TEST(PresetWriter, WritesTheExactFileBytes)
{
    // The categories come first and are lowercased ("Mix" becomes "mix"). Values follow in tree
    // order with no trailing zeros (100.0 becomes 100), indented by two spaces, with CRLF line
    // ends and a blank line after the declaration.
    const auto text = write(stateOf({ { "DryWet", 100.0 }, { "Knee", 2.0 } }), { "Mix", "LIGHT" });
    const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "\r\n"
                                  "<plist version=\"1.0\">\r\n"
                                  "  <dict>\r\n"
                                  "    <key>Categories</key>\r\n"
                                  "    <array>\r\n"
                                  "      <string>mix</string>\r\n"
                                  "      <string>light</string>\r\n"
                                  "    </array>\r\n"
                                  "    <key>DryWet</key>\r\n"
                                  "    <real>100</real>\r\n"
                                  "    <key>Knee</key>\r\n"
                                  "    <real>2</real>\r\n"
                                  "  </dict>\r\n"
                                  "</plist>\r\n";
    EXPECT_EQ(text, expected);
}

TEST(PresetWriter, LeavesOutCategoriesWhenThereAreNone)
{
    // With no categories the key is left out entirely, and a tree with no values writes a
    // self-closing dict.
    EXPECT_FALSE(write(stateOf({ { "DryWet", 50.0 } }), {}).contains("Categories"));
    EXPECT_TRUE(write(juce::ValueTree("Parameters"), {}).contains("  <dict/>\r\n"));
}

TEST(PresetWriter, EscapesTextsToPureAscii)
{
    // The apostrophe stays literal, while the caret, backtick, accented letter and tab become
    // decimal character references. The loop then checks that every character of the file is below
    // 0x80.
    const auto text = write(juce::ValueTree("Parameters"), { juce::String(juce::CharPointer_UTF8("a&b<c>\"d^e`f'g \xc3\xa9\t")) });
    EXPECT_TRUE(text.contains("<string>a&amp;b&lt;c&gt;&quot;d&#94;e&#96;f'g &#233;&#9;</string>")) << text;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        EXPECT_LT(p.getAndAdvance(), 0x80);
}

TEST(PresetWriter, LeavesOutValuesThatAreNotNumbers)
{
    // A NaN value drops its key as well, while the finite value after it is still written.
    const auto text = write(stateOf({ { "DryWet", std::nan("") }, { "Knee", 3.0 } }), {});
    EXPECT_FALSE(text.contains("DryWet"));
    EXPECT_TRUE(text.contains("<real>3</real>"));
}

TEST(PresetNumberText, FormatsSixSignificantDigitsInEveryLocale)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = { { 4.005587, "4.00559" }, { 2500.7, "2500.7" },   { -24.0, "-24" },      { 0.998443, "0.998443" },
                  { 100000.0, "100000" },  { 1234567.0, "1.23457e+06" }, { 0.00001, "1e-05" }, { -0.0, "-0" },
                  { 24.9494, "24.9494" },  { 11994.7, "11994.7" } };

    // Saves the current locale so it can be restored after trying locales whose decimal separator
    // is a comma. A locale the system lacks makes setlocale return null and is skipped.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : { "C", "de_DE.UTF-8", "fr_FR.UTF-8" })
    {
        if (std::setlocale(LC_ALL, locale) == nullptr)
            continue;
        for (const auto& c : cases)
            EXPECT_EQ(PresetNumberText::format(c.value), c.text) << c.value << " in " << locale;
    }
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(PresetNumberText, AcceptsOnlyFiniteDecimalNumbers)
{
    // Surrounding spaces and a leading plus sign are accepted.
    for (const char* good : { "4.00559", "-24", "1e-05", "1.23457e+06", " 100 ", "+3", "0" })
        EXPECT_TRUE(PresetNumberText::parseFinite(good).has_value()) << good;
    // Refused: NaN and infinity words, overflow such as 1e999, hex, trailing letters, empty or
    // blank text, a comma decimal and doubled signs.
    for (const char* bad : { "nan", "NaN", "inf", "-inf", "infinity", "1e999", "0x10", "12abc", "", "  ", "1,5", "--1", "+-1", "+" })
        EXPECT_FALSE(PresetNumberText::parseFinite(bad).has_value()) << bad;
}

class PresetReaderTest : public ::testing::Test
{
protected:
    // Each test gets its own fixture, so each starts from a fresh copy of these defaults.
    juce::ValueTree defaults = stateOf({ { "DryWet", 100.0 }, { "Knee", 4.0 }, { "InputGain", 0.0 } });
};

TEST_F(PresetReaderTest, AppliesValuesAsTextAndKeepsDefaultsForMissingKeys)
{
    // Values read from the file are stored as their text, not as doubles. The integer tag is read
    // like real, and the Unknown key with no matching parameter is ignored.
    const auto state = read(plist("<key>DryWet</key><real>4.00559</real><key>Unknown</key><real>7</real>"
                                  "<key>Knee</key><integer>3</integer>"),
                            defaults);
    EXPECT_EQ(valueOf(state.tree, "DryWet"), juce::var("4.00559"));
    EXPECT_EQ(valueOf(state.tree, "Knee"), juce::var("3"));
    // InputGain is absent from the file, so it keeps its default double value.
    EXPECT_EQ(valueOf(state.tree, "InputGain"), juce::var(0.0));
    EXPECT_EQ(valueOf(defaults, "DryWet"), juce::var(100.0)) << "the default state itself stays untouched";
}

TEST_F(PresetReaderTest, GivesTheDefaultStateForUnreadableFiles)
{
    // Each of these must leave the defaults as they are: empty text, non-XML, a plist without a
    // dict, a document cut off early, and a value that comes from a DOCTYPE entity.
    const char* unreadable[] = {
        "",
        "not xml at all",
        "<plist version=\"1.0\"/>",
        "<plist><dict><key>DryWet</key><real>5</real>",  // cut off
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"5\">]><plist><dict><key>DryWet</key><real>&a;</real></dict></plist>",
    };
    for (const char* text : unreadable)
    {
        const auto state = read(text, defaults);
        EXPECT_TRUE(state.tree.isEquivalentTo(defaults)) << text;
    }
    PresetParser parser;
    // A null document is also accepted and yields the defaults.
    EXPECT_TRUE(parser.readPreset(defaults, nullptr, nullptr).tree.isEquivalentTo(defaults));
}

TEST_F(PresetReaderTest, RefusesNumbersThatAreNotFinite)
{
    // Each bad text leaves DryWet at its default of 100 instead of storing a value.
    for (const char* value : { "nan", "inf", "-inf", "1e400", "12abc", "" })
    {
        const auto state = read(plist(juce::String("<key>DryWet</key><real>") + value + "</real>"), defaults);
        EXPECT_EQ(valueOf(state.tree, "DryWet"), juce::var(100.0)) << value;
    }
}

TEST_F(PresetReaderTest, ReadsEveryFiniteNumberAsItsValue)
{
    // JUCE's own number reader gives NaN or infinity for some of these texts; what reaches the
    // state must read back as the number the text means, whoever reads it.
    const struct
    {
        const char* text;
        double value;
    } cases[] = { { "0e615", 0.0 },   { "0e-615", 0.0 },   { "0.000e99999", 0.0 }, { "-0e615", 0.0 },
                  { "1e-400", 0.0 },  { "-1e-400", 0.0 },  { "0.0001e-320", 0.0 }, { "4.00559", 4.00559 },
                  { "1e+2", 100.0 },  { "+3", 3.0 },       { "1e308", 1e308 },     { "0.1e309", 1e308 } };
    for (const char* tag : { "real", "integer" })
        for (const auto& c : cases)
        {
            const auto state = read(plist(juce::String("<key>DryWet</key><") + tag + ">" + c.text + "</" + tag + ">"),
                                    defaults);
            // The cast goes through var's own string conversion, so the stored text must be in a
            // form that conversion reads back as the right finite number.
            const auto stored = static_cast<double>(valueOf(state.tree, "DryWet"));
            EXPECT_TRUE(std::isfinite(stored)) << tag << " " << c.text;
            EXPECT_DOUBLE_EQ(stored, c.value) << tag << " " << c.text;
        }

    // All three exceed the largest double and are refused.
    for (const char* tooLarge : { "1e309", "10e308", "1000000e303" })
        EXPECT_FALSE(PresetNumberText::parseFinite(tooLarge).has_value()) << tooLarge;
}

TEST_F(PresetReaderTest, ReadsAnyTagNamesAndTheLaterOfTwoKeys)
{
    // Element names do not matter. Knee is set to 1, then to 2, and the final real with no new key
    // before it overwrites it to 9.
    const auto state = read("<root><other><key>Knee</key><real>1</real><key>Knee</key><real>2</real>"
                            "<real>9</real></other></root>",
                            defaults);
    EXPECT_EQ(valueOf(state.tree, "Knee"), juce::var("9")) << "a key stays in force until the next key";

    // A value before any key is dropped, and a trailing key with no value changes nothing.
    const auto beforeAnyKey = read(plist("<real>9</real><key>DryWet</key>"), defaults);
    EXPECT_TRUE(beforeAnyKey.tree.isEquivalentTo(defaults));
}

TEST_F(PresetReaderTest, RefusesMalformedUtf8)
{
    // A lead byte that announces more bytes than the text has, at its very end.
    const char bytes[] = "<plist><dict><key>DryWet</key><real>5</real></dict\xf8";
    PresetParser parser;
    // The size leaves out the string terminator, so the last byte given is the unfinished lead
    // byte.
    auto document = PresetDocument::fromBytes(bytes, sizeof(bytes) - 1);
    EXPECT_TRUE(parser.readPreset(defaults, document.get(), nullptr).tree.isEquivalentTo(defaults));

    // A well-formed document with these leading bytes still reads DryWet as the text "5".
    const char good[] = "\xef\xbb\xbf<plist><dict><key>DryWet</key><real>5</real></dict></plist>";
    document = PresetDocument::fromBytes(good, sizeof(good) - 1);
    EXPECT_EQ(valueOf(parser.readPreset(defaults, document.get(), nullptr).tree, "DryWet"), juce::var("5"));
}

TEST_F(PresetReaderTest, RefusesDeeplyNestedDocuments)
{
    juce::String deep;
    // Five thousand open elements that never close must give the defaults instead of a result.
    for (int i = 0; i < 5000; ++i)
        deep << "<a>";
    EXPECT_TRUE(read(deep, defaults).tree.isEquivalentTo(defaults));

    // A "/>" inside an attribute value closes nothing.
    juce::String disguised;
    for (int i = 0; i < 5000; ++i)
        disguised << "<a b=\"/>\">";
    // A null result shows that depth is counted through the "/>" inside the attribute values.
    EXPECT_EQ(PresetDocument::fromText(disguised), nullptr);
    // Escaped angle brackets in an attribute value do not stop the parse.
    EXPECT_NE(PresetDocument::fromText("<plist a=\"&lt;x&gt;\"><dict/></plist>"), nullptr);
}

TEST(PresetStringValues, FollowLinksAndDisplayTexts)
{
    // Shape ranges over 0 to 2 with one link name per value. Steps is a whole-unit switch whose
    // preset entry is stored as text.
    std::vector<ParameterLink> links { { "Sine" }, { "Saw" }, { "Square" } };
    TestParameterList list;
    ParameterSettings linked;
    linked.minValue = 0.0f;
    linked.maxValue = 2.0f;
    linked.links = &links;
    ParameterSettings textual;
    textual.minValue = 0.0f;
    textual.maxValue = 3.0f;
    textual.unitType = kUnitWhole;
    textual.flags = kFlagPresetStoresText | kFlagSwitchLike;
    list.slots.resize(2);
    list.addParameter(0, "Shape", linked, 0.0f, 0);
    list.addParameter(1, "Steps", textual, 0.0f, 0);
    const auto defaults = stateOf({ { "Shape", 0.0 }, { "Steps", 2.0 } });

    // "Saw" is the link at index 1, so the text "1" is stored. Steps keeps its text "3" as
    // written.
    auto state = read(plist("<key>Shape</key><string>Saw</string><key>Steps</key><string>3</string>"), defaults, &list);
    EXPECT_EQ(valueOf(state.tree, "Shape"), juce::var("1"));
    EXPECT_EQ(valueOf(state.tree, "Steps"), juce::var("3"));

    // An unknown link name leaves Shape at its default double 0. The text "many" for Steps is
    // stored as "0".
    state = read(plist("<key>Shape</key><string>Noise</string><key>Steps</key><string>many</string>"), defaults, &list);
    EXPECT_EQ(valueOf(state.tree, "Shape"), juce::var(0.0));
    EXPECT_EQ(valueOf(state.tree, "Steps"), juce::var("0"));

    // On write, Shape's index 2 becomes the link name "Square", and Steps is written as a string
    // element.
    const auto text = write(stateOf({ { "Shape", 2.0 }, { "Steps", "1" } }), {}, &list);
    EXPECT_TRUE(text.contains("<key>Shape</key>\r\n    <string>Square</string>")) << text;
    EXPECT_TRUE(text.contains("<key>Steps</key>\r\n    <string>1</string>")) << text;
}

TEST(PresetStringValues, CollectsExtraStringKeys)
{
    // The constructor's list names keys whose string values are collected into extraStrings.
    PresetParser parser({ "Author" });
    // The second Author has an empty string, and "Me" stays in place.
    auto document = PresetDocument::fromText(plist("<key>Author</key><string>Me</string><key>Author</key><string/>"));
    const auto state = parser.readPreset(juce::ValueTree("Parameters"), document.get(), nullptr);
    EXPECT_EQ(state.extraStrings.at("Author"), "Me");
}

TEST(PresetRoundTrip, WrittenFilesReadBackToTheSameValues)
{
    // 0.00001 is written as 1e-05, and the values are compared only to float precision.
    const auto saved = stateOf({ { "DryWet", 42.5 }, { "Knee", 0.00001 }, { "InputGain", -24.0 } });
    PresetParser parser;
    const auto state = parser.readPreset(stateOf({ { "DryWet", 0.0 }, { "Knee", 0.0 }, { "InputGain", 0.0 } }),
                                         PresetDocument::fromText(write(saved, { "mix" })).get(), nullptr);
    for (const char* id : { "DryWet", "Knee", "InputGain" })
        EXPECT_FLOAT_EQ(static_cast<float>(valueOf(state.tree, id)), static_cast<float>(valueOf(saved, id))) << id;

    auto file = juce::File::createTempFile("qpzset");
    std::unique_ptr<juce::XmlElement> element(parser.writePreset(saved, nullptr, { "mix" }));
    // writeToFile must store exactly the same bytes that toFileText gives.
    ASSERT_TRUE(PresetParser::writeToFile(*element, file));
    EXPECT_EQ(file.loadFileAsString(), write(saved, { "mix" }));
    file.deleteFile();
}

TEST(PresetCategories, ReadsTheFirstCategoriesArrayOnly)
{
    const struct
    {
        const char* body;
        std::vector<juce::String> expected;
    } cases[] = {
        { "<key>Categories</key><array><string>Mix</string><string>Light</string></array>", { "mix", "light" } },
        { "<key>Categories</key><array><string>a</string></array><key>Categories</key><array><string>b</string></array>", { "a" } },
        { "<key>Categories</key><array><string></string><string>x</string><other>Y</other></array>", { "x", "y" } },
        { "<key>Categories</key><real>1</real><array><string>kept</string></array>", { "kept" } },
        { "<key>DryWet</key><real>1</real>", {} },
    };
    for (const auto& c : cases)
    {
        auto document = PresetDocument::fromText(plist(c.body));
        EXPECT_EQ(readCategories(document.get()), c.expected) << c.body;
    }
    // A null document gives no categories.
    EXPECT_TRUE(readCategories(nullptr).empty());
}

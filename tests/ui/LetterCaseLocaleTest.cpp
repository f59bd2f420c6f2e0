// A host may set the process's locale to the user's (setlocale(LC_ALL, "") in a Turkish
// session, where the capital of "i" is "İ" and the small letter of "I" is "ı"); the texts the
// product capitalises read, and the texts it compares match, as in the C locale.

#include "tests/plugin/PresetTestSupport.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "presets/PresetManager.h"
#include "ui/editor/BrowserDialogs.h"
#include "ui/editor/BrowserListBoxModel.h"
#include "ui/editor/CategoriesSelector.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/editor/PresetBrowser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// What a case shows: a picture and the texts behind it.
struct Shown
{
    // By editor size: the smallest and the largest, then the first opening's (named "").
    std::vector<std::pair<juce::String, juce::Image>> pictures;
    juce::StringArray texts;
};

// An editor opened as a host opens it, its tick run by hand, over presets of a fresh home:
// everything built under the locale of the moment.
struct OpenEditor
{
    OpenEditor()
    {
        processor->presetManager->waitForCategoryScan();
        static_cast<juce::Timer&>(*editor).stopTimer();
        static_cast<juce::Timer&>(*editor).timerCallback();
        pumpMessages();
    }

    PresetBrowser& browser() { return *editor->header->presetBrowser; }

    void click(juce::Button& b)
    {
        b.triggerClick();
        pumpMessages();
    }

    // A selector's category button at its place in the design's list.
    juce::Button& category(CategoriesSelector& selector, int position)
    {
        return *selector.buttons.at(static_cast<std::size_t>(position));
    }

    Shown shown()
    {
        Shown s;
        const auto opening = editor->getBounds();
        for (const auto& [w, h] : { std::pair { 784, 350 }, std::pair { 1680, 750 } })
        {
            editor->setSize(w, h);
            s.pictures.emplace_back("-" + juce::String(w) + "x" + juce::String(h), render(*editor));
        }
        editor->setBounds(opening);
        s.pictures.emplace_back("", render(*editor));
        forEachComponent(*editor, [&s](juce::Component& c) {
            if (auto* button = dynamic_cast<juce::Button*>(&c); button != nullptr && c.isShowing())
                s.texts.add(button->getButtonText());
            if (auto* label = dynamic_cast<juce::Label*>(&c); label != nullptr && c.isShowing())
                s.texts.add(label->getText());
        });
        if (browser().isVisible())
            for (auto* item : browser().presetModel->items)
                s.texts.add("row " + item->name);
        return s;
    }

    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    std::unique_ptr<MultibandCompressorEditor> editor {
        dynamic_cast<MultibandCompressorEditor*>(processor->createEditor())
    };
};

// The design's category words, in order: Light, Hard, Mix, Sidechain, ...
constexpr int sidechainCategory = 3;

Shown wholeEditor() { return OpenEditor().shown(); }

Shown browserOpen()
{
    OpenEditor e;
    e.click(e.editor->header->presetNameButton);
    return e.shown();
}

// A preset file of another program's, its category word in capitals; the browser filtered
// by that category lists it.
Shown browserFilteredByCategory(const TemporaryRoots& roots)
{
    roots.presetsFolder().createDirectory();
    roots.presetsFolder().getChildFile("OUTSIDE.qpzset").replaceWithText(presetFileText({ "SIDECHAIN" }, {}));
    OpenEditor e;
    e.click(e.editor->header->presetNameButton);
    e.click(e.category(*e.browser().categoriesSelector, sidechainCategory));
    return e.shown();
}

Shown saveAsDialog()
{
    OpenEditor e;
    e.click(e.editor->header->presetNameButton);
    e.click(*e.browser().saveAsButton);
    e.click(e.category(e.browser().saveAsDialog->categoriesSelector, sidechainCategory));
    auto s = e.shown();
    for (const auto& word : e.browser().saveAsDialog->categoriesSelector.selectedCategories)
        s.texts.add("selected " + word);
    return s;
}

// Texts a host hands over for the choice parameters, in capitals and in small letters.
Shown hostTexts()
{
    const auto processor = productProcessor();
    Shown s;
    for (const auto index : { Index::bandSelector, Index::sidechainMode })
    {
        auto* parameter = processor->valueTreeState.getParameter(
            processor->kernel->parameterList->slots.at(static_cast<std::size_t>(index))->name);
        for (const char* text : { "MID", "HIGH", "INTERNAL", "high", "internal" })
            s.texts.add(parameter->paramID + " " + text + " "
                        + juce::String(parameter->convertFrom0to1(parameter->getValueForText(text))));
    }
    return s;
}

struct LocaleCase
{
    const char* name;
    std::function<Shown(const TemporaryRoots&)> show;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class UnderATurkishLocale : public ::testing::TestWithParam<LocaleCase>
{
protected:
    void TearDown() override { std::setlocale(LC_ALL, previous.c_str()); }

    // What the case shows in a fresh home under the locale, or nothing when the locale is missing.
    std::optional<Shown> showUnder(const char* locale)
    {
        if (std::setlocale(LC_ALL, locale) == nullptr)
            return std::nullopt;
        TemporaryRoots roots;
        return GetParam().show(roots);
    }

    const std::string previous { std::setlocale(LC_ALL, nullptr) };
};

// The number of pixels that differ, or -1 for pictures of different sizes.
int differingPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST_P(UnderATurkishLocale, TextsReadAndMatchAsInTheCLocale)
{
    const auto reference = showUnder("C");
    ASSERT_TRUE(reference.has_value());
    std::optional<Shown> turkish;
    for (const char* name : { "tr_TR.UTF-8", "tr_TR.utf8" })
        if ((turkish = showUnder(name)))
            break;
    ASSERT_TRUE(turkish.has_value()) << "no Turkish locale is installed (scripts/setup.sh generates tr_TR.UTF-8)";

    EXPECT_EQ(turkish->texts.joinIntoString(" | "), reference->texts.joinIntoString(" | "));
    ASSERT_EQ(turkish->pictures.size(), reference->pictures.size());
    for (std::size_t i = 0; i < reference->pictures.size(); ++i)
    {
        const auto& [size, picture] = turkish->pictures[i];
        savePicture(picture, juce::String("turkish-locale-") + GetParam().name + size);
        EXPECT_EQ(differingPixels(picture, reference->pictures[i].second), 0) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EditorBrowserAndHost, UnderATurkishLocale,
    ::testing::Values(LocaleCase { "Editor", [](const TemporaryRoots&) { return wholeEditor(); } },
                      LocaleCase { "Browser", [](const TemporaryRoots&) { return browserOpen(); } },
                      LocaleCase { "BrowserFilteredByCategory", browserFilteredByCategory },
                      LocaleCase { "SaveAsDialog", [](const TemporaryRoots&) { return saveAsDialog(); } },
                      LocaleCase { "HostTexts", [](const TemporaryRoots&) { return hostTexts(); } }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Whether a typed name shows anything is Unicode's answer, not the locale's: a name of only a
// no-break, ideographic, em or zero-width space is refused, and a name of letters accepted,
// whatever locale the host set (or none).
TEST(SaveAsNameUnderAnyLocale, OnlyInvisibleNamesAreRefusedInEveryLocale)
{
    const auto utf8 = [](const char* text) { return juce::String::fromUTF8(text); };
    const struct
    {
        const char* name;
        juce::String typed;
        bool savable;
    } rows[] = {
        { "a no-break space", utf8("\xc2\xa0"), false },
        { "an ideographic space", utf8("\xe3\x80\x80"), false },
        { "an em space", utf8("\xe2\x80\x83"), false },
        { "a zero-width space", utf8("\xe2\x80\x8b"), false },
        { "spaces of three kinds", utf8(" \xc2\xa0\xe3\x80\x80 "), false },
        { "a Hangul filler", utf8("\xe3\x85\xa4"), false },
        { "a Khmer inherent vowel inside", utf8("AL\xe1\x9e\xb4PHA"), false },
        { "a Turkish capital", utf8("\xc4\xb0stanbul"), true },
        { "letters", "Alpha", true },
        { "the emoji of a red heart", utf8("\xe2\x9d\xa4\xef\xb8\x8f"), true },
        { "Hangul syllables", utf8("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4"), true },
    };
    const std::string previous { std::setlocale(LC_ALL, nullptr) };
    for (const char* locale : { "C", "", "C.UTF-8", "tr_TR.UTF-8", "de_DE.UTF-8" })
    {
        if (std::setlocale(LC_ALL, locale) == nullptr)
        {
            ADD_FAILURE() << "locale " << locale << " is not installed (scripts/setup.sh generates it)";
            continue;
        }
        {
            TemporaryRoots roots;
            OpenEditor e;
            e.click(e.editor->header->presetNameButton);
            e.click(*e.browser().saveAsButton);
            auto& dialog = *e.browser().saveAsDialog;
            for (const auto& row : rows)
            {
                SCOPED_TRACE(testing::Message() << "locale \"" << locale << "\", " << row.name);
                dialog.nameField.setText(row.typed, true);
                pumpMessages();
                EXPECT_EQ(dialog.saveButton.isEnabled(), row.savable);
                EXPECT_EQ(PresetManager::isValidPresetName(row.typed), row.savable);
            }
        }
        std::setlocale(LC_ALL, previous.c_str());
    }
}

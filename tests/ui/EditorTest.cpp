/*
 * Tests the product's multiband compressor editor as a host opens it: its size and metrics, its
 * layout, the rules it applies to controls, band colours and solo dimming, undo after preset loads
 * and randomising, the right-click control editor, the display switch, automation from another
 * thread, rendered pictures, and refusing a broken design. openEditor creates each editor through
 * the processor and takes ownership of it, so closing an editor means destroying its pointer. tick
 * calls the editor's timer callback directly, which lets a test decide when parameter changes
 * reach the controls. The usual order is: set values through the value tree state, then tick, then
 * check.
 */
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "presets/PresetManager.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/framework/PageLayout.h"
#include "ui/framework/containers/DoubleSliderContainer.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// The product editor as a host gets it, headless unless a test gives a display width.
std::unique_ptr<MultibandCompressorEditor> openEditor(MultibandCompressorProcessor& processor)
{
    // If createEditor returns another editor type, dynamic_cast gives null; EXPECT_NE records the
    // failure but lets the test go on, and the unique_ptr then holds null.
    auto* editor = dynamic_cast<MultibandCompressorEditor*>(processor.createEditor());
    EXPECT_NE(editor, nullptr);
    return std::unique_ptr<MultibandCompressorEditor>(editor);
}

// One 16 ms tick, reached as the host's timer reaches it.
void tick(juce::AudioProcessorEditor& editor) { static_cast<juce::Timer&>(dynamic_cast<Editor&>(editor)).timerCallback(); }

// Maps a parameter index to the ID that the value tree state knows, which is the name of the slot
// in a list built once. at() throws std::out_of_range for an index past the last slot.
juce::String idOf(int index)
{
    static const MultibandCompressorParameterList list;
    return juce::String(list.slots.at(static_cast<std::size_t>(index))->name);
}

// Reads getCustomFont's height while a ScopedEditorMetrics for this editor is alive, so the result
// reflects that editor's own scale and not another open editor's.
float fontHeightIn(const Editor& editor)
{
    const ScopedEditorMetrics scope { editor };
    return getCustomFont().getHeight();
}

// Searches only the first page's items and returns the first section with that name. If none
// matches, the throw fails the calling test rather than returning a dangling reference.
Section& sectionNamed(Editor& editor, const std::string& name)
{
    for (const auto& item : editor.design->pages.at(0)->items)
        if (item.section->name == name)
            return *item.section;
    throw std::runtime_error("no section " + name);
}

// Member order matters. noDisplay is built first, so the editor opens headless at the design size,
// and the processor is built before the editor that refers to it. Destruction runs in reverse, so
// the editor closes before its processor goes.
struct EditorFixture : ::testing::Test
{
    // Values are plain (unnormalised) values, written through the value tree state as a host would
    // write them. They show in the editor only after the next tick.
    void set(int index, float plain) { setPlainValue(processor->valueTreeState, idOf(index), plain); }
    // at() throws for an index that has no container. Slots without a control description have no
    // container.
    UIContainer& container(int index) { return *editor->containers.at(index); }

    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    std::unique_ptr<MultibandCompressorEditor> editor = openEditor(*processor);
};
} // namespace

// The first opening takes the display's user-area width into account: 1400 gives 0.8 x 1400 =
// 1120, the design width, and 1280 gives 1024 wide with a height of 1024 / 2.24 = 457. The font
// scales with height (25.07716 x 457 / 500 = 22.9205). The header's pixel height is its metric
// with the fraction dropped (44.44 gives 44).
TEST(EditorOpening, FirstOpeningFollowsTheDisplayAndReopeningKeepsSizeAndMetrics)
{
    const struct
    {
        std::optional<int> userAreaWidth;
        int width, height;
        float headerMetric, headerPixels, fontHeight;
    } cases[] = {
        { std::nullopt, 1120, 500, 48.61111f, 48, 25.07716f },
        { 1400, 1120, 500, 48.61111f, 48, 25.07716f },
        { 1280, 1024, 457, 44.444443f, 44, 22.920523f },
        // 0.8 x 900 is under the minimum width: the minimum size with its own metrics.
        { 900, 784, 350, 34.027779f, 34, 17.554012f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.userAreaWidth.value_or(0));
        const Editor::ScopedDisplayWidth display { c.userAreaWidth };
        auto processor = productProcessor();
        auto editor = openEditor(*processor);
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);
        EXPECT_FLOAT_EQ(editor->metrics.headerHeight, c.headerMetric);
        EXPECT_FLOAT_EQ(editor->metrics.contentFraction, 0.90277779f);
        EXPECT_EQ(editor->header->getHeight(), c.headerPixels);
        EXPECT_NEAR(fontHeightIn(*editor), c.fontHeight, 1e-3);

        // Every case shares the same limits: 0.7 and 1.5 times the 1120 x 500 design size (784 x
        // 350 to 1680 x 750), with the aspect ratio fixed at 1120 / 500 = 2.24.
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE(constrainer, nullptr);
        EXPECT_EQ(constrainer->getMinimumWidth(), 784);
        EXPECT_EQ(constrainer->getMinimumHeight(), 350);
        EXPECT_EQ(constrainer->getMaximumWidth(), 1680);
        EXPECT_EQ(constrainer->getMaximumHeight(), 750);
        EXPECT_NEAR(constrainer->getFixedAspectRatio(), 2.24, 1e-6);
    }

    // Resized by the user, closed and reopened: the new size over the first opening's metrics.
    const Editor::ScopedDisplayWidth display { std::nullopt };
    auto processor = productProcessor();
    // The temporary editor is resized and then destroyed at the end of this statement. The
    // processor keeps the size, so the next editor opens at 1400 x 625.
    openEditor(*processor)->setSize(1400, 625);
    auto reopened = openEditor(*processor);
    EXPECT_EQ(reopened->getBounds(), juce::Rectangle<int>(0, 0, 1400, 625));
    // The reference height stays at the first opening's 500. The pixel sizes scale by 625 / 500 =
    // 1.25: the header is 48 x 1.25 = 60 and the font is 25.07716 x 1.25 = 31.346.
    EXPECT_FLOAT_EQ(reopened->metrics.referenceHeight, 500.0f);
    EXPECT_EQ(reopened->header->getHeight(), 60);
    EXPECT_EQ(reopened->design->pages.at(0)->getBounds(), juce::Rectangle<int>(0, 60, 1400, 564));
    EXPECT_NEAR(fontHeightIn(*reopened), 31.34645f, 1e-3);
}

// Each editor keeps its own metrics. Resizing b to 1.5 times the design size scales its header
// (72) and its font, while a stays at its design-size values.
TEST(EditorOpening, TwoInstancesLayOutAtTheirOwnSizes)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    auto first = productProcessor();
    auto second = productProcessor();
    auto a = openEditor(*first);
    auto b = openEditor(*second);
    b->setSize(1680, 750);

    const auto aBounds = a->containers.at(Index::lowBandFrequency)->getBounds();
    EXPECT_EQ(a->header->getHeight(), 48);
    EXPECT_EQ(b->header->getHeight(), 72);
    EXPECT_EQ(aBounds, juce::Rectangle<int>(5, 2, 421, 41));
    EXPECT_GT(b->containers.at(Index::lowBandFrequency)->getWidth(), 600);
    EXPECT_NEAR(fontHeightIn(*a), 25.07716f, 1e-3);
    EXPECT_NEAR(fontHeightIn(*b), 1.5f * 25.07716f, 1e-3);
}

// At 1120 x 500 the page fills the space under the 48-pixel header. The overlays sit one pixel
// lower, at y 49, and all of them start hidden.
TEST_F(EditorFixture, LayoutAtTheDesignSize)
{
    EXPECT_EQ(editor->header->getBounds(), juce::Rectangle<int>(0, 0, 1120, 48));
    EXPECT_EQ(editor->design->pages.at(0)->getBounds(), juce::Rectangle<int>(0, 48, 1120, 451));
    EXPECT_FALSE(editor->pageSelector->isVisible());
    for (juce::Component* overlay : { static_cast<juce::Component*>(editor->controlEditorOverlay.get()),
                                      static_cast<juce::Component*>(editor->header->overlaysManager.presetBrowser.get()),
                                      static_cast<juce::Component*>(editor->header->overlaysManager.aboutOverlay.get()) })
    {
        EXPECT_EQ(overlay->getBounds(), juce::Rectangle<int>(0, 49, 1120, 451));
        EXPECT_FALSE(overlay->isVisible());
    }

    // The sections run left to right without gaps: each x is the previous x plus its width.
    // Together they cover 1119 of the 1120 pixels.
    const struct
    {
        const char* name;
        int x, width;
    } sections[] = { { "SIDECHAIN", 0, 200 }, { "GENERAL", 200, 160 }, { "COMPRESSOR", 360, 430 },
                     { "BAND", 790, 210 }, { "MASTER", 1000, 119 } };
    for (const auto& s : sections)
    {
        const auto& section = sectionNamed(*editor, s.name);
        EXPECT_EQ(section.getX(), s.x) << s.name;
        EXPECT_EQ(section.getWidth(), s.width) << s.name;
        EXPECT_TRUE(section.isVisible()) << s.name;
    }
    auto& compressor = sectionNamed(*editor, "COMPRESSOR");
    EXPECT_EQ(container(Index::lowBandFrequency).getParentComponent(), &compressor);
    EXPECT_EQ(container(Index::lowBandFrequency).getBounds(), juce::Rectangle<int>(5, 2, 421, 41));
    EXPECT_EQ(container(Index::multibandCompressorView).getBounds(), juce::Rectangle<int>(5, 42, 421, 269));

    // A fresh design gives 57 descriptions, and the editor builds one container for each. Its
    // controls table grows to 63, one entry per parameter slot.
    MultibandCompressorDesign fresh;
    EXPECT_EQ(fresh.createControlDescriptions().size(), 57u);
    EXPECT_EQ(editor->design->controls.size(), 63u);  // every slot without a control gains an empty entry
    EXPECT_EQ(editor->containers.size(), 57u);
    // Colours are compared as 32-bit ARGB values.
    EXPECT_EQ(editor->design->controls.at(Index::knee).colour, 0xff00b8f8u);
    // Switches show their values from the first paint, before any tick.
    for (int id : { 9, 13, 25, 37 })
        EXPECT_EQ(dynamic_cast<OnOffContainer&>(container(id)).button->getToggleState(),
                  processor->getParameterValue(id) != 0.0f)
            << id;
    // Titles the section already gives are hidden; the three band names stay.
    EXPECT_FALSE(container(Index::multibandCompressorView).titleLabel->isVisible());
    // Each of the three band containers in the multiband view keeps its title visible.
    for (auto& band : editor->multibandContainer->bands)
        EXPECT_TRUE(band->titleLabel->isVisible());
}

// Every case starts from a fresh processor and editor. The values in first are ticked before the
// change, so the rules see the change as a move away from them. For example, dry/wet 100 starts
// from 50, so that reaching 100 is a change.
TEST(EditorRules, RulesAfterOneTick)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    using Values = std::vector<std::pair<int, float>>;
    const struct
    {
        const char* name;
        Values first;  // ticked before the change under test
        Values change;
        std::vector<int> inactive;
        std::vector<int> active;
    } cases[] = {
        { "low band off", {}, { { 13, 0 } }, { 14, 15, 18, 19, 16, 17, 24 }, { 26, 27, 28, 29, 36 } },
        { "side-chain off", { { 49, 1 } }, { { 49, 0 } }, { 60, 53, 54, 55, 50, 51, 52 }, { 49 } },
        { "side-chain on", {}, { { 49, 1 } }, {}, { 60, 53, 54, 55, 50, 51, 52, 16, 17 } },
        { "low band keyed", {}, { { 49, 1 }, { 50, 1 } }, { 16, 17 }, { 14, 15, 28, 29 } },
        { "dry/wet 0", {}, { { 0, 0 } }, { 2 }, { 3 } },
        { "dry/wet 100", { { 0, 50 } }, { { 0, 100 } }, { 3 }, { 2 } },
        { "dry/wet 50", { { 0, 0 } }, { { 0, 50 } }, {}, { 2, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto processor = productProcessor();
        auto editor = openEditor(*processor);
        for (auto [index, value] : c.first)
            setPlainValue(processor->valueTreeState, idOf(index), value);
        // This tick applies the first values. Without it, the first values and the change would
        // arrive in a single tick.
        tick(*editor);
        for (auto [index, value] : c.change)
            setPlainValue(processor->valueTreeState, idOf(index), value);
        tick(*editor);
        for (int id : c.inactive)
            EXPECT_TRUE(editor->containers.at(id)->inactive) << id;
        for (int id : c.active)
            EXPECT_FALSE(editor->containers.at(id)->inactive) << id;
    }
}

// Turning the low band off (index 13) hides its thresholds and its level display, and only for
// that band. The later steps key the low band from the side-chain and set its ratio to 2.
TEST_F(EditorFixture, BandSwitchesReachTheirViews)
{
    auto& lowBand = *editor->multibandContainer->bands[0];
    auto& lowWindow = *editor->bandViews[0]->view;
    set(13, 0);
    tick(*editor);
    EXPECT_FALSE(lowBand.showThresholds);
    EXPECT_FALSE(editor->bandViews[0]->showLevel);
    EXPECT_TRUE(editor->multibandContainer->bands[1]->showThresholds);

    set(13, 1);
    set(49, 1);
    set(50, 1);
    set(15, 2);
    tick(*editor);
    EXPECT_FALSE(lowWindow.belowShown);  // no below section drawn
    EXPECT_FALSE(lowBand.showBelowZone);
    EXPECT_TRUE(editor->multibandContainer->bands[1]->showBelowZone);
    // The ratio parameter moves in steps, so the value the host stores is only near 2. The window
    // shows its exact reciprocal, hence the loose 0.5 check followed by the exact one.
    EXPECT_NEAR(lowWindow.aboveSlopeShown, 0.5f, 0.005f);  // 2 as the host parameter's steps give it
    EXPECT_FLOAT_EQ(lowWindow.aboveSlopeShown, 1.0f / processor->getParameterValue(15));
    EXPECT_TRUE(lowBand.showThresholds);

    set(49, 0);
    tick(*editor);
    // With the side-chain off again (index 49), the below section is drawn and container 16
    // becomes active again.
    EXPECT_TRUE(lowWindow.belowShown);
    EXPECT_FALSE(container(16).inactive);

    // Muting keeps the window active but hides its level fill and dims the band everywhere.
    set(22, 1);
    tick(*editor);
    EXPECT_FALSE(editor->bandViews[0]->inactive);
    EXPECT_FALSE(editor->bandViews[0]->showLevel);
    EXPECT_TRUE(lowBand.dimLevels);
    auto& crossover = dynamic_cast<DoubleSliderContainer&>(container(Index::lowBandFrequency));
    // Only the low band was muted, so only the first crossover segment is dimmed.
    EXPECT_EQ(crossover.view->segmentDimmed, (std::vector<bool> { true, false, false }));
}

// Band controls for the low, mid and high bands are 12 indices apart (14, 26, 38). Selecting a
// band shows its controls in the places where the low band's controls were and hides the others.
TEST_F(EditorFixture, BandSelectorShowsOneBandInItsColour)
{
    auto& band = sectionNamed(*editor, "BAND");
    const int lowIds[] = { 14, 16, 24, 15, 17, 18, 19 };
    const int midIds[] = { 26, 28, 36, 27, 29, 30, 31 };
    set(Index::bandSelector, 1);
    tick(*editor);
    for (std::size_t i = 0; i < std::size(lowIds); ++i)
    {
        EXPECT_FALSE(container(lowIds[i]).isVisible()) << lowIds[i];
        EXPECT_FALSE(container(lowIds[i] + 24).isVisible()) << lowIds[i] + 24;
        EXPECT_TRUE(container(midIds[i]).isVisible()) << midIds[i];
        EXPECT_EQ(container(midIds[i]).getBounds(), container(lowIds[i]).getBounds()) << midIds[i];
    }
    EXPECT_EQ(band.colour, 0xffffa600u);

    set(Index::bandSelector, 2);
    tick(*editor);
    EXPECT_EQ(band.colour, 0xffffcc00u);
    // Container 40 is a high-band control (16 + 24), so it takes the high band's colour once band
    // 2 is selected.
    EXPECT_EQ(container(40).accentColour, juce::Colour(0xffffcc00));
    auto& selector = dynamic_cast<RadioContainer&>(container(Index::bandSelector));
    ASSERT_EQ(selector.buttonLooks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(selector.buttonLooks[i]->accentColour, editor->productDesign.bandColours[i]) << i;
}

// The solo state has to show in a newly opened editor before its first tick. The lambda checks the
// same dimming in both editors: the low and high bands are silenced and dimmed, the mid band is
// not.
TEST(EditorRules, MidBandSoloDimsTheOthersAlsoWhenOpenedSoloed)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    auto processor = productProcessor();
    const std::vector<bool> lowAndHighSilent { true, false, true };
    auto expectMidSoloed = [&](MultibandCompressorEditor& editor) {
        const auto& bands = editor.multibandContainer->bands;
        EXPECT_TRUE(bands[0]->silencedBySolo && bands[0]->dimLevels && bands[0]->dimZones);
        EXPECT_TRUE(bands[1]->soloed && !bands[1]->silencedBySolo && !bands[1]->dimLevels);
        EXPECT_TRUE(bands[2]->silencedBySolo && bands[2]->dimLevels);
        EXPECT_EQ(editor.silentBands, lowAndHighSilent);
        auto& crossover = dynamic_cast<DoubleSliderContainer&>(*editor.containers.at(Index::lowBandFrequency));
        EXPECT_EQ(crossover.view->segmentDimmed, lowAndHighSilent);
    };
    {
        auto editor = openEditor(*processor);
        setPlainValue(processor->valueTreeState, "MidBandSolo", 1.0f);
        tick(*editor);
        expectMidSoloed(*editor);
    }
    // The first editor has already been destroyed. Because no tick runs here, the solo state can
    // only come from the editor's construction.
    auto reopened = openEditor(*processor);  // no tick
    expectMidSoloed(*reopened);

    setPlainValue(processor->valueTreeState, "MidBandSolo", 0.0f);
    tick(*reopened);
    for (auto& band : reopened->multibandContainer->bands)
    {
        EXPECT_FALSE(band->silencedBySolo) << band->name;
        EXPECT_FALSE(band->soloed) << band->name;
        EXPECT_FALSE(band->dimLevels) << band->name;
    }
    EXPECT_EQ(reopened->silentBands, (std::vector<bool> { false, false, false }));
}

// The first preset that is not the current one is the preset to load. copyState flushes pending
// parameter values into the tree, so the undo manager records the edit before the next step.
TEST_F(EditorFixture, UndoFollowsPresetLoadsAndRandomiseIsOneStep)
{
    auto& presets = *processor->presetManager;
    Preset* other = nullptr;
    for (auto* p : presets.presets)
        if (p != presets.currentPreset)
        {
            other = p;
            break;
        }
    ASSERT_NE(other, nullptr);
    set(Index::dryWet, 30);
    processor->valueTreeState.copyState();
    editor->presetSelected(other);
    tick(*editor);
    // Loading a preset leaves nothing to undo, including the dry/wet edit made before the load.
    EXPECT_FALSE(editor->header->undoButton.isEnabled());

    processor->undoManager.beginNewTransaction();
    set(Index::dryWet, 30);
    processor->valueTreeState.copyState();
    tick(*editor);
    EXPECT_TRUE(editor->header->undoButton.isEnabled());

    // The user's edit stays when the randomisation is undone.
    std::vector<float> before;
    // The baseline takes every slot of the kernel's parameter list.
    const int slots = static_cast<int>(processor->kernel->parameterList->slots.size());
    for (int i = 0; i < slots; ++i)
        before.push_back(processor->getParameterValue(i));
    // The dice click may act asynchronously, so pumpMessages delivers it. copyState then flushes
    // the randomised values so that they form one recorded step.
    editor->header->diceButton.triggerClick();
    pumpMessages();
    processor->valueTreeState.copyState();
    int changed = 0;
    for (int i = 0; i < slots; ++i)
        changed += processor->getParameterValue(i) != before[static_cast<std::size_t>(i)] ? 1 : 0;
    EXPECT_GT(changed, 0);
    // A single undo restores every slot, including dry/wet at 30. The randomisation was therefore
    // one step, separate from the user's edit.
    editor->header->undoButton.triggerClick();
    pumpMessages();
    for (int i = 0; i < slots; ++i)
        EXPECT_EQ(processor->getParameterValue(i), before[static_cast<std::size_t>(i)]) << idOf(i);
}

TEST_F(EditorFixture, RightClickOpensTheControlEditorWithKnownParameters)
{
    // The crossover container has two parameters; the second entry points to HighBandFrequency.
    press(container(Index::lowBandFrequency), rightButton());
    ASSERT_TRUE(editor->controlEditorOverlay->isVisible());
    ASSERT_EQ(editor->controlEditorOverlay->entries.size(), 2u);
    EXPECT_EQ(editor->controlEditorOverlay->entries[1].hostParameter,
              processor->valueTreeState.getParameter("HighBandFrequency"));

    // Entries without a parameter the host knows are dropped; none left changes nothing.
    editor->controlEditorOverlay->setVisible(false);
    // The only entry has no parameter, so it is dropped. With no entries left, the overlay stays
    // hidden.
    editor->openControlEditor({ ControlEditorEntry("NONE", nullptr) });
    EXPECT_FALSE(editor->controlEditorOverlay->isVisible());
}

// displayEnabled follows the processor's open editors. It is off with none open, stays on while b
// is still open after a closes, and goes off when the last one closes.
TEST(EditorLifetime, OpenEditorsSwitchTheDisplayValuesOnAndOff)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    auto processor = std::make_unique<MultibandCompressorProcessor>();
    EXPECT_FALSE(processor->kernel->displayEnabled.load());
    {
        auto a = openEditor(*processor);
        auto b = openEditor(*processor);
        a.reset();
        EXPECT_TRUE(processor->kernel->displayEnabled.load());
    }
    EXPECT_FALSE(processor->kernel->displayEnabled.load());
    EXPECT_EQ(processor->getOpenEditorCount(), 0);
}

// Automation on another thread while the message thread ticks, opens and closes editors:
// the listener only records, the tick applies, and closing stops callbacks before anything
// they reach goes away. The last values win once the thread has stopped.
TEST(EditorThreaded, AutomationWhileTickingOpeningAndClosing)
{
    // The fixed seed (7) makes the automation sequence repeatable. Ten parameters are written
    // repeatedly with setValueNotifyingHost from the worker thread until stop is set.
    const Editor::ScopedDisplayWidth display { std::nullopt };
    auto processor = productProcessor();
    const int automated[] = { 0, 13, 15, 22, 35, 49, 50, 62, 6, 11 };
    std::atomic<bool> stop { false };
    std::thread automation([&] {
        std::mt19937 random { 7 };
        std::uniform_real_distribution<float> normalised { 0.0f, 1.0f };
        while (!stop.load())
            for (int index : automated)
                processor->valueTreeState.getParameter(idOf(index))->setValueNotifyingHost(normalised(random));
    });
    // In four rounds, an editor is opened, ticked twenty times and destroyed while automation is
    // still running.
    for (int round = 0; round < 4; ++round)
    {
        auto editor = openEditor(*processor);
        for (int t = 0; t < 20; ++t)
            tick(*editor);
    }
    auto editor = openEditor(*processor);
    for (int t = 0; t < 20; ++t)
        tick(*editor);
    // The thread is joined before the final values are set, so no automated write can land after
    // them.
    stop.store(true);
    automation.join();

    // After one tick: dry/wet 0 leaves outputGain inactive and dryGain active, the low band
    // switched on leaves container 14 active, and band 2 shows container 38 and the high band's
    // colour.
    setPlainValue(processor->valueTreeState, "DryWet", 0.0f);
    setPlainValue(processor->valueTreeState, "LowBandCompressorState", 1.0f);
    setPlainValue(processor->valueTreeState, "BandSelector", 2.0f);
    tick(*editor);
    EXPECT_TRUE(editor->containers.at(Index::outputGain)->inactive);
    EXPECT_FALSE(editor->containers.at(Index::dryGain)->inactive);
    EXPECT_FALSE(editor->containers.at(14)->inactive);
    EXPECT_TRUE(editor->containers.at(38)->isVisible());
    EXPECT_EQ(sectionNamed(*editor, "BAND").colour, 0xffffcc00u);
}

// The editor is rendered at its minimum, design and maximum sizes. The pictures are saved, and
// individual pixels are checked.
TEST(EditorPictures, WholeEditorAtThreeSizes)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    for (auto [w, h] : { std::pair { 784, 350 }, std::pair { 1120, 500 }, std::pair { 1680, 750 } })
    {
        SCOPED_TRACE(w);
        auto processor = productProcessor();
        auto editor = openEditor(*processor);
        editor->setSize(w, h);
        // A block of silence, so that the meters show what a host at rest shows.
        processor->prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> silence { processor->getTotalNumInputChannels(), 512 };
        silence.clear();
        juce::MidiBuffer midi;
        processor->processBlock(silence, midi);
        tick(*editor);
        const auto image = render(*editor);
        savePicture(image, "editor-" + juce::String(w) + "x" + juce::String(h));

        // s converts design units to pixels at this height, for example 750 / 500 = 1.5. The at
        // lambda turns a design-unit point inside a section into a pixel of the image.
        const float s = static_cast<float>(h) / 500.0f;
        const auto at = [&](const Section& section, float x, float y) {
            const auto p = section.getScreenPosition() - editor->getScreenPosition();
            return image.getPixelAt(p.x + juce::roundToInt(x * s), p.y + juce::roundToInt(y * s));
        };
        // Each section's tint is its own colour over the background.
        for (const char* name : { "SIDECHAIN", "GENERAL", "COMPRESSOR", "BAND", "MASTER" })
        {
            const auto& section = sectionNamed(*editor, name);
            // The tint is sampled 4 design units in from the section's right edge and 4 down from
            // its top. It should be the dark background blended 54/255 toward the section's
            // colour, within a tolerance of 12.
            const auto tint = at(section, static_cast<float>(section.getWidth()) / s - 4.0f, 4.0f);
            const auto expected = juce::Colour(0xff1d1d1d).interpolatedWith(juce::Colour(section.colour), 54.0f / 255.0f);
            EXPECT_TRUE(near(tint, expected, 12)) << name << " " << tint.toDisplayString(true);
        }
        // Long titles side by side ("ABOVE THR", "ABOVE RATIO") keep a gap between them.
        for (auto [leftId, rightId] : { std::pair { 14, 15 }, std::pair { 16, 17 } })
        {
            const auto& right = *editor->containers.at(rightId);
            const auto edge = right.getScreenPosition() - editor->getScreenPosition();
            // A 2-pixel strip straddles the left edge of the right container, as tall as its
            // title. Any pixel brighter than 0.7 there would mean the two titles touch.
            const juce::Rectangle<int> seam { edge.x - 1, edge.y, 2, right.titleLabel->getHeight() };
            EXPECT_EQ(countPixels(image, seam, [](juce::Colour c) { return c.getBrightness() > 0.7f; }), 0)
                << leftId << " and " << rightId;
        }
        // Each band of the multiband view in its own colour (its zones, darkened).
        for (std::size_t b = 0; b < 3; ++b)
        {
            auto& band = *editor->multibandContainer->bands[b];
            const auto area = band.view->getScreenBounds() - editor->getScreenPosition();
            // The sample point is a fifth of the way across and an eighth of the way down each
            // band view, checked against the band colour darkened by 0.4 within a tolerance of 16.
            const auto pixel = image.getPixelAt(area.getX() + area.getWidth() / 5, area.getY() + area.getHeight() / 8);
            EXPECT_TRUE(near(pixel, editor->productDesign.bandColours[b].darker(0.4f), 16))
                << b << " " << pixel.toDisplayString(true);
        }
    }
}

// A description naming a parameter outside the list stops construction; nothing of the
// half-built editor stays behind and the processor counts no open editor.
TEST(EditorLifetime, DescriptionOutsideTheParameterListRefusesTheEditor)
{
    // The override keeps the real table but gives the crossover an extra parameter index of 63.
    // That is past the last slot, so the editor's at() lookup throws while it is being built.
    struct BrokenDesign : MultibandCompressorDesign
    {
        std::map<int, ControlDescription> createControlDescriptions() override
        {
            auto table = MultibandCompressorDesign::createControlDescriptions();
            table.at(Index::lowBandFrequency).extraParameterIndices = { 63 };
            return table;
        }
    };
    const Editor::ScopedDisplayWidth display { std::nullopt };
    auto processor = productProcessor();
    try
    {
        // The size arguments repeat the design size and the 0.7 and 1.5 size limits that the
        // product editor uses.
        Editor editor { *processor, std::make_unique<BrokenDesign>(), std::make_unique<ContainerBuilder>(),
                        { 1120, 500, 0.7f, 1.5f } };
        ADD_FAILURE() << "built";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
    // After the throw, the processor counts no open editor and holds no active editor.
    EXPECT_EQ(processor->getOpenEditorCount(), 0);
    EXPECT_EQ(processor->getActiveEditor(), nullptr);
}

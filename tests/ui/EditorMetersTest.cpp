#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/framework/ParameterRange.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/framework/containers/MeterContainers.h"
#include "ui/framework/containers/MultibandCompressorBandContainer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
std::unique_ptr<MultibandCompressorEditor> openEditor(MultibandCompressorProcessor& processor)
{
    return std::unique_ptr<MultibandCompressorEditor>(
        dynamic_cast<MultibandCompressorEditor*>(processor.createEditor()));
}

void tick(Editor& editor) { static_cast<juce::Timer&>(editor).timerCallback(); }

// Blocks of a 1 kHz sine at -6 dBFS on every input channel, main and side-chain.
void playLoud(MultibandCompressorProcessor& processor, int blocks)
{
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer { processor.getTotalNumInputChannels(), 512 };
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(c, i, 0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * 1000.0f
                                                       * static_cast<float>(b * 512 + i) / 48000.0f));
        processor.processBlock(buffer, midi);
    }
}

// How full each meter of the editor is drawn, 0 (empty) .. 1: per band the level bar and
// the level marker of the multiband view and the level fill of the band's curve, then the
// two bars of the side-chain meter.
std::vector<float> drawnLevels(MultibandCompressorEditor& editor)
{
    std::vector<float> levels;
    for (int b = 0; b < 3; ++b)
    {
        const auto& view = *editor.multibandContainer->bands[static_cast<std::size_t>(b)]->view;
        levels.push_back(view.dbToProportion(view.levelAfter));
        levels.push_back(view.dbToProportion(view.levelBefore));
        levels.push_back(DoubleCompressorWindow::levelFillProportion(
            editor.bandViews[static_cast<std::size_t>(b)]->view->levelShown));
    }
    auto& meter = *dynamic_cast<PeakMeterContainer&>(*editor.containers.at(Index::sidechainMeter)).view;
    for (int i = 0; i < 2; ++i)
        levels.push_back(meter.barRectangle(i, 2, loadShared(meter.values + i), 1.0f, 1.0f).getHeight());
    return levels;
}

bool silent(const std::vector<float>& levels)
{
    return std::all_of(levels.begin(), levels.end(), [](float v) { return v == 0.0f; });
}
} // namespace

// An editor shows silence until a block measured something after it opened: never the
// kernel's starting values, never the levels from before it opened.
TEST(EditorMeters, SilentUntilTheFirstBlockAfterOpening)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    const struct
    {
        const char* name;
        bool earlierEditor;     // loud audio measured while an earlier editor was open
        bool audioWhileClosed;  // loud audio while no editor is open
        bool audioAfterOpening; // a loud block once this editor is open
        bool silentAfter;
    } cases[] = {
        { "no audio yet", false, false, false, true },
        { "audio with no editor open", false, true, false, true },
        { "reopened after loud audio", true, false, false, true },
        { "reopened after loud audio, closed meanwhile", true, true, false, true },
        { "loud block after opening", true, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto processor = std::make_unique<MultibandCompressorProcessor>();
        setPlainValue(processor->valueTreeState, "SidechainMode", 1.0f);  // the main input feeds the side-chain meter
        if (c.earlierEditor)
        {
            auto earlier = openEditor(*processor);
            playLoud(*processor, 4);
            tick(*earlier);
            ASSERT_FALSE(silent(drawnLevels(*earlier)));  // the meters do show audio
        }
        if (c.audioWhileClosed)
            playLoud(*processor, 4);

        auto editor = openEditor(*processor);
        // The first picture a host shows, before any tick...
        EXPECT_TRUE(silent(drawnLevels(*editor)));
        tick(*editor);
        // ...and what the ticks show until audio comes.
        EXPECT_TRUE(silent(drawnLevels(*editor)));
        if (c.audioAfterOpening)
            playLoud(*processor, 1);
        tick(*editor);
        EXPECT_EQ(silent(drawnLevels(*editor)), c.silentAfter);
    }
}

TEST(EditorMeters, PicturesBeforeAnyAudio)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    for (auto [w, h] : { std::pair { 784, 350 }, std::pair { 1680, 750 } })
    {
        auto processor = std::make_unique<MultibandCompressorProcessor>();
        auto editor = openEditor(*processor);
        editor->setSize(w, h);
        tick(*editor);
        EXPECT_TRUE(silent(drawnLevels(*editor))) << w;
        savePicture(render(*editor), "editor-before-audio-" + juce::String(w) + "x" + juce::String(h));
    }
}

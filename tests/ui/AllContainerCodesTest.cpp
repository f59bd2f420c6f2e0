/*
 * Checks the UI containers in two ways. The first test builds a container for every type code 0 to
 * 32 through ContainerBuilder over the product processor's parameters. It attaches each one, ticks
 * it while the kernel's display values and a parameter change, and renders it at two editor
 * heights. Counts of rendered pixels are then checked against the case's `Draws` flags. The second
 * test builds the in-house containers over a RangesProcessor. A host thread and a display thread
 * change values while the message thread refreshes and paints, and after both threads join, one
 * refresh must show the final values.
 */
#include "tests/ui/ProductControlTable.h"
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/DesignRecords.h"
#include "ui/framework/ParameterRange.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/framework/containers/PhaserViewContainer.h"
#include "ui/framework/containers/PlimsetViewContainer.h"
#include "ui/framework/containers/SampleViewContainer.h"
#include "ui/framework/containers/TableViewContainers.h"
#include "ui/framework/containers/TessivoContainer.h"
#include "ui/framework/containers/WaveshaperViewContainer.h"
#include "ui/framework/containers/ZorvaneViewContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace uitest;

namespace
{
// What a container must draw in every frame: its title in the title row, something in its
// body (at least 1 % of it; a lamp only while its level is up), its parts in the accent colour
// it was given (while active), or, for a container with nothing to show, nothing at all.
enum Draws
{
    // Bit flags combined with |. `nothing` is 0 and requires a fully transparent frame.
    nothing = 0,
    title = 1,
    body = 2,
    accent = 4,
    lamp = 8,
};

// One description per type code, over the product's parameters: the code's main parameter
// (key), its extra parameters and options, and what it must draw.
struct CodeCase
{
    // `code` is the type code given to the builder. `key` and `extras` are indices into the
    // kernel's parameter slots.
    int code, key;
    std::vector<int> extras;
    std::vector<std::string> options;
    int draws;
};

// Built once, in code order. The test asserts there are 33 cases, so adding or dropping a code
// fails straight away.
const std::vector<CodeCase>& everyCode()
{
    static const std::vector<CodeCase> cases {
        { 0, 1, {}, {}, title | body },
        { 1, 10, { 11 }, {}, title | body },
        { 2, 0, { 55 }, {}, title | body | accent },
        { 3, 6, {}, { "shape" }, title | body | accent },
        { 4, 9, {}, { "ON", "OFF" }, title | body | accent },
        { 5, 9, { 7, 54 }, { "CLIP", "x15", "LISTEN" }, title | body | accent },
        { 6, 8, {}, { "A", "B" }, title | body },
        { 7, 9, {}, {}, body | accent },  // a button without a title row
        { 8, 1, { 2 }, {}, title | body },
        { 9, 1, { 2, 9 }, {}, title | body | accent },
        { 10, 1, { 2, 9 }, {}, title | body | accent },
        { 11, 60, { 61 }, {}, title | body | accent },
        { 12, 60, { 61, 57, 58, 59, 56 }, {}, title | body },
        { 13, 8, {}, { "0ms", "2ms", "5ms" }, title | body | accent },
        { 14, 55, {}, {}, title | body | accent },
        { 15, 55, {}, {}, title | lamp },
        { 16, 8, {}, { "0ms", "2ms", "5ms" }, title | body | accent },
        { 17, 55, {}, {}, title | body },  // curves in colours of their own
        { 18, 55, {}, {}, title | body },
        { 19, 14, { 15, 16, 17 }, {}, title | body | accent },
        { 20, 14, { 15, 16, 17 }, {}, title | body | accent },
        { 21, 0, { 1, 2 }, {}, title | body | accent },
        { 22, 0, { 60 }, {}, title | body },
        { 23, 1, { 2, 3 }, {}, nothing },  // no owner gives it rows: no title, no control
        { 24, 14, { 15, 16, 17 }, {}, body | accent },
        { 25, 12, {}, {}, title | body },
        { 26, 0, { 1 }, {}, body | accent },
        { 27, 0, { 1, 9 }, {}, body | accent },
        { 28, 0, { 55, 8 }, {}, title | body | accent },
        { 29, 12, { 14, 16 }, {}, title | body | accent },
        { 30, 12, { 16, 14, 17, 15, 28, 26, 29, 27, 40, 38, 41, 39 }, {}, title | body },
        { 31, 24, { 14, 16 }, {}, title | body | accent },
        { 32, 12, { 9, 1, 0, 3, 2, 8, 54, 4 }, {}, title | body },
    };
    return cases;
}
} // namespace

// Every code 0 .. 32 from a description: built (none is null), attached once, ticked while the kernel's
// display values move, restyled, right-clicked and painted at the smallest and the largest
// editor size; every frame shows what the code must draw.
TEST(AllContainerCodes, BuildAttachTickAndPaintAtBothSizes)
{
    auto processor = productProcessor();
    auto& kernel = *processor->kernel;
    ContainerBuilder builder;
    ASSERT_EQ(everyCode().size(), 33u);
    for (const auto& c : everyCode())
    {
        // Every code gets the label "CODE n" and both separators on. Only code 1 gets the
        // crossover values, and the others get an empty list.
        const ControlDescription description { "CODE " + std::to_string(c.code), c.code, c.extras, c.options, { true, true },
                                               c.code == 1 ? crossoverValues() : std::vector<float> {} };
        std::vector<ParameterBase*> extras;
        // `at` throws on an index outside the slots instead of reading past them.
        for (const int i : description.extraParameterIndices)
            extras.push_back(kernel.parameterList->slots.at(static_cast<std::size_t>(i)));
        std::unique_ptr<UIContainer> container { builder.build(kernel.parameterList->slots.at(static_cast<std::size_t>(c.key)),
                                                               description.label, description.typeCode, extras,
                                                               description.options, description.values) };
        ASSERT_NE(container, nullptr) << "code " << c.code;
        RecordingDelegate delegate;
        container->delegate = &delegate;
        container->separators = description.separators;
        // Attached once and then reused at both sizes.
        container->attach(processor->valueTreeState);
        for (const float height : { 350.0f, 750.0f })
        {
            MetricsHost host { designMetrics(height) };
            // Scales the 260×200 design box by height/500: 350 gives 182×140 and 750 gives
            // 390×300.
            const float s = height / 500.0f;
            host.place(*container, { 0, 0, static_cast<int>(260.0f * s), static_cast<int>(200.0f * s) });
            for (int tick = 0; tick < 4; ++tick)
            {
                // Writes `uiValueCount` values into slots 12, 24 and 55 where the kernel has them.
                // They are positive on even ticks (tick 2, v 1 gives 21) and negative on odd ticks
                // (tick 1, v 0 gives -10).
                for (const int slot : { 12, 24, 55 })
                    if (float* values = kernel.uiValues[static_cast<std::size_t>(slot)])
                        for (int v = 0; v < processor->kernel->parameterList->slots[static_cast<std::size_t>(slot)]->uiValueCount; ++v)
                            storeShared(values + v, static_cast<float>(tick * 10 + v) * (tick % 2 == 0 ? 1.0f : -1.0f));
                setPlainValue(processor->valueTreeState, "InputGain", static_cast<float>(tick));
                // Only containers with a display value are refreshed.
                if (container->hasDisplayValue)
                    container->refresh();
                const juce::Colour colour { tick % 2 == 0 ? Palette::green : Palette::red };
                container->setColour(colour);
                // Inactive on tick 2 only, which is why the accent check skips that tick.
                container->setInactive(tick == 2);
                const auto image = render(*container);
                const auto frame = "code " + std::to_string(c.code) + " at " + std::to_string(static_cast<int>(height)) + ", tick "
                                 + std::to_string(tick);
                auto count = [&](juce::Rectangle<int> area, std::function<bool(juce::Colour)> test) {
                    return countPixels(image, area, test);
                };
                auto inked = [](juce::Colour p) { return p.getAlpha() > 40; };
                if (c.draws == nothing)
                {
                    // A `nothing` case must leave every pixel fully transparent. `continue` skips
                    // the other checks, but the right-click still follows the four ticks.
                    EXPECT_EQ(count(image.getBounds(), [](juce::Colour p) { return p.getAlpha() > 0; }), 0) << frame;
                    continue;
                }
                const auto area = container->bodyBounds();
                const bool levelUp = tick % 2 == 0;  // the display values are positive on even ticks
                // A lamp-only case needs ink in its body only on ticks where the level is up.
                if ((c.draws & body) != 0 || ((c.draws & lamp) != 0 && levelUp))
                {
                    // At least 1 % of the body must have alpha above 40: a 200×100 body needs 200
                    // such pixels.
                    EXPECT_GE(count(area, inked) * 100, area.getWidth() * area.getHeight()) << frame;
                }
                if ((c.draws & title) != 0)
                {
                    const juce::Rectangle<int> row { 0, 0, container->getWidth(), static_cast<int>(container->currentTitleHeight) };
                    // The title row needs at least 20 opaque, bright, nearly grey pixels.
                    EXPECT_GE(count(row, [](juce::Colour p) { return p.getAlpha() > 200 && p.getBrightness() > 0.8f && p.getSaturation() < 0.1f; }),
                              20)
                        << frame;
                }
                if ((c.draws & accent) != 0 && tick != 2)
                {
                    // Anywhere in the frame, at least 30 pixels must lie within tolerance 30 of
                    // the colour given on this tick.
                    EXPECT_GE(count(image.getBounds(), [&](juce::Colour p) { return near(p, colour, 30); }), 30) << frame;
                }
            }
            // A right-click at each size, after the four ticks.
            press(*container, rightButton());
        }
    }
}

// Host threads change the parameters of the new containers and a display thread moves their
// published values while the message thread ticks and paints them: the listeners only record,
// the tick applies, and once both threads stop the last values show.
TEST(InHouseListenersThreaded, HostChangesWhileContainersTick)
{
    // Each entry gives a name, minimum, maximum, default and unit.
    RangesProcessor processor { { { "Level", 0.0f, 1.0f, 0.5f, kUnitPlain },
                                  { "Pan", 0.0f, 1.0f, 0.5f, kUnitPlain },
                                  { "Amount", 0.0f, 1.0f, 0.0f, kUnitPlain },
                                  { "Reverse", 0.0f, 1.0f, 0.0f, kUnitSwitch },
                                  { "Gain", -60.0f, 24.0f, 0.0f, kUnitDecibels },
                                  { "Start", 0.0f, 100.0f, 0.0f, kUnitPlain },
                                  { "End", 0.0f, 100.0f, 100.0f, kUnitPlain },
                                  { "Third", 0.0f, 100.0f, 50.0f, kUnitPlain },
                                  { "PlayMode", 0.0f, 2.0f, 0.0f, kUnitPlain },
                                  { "Loop", 0.0f, 1.0f, 1.0f, kUnitSwitch },
                                  { "Taper", 0.0f, 100.0f, 0.0f, kUnitPlain },
                                  { "Frequency", 0.0f, 20000.0f, 440.0f, kUnitFrequency } } };
    auto r = [&](const char* id) { return processor.record(id); };
    // One display record shared by every view that takes one.
    ParameterUI display { 99, "Display", 0 };
    MetricsHost host;

    // Level's plain 0–1 range is shown on this 0–10 scale, so a Level of 0.25 must read "2.5 u" at
    // the end.
    TessivoRowRange range;
    range.minimum = 0.0f;
    range.maximum = 10.0f;
    range.unitText = " u";
    const TessivoRowDescription rowDescription { "LEVEL", &range };
    TessivoScaleTable table { { "Volume", { &rowDescription } } };
    TessivoContainer tessivo { { r("Level"), r("Pan"), r("Amount") }, "" };
    tessivo.scaleTable = &table;
    tessivo.setRows({ { tessivo.slider1.get(), 1 } });
    SampleViewContainer sample { &display, { r("Reverse"), r("Gain"), r("Start"), r("End"), r("Third"), r("PlayMode"), r("Loop"), r("Taper") }, "" };
    WavetableViewContainer wavetable { r("Level"), r("Pan"), "" };
    TableWaveshaperViewContainer shaper { r("Level"), r("Pan"), r("Loop"), "" };
    PlimsetViewContainer plimset { &display, "" };
    CompressorViewContainer compressor { &display, "", r("Level"), r("Pan") };
    PhaserViewContainer phaser { r("Level"), r("Frequency"), "" };
    WaveshaperViewContainer waveshaper { r("Level"), "" };
    ZorvaneViewContainer grains { &display, "" };
    std::vector<UIContainer*> all { &tessivo, &sample, &wavetable, &shaper, &plimset, &compressor, &phaser, &waveshaper, &grains };
    // The containers are stacked 50 px apart at 100 px high, so they overlap. The image is made
    // tall enough for the last one.
    int y = 0;
    for (auto* c : all)
    {
        host.place(*c, { 0, y, 200, 100 });
        y += 50;
        c->attach(processor.state);
    }
    // The owner of the display values points the views at them.
    std::array<float, 6> published {};
    // The views point at overlapping slices of one shared array, and the compressor takes the
    // first five values.
    plimset.positionSource = published.data();
    plimset.frequencySource = published.data() + 2;
    for (std::size_t i = 0; i < 5; ++i)
        compressor.view->displaySources[i] = published.data() + i;
    wavetable.window->positionSource = published.data();
    wavetable.window->secondSource = published.data() + 1;
    shaper.window->positionSource = published.data();
    shaper.window->horizontalSource = published.data() + 1;

    std::atomic<bool> done { false };
    std::thread hostThread { [&] {
        for (int i = 0; i < 300; ++i)
        {
            // Normalised values cycle through 0/17 to 16/17 on seven parameters for 300 rounds.
            // The final plain values are set last, and only then does `done` turn true.
            const float t = static_cast<float>(i % 17) / 17.0f;
            for (const char* id : { "Level", "Start", "Gain", "PlayMode", "Loop", "Reverse", "Pan" })
                processor.state.getParameter(id)->setValueNotifyingHost(t);
        }
        setPlainValue(processor.state, "Level", 0.25f);
        setPlainValue(processor.state, "Start", 40.0f);
        setPlainValue(processor.state, "Gain", -20.0f);
        done.store(true);
    } };
    std::thread displayThread { [&] {
        // Runs for at least 300 rounds and until the host thread is done, writing (i + k) % 50
        // into each published value.
        for (int i = 0; !done.load() || i < 300; ++i)
            for (std::size_t k = 0; k < published.size(); ++k)
                storeShared(published.data() + k, static_cast<float>((i + static_cast<int>(k)) % 50));
    } };
    juce::Image image { juce::Image::ARGB, 200, y + 50, true };
    // The message thread keeps refreshing and painting the containers while both other threads
    // write.
    while (!done.load())
    {
        for (auto* c : all)
            if (c->hasDisplayValue || c == &tessivo)
                c->refresh();
        juce::Graphics g { image };
        host.paintEntireComponent(g, true);
    }
    hostThread.join();
    displayThread.join();
    // The listeners only record changes, so this refresh, made after both threads have joined,
    // applies the last values.
    for (auto* c : all)
        if (c->hasDisplayValue || c == &tessivo)
            c->refresh();
    EXPECT_EQ(tessivo.slider1->look.labelOverride, "2.5 u");
    // A Start of 40 on the 0–100 range places the cursor at 0.4.
    EXPECT_FLOAT_EQ(sample.sampleView->window->controlView->cursors[0]->position, 0.4f);
    // -20 dB is a linear gain of 0.1.
    EXPECT_NEAR(sample.sampleView->window->waveforms[0]->gain, 0.1f, 1e-6f);
    // The display thread has stopped, so the view must hold the last value published at index 0.
    EXPECT_FLOAT_EQ(plimset.positions[0], published[0]);
}

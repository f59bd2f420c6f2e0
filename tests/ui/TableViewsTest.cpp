/*
 * Tests the table views in four parts: the geometry and path helpers that place and draw one row
 * of a table of 400-point waves, the layout shared by TableViewContainer, and the two containers
 * built by ContainerBuilder, the wavetable view and the table waveshaper view. Each fixture builds
 * a RangesProcessor, places and attaches the container, then points its window at a TableFixture's
 * data, row count and flags. Each refresh reads those flags and display values. The tests check
 * which cached paths a refresh empties for rebuilding, and that the changed flag is cleared. The
 * picture tests render at two heights, save the images and count coloured pixels.
 */
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/TableViewContainers.h"
#include "ui/views/TableCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;

namespace
{
// An owner's table: rows of 400 values, row r a sine of r + 1 periods scaled by 1 / (r + 1).
struct TableFixture
{
    // count and countAsDouble hold the same row number, because the wavetable window reads an int
    // and the waveshaper window reads a double. data holds rows × 400 floats.
    explicit TableFixture(int rows) : count(rows), countAsDouble(rows), data(static_cast<std::size_t>(rows) * 400)
    {
        // Worked: row 0 at i = 100 is sin(2π·100/400) = 1; row 1 at i = 100 is sin(2π·200/400)/2 ≈
        // 0.
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < 400; ++i)
                data[static_cast<std::size_t>(r * 400 + i)] =
                    std::sin(2.0f * juce::MathConstants<float>::pi * static_cast<float>((r + 1) * i) / 400.0f) / static_cast<float>(r + 1);
    }

    int count;
    double countAsDouble;
    // changed starts true, so the first refresh after own() treats the table as new.
    bool changed = true;
    bool redraw = false;
    std::vector<float> data;
};

// Takes (x1, y1) from each iterator step, so a path of n line points gives n vertices.
std::vector<juce::Point<float>> vertices(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it { path }; it.next();)
        points.emplace_back(it.x1, it.y1);
    return points;
}

// Builds a plain-unit parameter spec for RangesProcessor.
RangesProcessor::Spec spec(const char* id, float minimum, float maximum, float initial)
{
    return { id, minimum, maximum, initial, kUnitPlain };
}
} // namespace

// Where a table is read and drawn: position 0.5 over three rows is row 1 exactly, 0.25 half
// rows 0 and 1; one row sits at depth 0.5; in 2D the curve is centred at amplitude 0.45.
TEST(TableCurve, GeometryAtPositions)
{
    // lower and upper are the rows read, and fraction is the blend between them. baseline and
    // amplitude place the curve vertically, as fractions of the height.
    struct Case
    {
        float position;
        std::size_t rows, shown;
        bool threeD;
        std::size_t lower, upper;
        float fraction, baseline, amplitude;
    };
    // The expected values follow (shown·(1 − p) + 1)/(shown + 2) for the 3D baseline: p 0.25 over
    // 3 rows gives (2.25 + 1)/5 = 0.65, and one row sits at depth 0.5, giving 1.5/3. The 3D
    // amplitude is 0.38/shown. The row is p·(rows − 1), so 0.25 gives 0.5, that is rows 0 and 1
    // half each. -2 and NaN read as 0, and 1.5 in 2D stops at row 2.
    for (const auto c : { Case { 0.5f, 3, 3, true, 1, 1, 0.0f, (3.0f * 0.5f + 1.0f) / 5.0f, 0.38f / 3.0f },
                          Case { 0.25f, 3, 3, true, 0, 1, 0.5f, (3.0f * 0.75f + 1.0f) / 5.0f, 0.38f / 3.0f },
                          Case { 0.7f, 1, 1, true, 0, 0, 0.0f, (0.5f + 1.0f) / 3.0f, 0.38f },
                          Case { 0.0f, 10, 6, true, 0, 0, 0.0f, 7.0f / 8.0f, 0.38f / 6.0f },
                          Case { 1.0f, 10, 6, true, 9, 9, 0.0f, 1.0f / 8.0f, 0.38f / 6.0f },
                          Case { 0.5f, 3, 3, false, 1, 1, 0.0f, 0.5f, 0.45f },
                          Case { 1.5f, 3, 3, false, 2, 2, 0.0f, 0.5f, 0.45f },
                          Case { -2.0f, 3, 3, true, 0, 0, 0.0f, 4.0f / 5.0f, 0.38f / 3.0f },
                          Case { std::nanf(""), 3, 3, true, 0, 0, 0.0f, 4.0f / 5.0f, 0.38f / 3.0f } })
    {
        const auto g = TableCurveGeometry::at(c.position, c.rows, c.shown, c.threeD);
        EXPECT_EQ(g.lowerRow, c.lower) << c.position;
        EXPECT_EQ(g.upperRow, c.upper) << c.position;
        EXPECT_NEAR(g.fraction, c.fraction, 1e-6f) << c.position;
        EXPECT_NEAR(g.baseline, c.baseline, 1e-6f) << c.position;
        EXPECT_NEAR(g.amplitude, c.amplitude, 1e-6f) << c.position;
    }

    // 400 points, the last at 399 / 400 of the width.
    TableFixture table { 3 };
    juce::Path curve;
    // 400 points per row, 3 rows, all shown, position 0.25, drawn in 2D into a 400 × 100 area.
    addTableCurve(curve, table.data.data(), 400, 3, 3, 0.25f, false, 400.0f, 100.0f);
    const auto points = vertices(curve);
    ASSERT_EQ(points.size(), 400u);
    // x is i/400 of the width, so the last point lands at 399, not 400.
    EXPECT_FLOAT_EQ(points.back().x, 399.0f);
    // Rows 0 and 1 mix half each; data[100] is 1 and data[500] ≈ 0, so mixed is 0.5 and y ≈ (0.5 −
    // 0.225)·100 = 27.5, with y growing downward.
    const float mixed = 0.5f * table.data[100] + 0.5f * table.data[500];
    EXPECT_NEAR(points[100].y, (0.5f - 0.45f * mixed) * 100.0f, 1e-3f);
}

// The worked layout: cw 500, ch 300, L 1, T 2 with the wavetable's strips (0.11 and 0.09 of
// the content width), and the same placed by a container whose margins are one pixel.
TEST(TableViewLayout, StripsAreFractionsOfTheContentWidth)
{
    // The strips are fractions of the width: 0.11·500 = 55 for the side slider and 0.09·500 = 45
    // for the bottom slider, leaving a 445 × 255 window at (1, 2).
    const auto parts = TableViewContainer::layout(500.0f, 300.0f, 1.0f, 2.0f, 0.11f, 0.09f);
    EXPECT_EQ(parts.window, juce::Rectangle<int>(1, 2, 445, 255));
    EXPECT_EQ(parts.firstSlider, juce::Rectangle<int>(446, 2, 55, 255));
    EXPECT_EQ(parts.secondSlider, juce::Rectangle<int>(1, 258, 445, 45));
    EXPECT_EQ(parts.toggle, juce::Rectangle<int>(446, 258, 54, 45));

    RangesProcessor processor { { spec("Position", 0.0f, 100.0f, 0.0f), spec("Warp", -100.0f, 100.0f, 0.0f) } };
    WavetableViewContainer wavetable { processor.record("Position"), processor.record("Warp"), "WAVES" };
    MetricsHost host { designMetrics(100.0f) };  // small enough for one-pixel margins
    host.place(wavetable, { 0, 0, 502, 304 });
    // These margins are the L 1 and T 2 passed to layout above, so the placed bounds must match
    // parts exactly.
    EXPECT_EQ(wavetable.leftMargin(), 1.0f);
    EXPECT_EQ(wavetable.topMargin(), 2.0f);
    EXPECT_EQ(wavetable.window->getBounds(), parts.window);
    EXPECT_EQ(wavetable.firstSlider->getBounds(), parts.firstSlider);
    EXPECT_EQ(wavetable.secondSlider->getBounds(), parts.secondSlider);
    EXPECT_EQ(wavetable.modeButton->getBounds(), parts.toggle);
    EXPECT_EQ(wavetable.secondSlider->slider->getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_FALSE(wavetable.showTitle || wavetable.firstSlider->showTitle || wavetable.secondSlider->showTitle);
    EXPECT_TRUE(wavetable.firstSlider->marginFlags.left && !wavetable.firstSlider->marginFlags.right);

    TableWaveshaperViewContainer shaper { processor.record("Position"), processor.record("Warp"), nullptr, "SHAPER" };
    host.place(shaper, { 0, 0, 502, 304 });
    // With 0.06 and 0.05: 0.06·500 = 30 leaves a window width of 470, and 0.05·500 = 25 leaves a
    // height of 275.
    const auto shaperParts = TableViewContainer::layout(500.0f, 300.0f, 1.0f, 2.0f, 0.06f, 0.05f);
    EXPECT_EQ(shaper.window->getBounds(), shaperParts.window);
    EXPECT_EQ(shaper.window->getBounds(), juce::Rectangle<int>(1, 2, 470, 275));
    EXPECT_EQ(shaper.shapeSwitch->getBounds(), juce::Rectangle<int>(12, 15, 40, 36));
    // The last child is the frontmost in JUCE, so the shape switch draws over the window.
    EXPECT_EQ(shaper.getIndexOfChildComponent(shaper.shapeSwitch.get()), shaper.getNumChildComponents() - 1);
}

class Wavetable : public ::testing::Test
{
protected:
    RangesProcessor processor { { spec("Position", 0.0f, 100.0f, 0.0f), spec("Warp", -100.0f, 100.0f, 0.0f) } };
    ContainerBuilder builder;
    // dynamic_cast returns null if the builder gives any other type; SetUp asserts on that before
    // anything uses it.
    std::unique_ptr<WavetableViewContainer> wavetable { dynamic_cast<WavetableViewContainer*>(
        builder.build(processor.record("Position"), "WAVES", 26, { processor.record("Warp") }, {}, {})) };
    MetricsHost host;
    RecordingDelegate delegate;

    // attach comes after place, and the delegate is set last, so right clicks in the tests reach
    // the RecordingDelegate.
    void SetUp() override
    {
        ASSERT_NE(wavetable, nullptr);
        host.place(*wavetable, { 0, 0, 300, 200 });
        wavetable->attach(processor.state);
        wavetable->delegate = &delegate;
    }

    // Points the window at the fixture's table, count and changed flag; without displays,
    // positionSource stays null.
    void own(TableFixture& table, const float* displays = nullptr)
    {
        auto& w = *wavetable->window;
        w.table = table.data.data();
        w.waveCountSource = &table.count;
        w.tableChangedFlag = &table.changed;
        if (displays != nullptr)
        {
            w.positionSource = displays;
            w.secondSource = displays + 1;
        }
    }
};

// Without a table the first tick and the toggle work: the window draws its frame only, the
// toggle switches the mode back and forth.
TEST_F(Wavetable, NoTableTicksAndToggles)
{
    auto& w = *wavetable->window;
    EXPECT_TRUE(w.threeD);
    EXPECT_TRUE(wavetable->modeButton->getToggleState());
    EXPECT_TRUE(wavetable->hasDisplayValue);
    EXPECT_EQ(w.positionParameter, processor.state.getParameter("Position"));
    EXPECT_EQ(w.positionSource, nullptr);  // no kernel publishes values here
    wavetable->refresh();
    const auto image = render(*wavetable->window);
    // With no table, nothing is drawn inside a 3-pixel inset; only the frame is drawn.
    EXPECT_EQ(countPixels(image, image.getBounds().reduced(3), [](juce::Colour c) { return c.getAlpha() > 0; }), 0);
    wavetable->modeButton->triggerClick();
    pumpMessages();
    EXPECT_FALSE(w.threeD);
    wavetable->modeButton->triggerClick();
    pumpMessages();
    EXPECT_TRUE(w.threeD);
    wavetable->refresh();

    // With an owner's mirror flag the toggle writes it too.
    bool mirror = true;
    // modeFlag points at a bool outside the container; the next toggle must write it as well as
    // the window's mode.
    wavetable->modeFlag = &mirror;
    wavetable->modeButton->triggerClick();
    pumpMessages();
    EXPECT_FALSE(mirror);
    EXPECT_FALSE(w.threeD);
}

// The owner's row count: 0 or less shows one wave, 20 shows 6 (every fifth of the table);
// unchanged display values cause no rebuild; a changed position rebuilds only the front wave,
// a changed second value both.
TEST_F(Wavetable, TableChangesAndDisplayValues)
{
    auto& w = *wavetable->window;
    TableFixture table { 3 };
    float displays[2] { 0.0f, 0.0f };
    own(table, displays);
    struct Case
    {
        int count;
        std::size_t waves, shown;
    };
    // A count of 0 or less shows one wave; 20 waves show 6, and 3 show all 3.
    for (const auto c : { Case { 0, 1, 1 }, Case { -4, 1, 1 }, Case { 20, 20, 6 }, Case { 3, 3, 3 } })
    {
        table.count = c.count;
        table.changed = true;
        wavetable->refresh();
        // Refresh clears the flag it consumed, so the next tick does not rebuild again.
        EXPECT_FALSE(table.changed);
        EXPECT_EQ(w.waveCount, c.waves) << c.count;
        EXPECT_EQ(w.wavesShown, c.shown) << c.count;
    }
    table.count = 1;
    table.changed = true;
    wavetable->refresh();
    (void) render(w);
    EXPECT_EQ(vertices(w.stackPath).size(), 400u);  // one wave at depth 0.5
    table.count = 3;
    table.changed = true;
    wavetable->refresh();
    (void) render(w);
    ASSERT_FALSE(w.stackPath.isEmpty());
    // A refresh with unchanged display values keeps the front wave.
    wavetable->refresh();
    EXPECT_FALSE(w.wavePath.isEmpty());
    // A new position empties only the front wave and keeps the stack; a new second value, further
    // down, empties both.
    displays[0] = 0.5f;
    wavetable->refresh();
    EXPECT_TRUE(w.wavePath.isEmpty());
    EXPECT_FALSE(w.stackPath.isEmpty());
    EXPECT_FLOAT_EQ(w.position, 0.5f);
    (void) render(w);
    displays[1] = 3.0f;
    wavetable->refresh();
    EXPECT_TRUE(w.wavePath.isEmpty() && w.stackPath.isEmpty());
}

// The window only draws: no press, drag or release on it changes either parameter, wherever
// it lands; a right click offers both parameters to the control editor.
TEST_F(Wavetable, ClicksOnTheWindowChangeNothingAndRightClicksOfferBoth)
{
    auto& w = *wavetable->window;
    const float W = static_cast<float>(w.getWidth()), H = static_cast<float>(w.getHeight());
    struct Gesture
    {
        juce::Point<float> press, dragTo;
    };
    for (const auto g : { Gesture { { 0.25f * W, 0.75f * H }, { 0.25f * W, 0.75f * H } }, Gesture { { 0.5f * W, 0.5f * H }, { W, 0.0f } },
                          Gesture { { 0.0f, H }, { 0.0f, 0.0f } }, Gesture { { W, 0.0f }, { 0.1f * W, 0.9f * H } } })
    {
        // Both values are reset before each gesture, so any change must come from that gesture
        // alone.
        setPlainValue(processor.state, "Position", 60.0f);
        setPlainValue(processor.state, "Warp", 10.0f);
        w.mouseDown(mouseEvent(w, g.press, leftButton()));
        w.mouseDrag(mouseEvent(w, g.dragTo, leftButton()));
        w.mouseUp(mouseEvent(w, g.dragTo, leftButton()));
        press(w, leftButton());
        EXPECT_NEAR(plainValue(processor.state, "Position"), 60.0f, 1e-3f) << g.press.toString() << " " << g.dragTo.toString();
        EXPECT_NEAR(plainValue(processor.state, "Warp"), 10.0f, 1e-3f) << g.press.toString() << " " << g.dragTo.toString();
    }
    // No left-button gesture may reach the delegate.
    EXPECT_TRUE(delegate.requests.empty());

    // A right press sends one request listing both parameters, titled in capitals.
    press(w, rightButton());
    ASSERT_EQ(delegate.requests.size(), 1u);
    ASSERT_EQ(delegate.requests[0].size(), 2u);
    EXPECT_EQ(delegate.requests[0][0].title, "POSITION");
    EXPECT_EQ(delegate.requests[0][1].title, "WARP");
    EXPECT_NEAR(plainValue(processor.state, "Position"), 60.0f, 1e-3f);
}

TEST_F(Wavetable, Pictures)
{
    TableFixture table { 8 };
    float displays[2] { 0.4f, 0.0f };
    own(table, displays);
    for (const bool threeD : { true, false })
        for (const float height : { 350.0f, 750.0f })
        {
            MetricsHost sized { designMetrics(height) };
            // Sizes scale the 360 × 240 design with height/500: 252 × 168 at 350 and 540 × 360 at
            // 750.
            const float s = height / 500.0f;
            sized.place(*wavetable, { 0, 0, static_cast<int>(360.0f * s), static_cast<int>(240.0f * s) });
            wavetable->window->setThreeD(threeD);
            wavetable->modeButton->setToggleState(threeD, juce::dontSendNotification);
            wavetable->setColour(juce::Colour(Palette::green));
            wavetable->refresh();
            const auto image = onBackground(render(*wavetable));
            savePicture(image, juce::String("wavetable-") + (threeD ? "3d-" : "2d-") + juce::String(static_cast<int>(height)));
            const auto body = wavetable->window->getBounds().reduced(3);
            const int greens = countPixels(image, body, [](juce::Colour c) { return near(c, juce::Colour(Palette::green), 30); });
            // Green pixels are expected only in 3D; white pixels are expected in both modes.
            EXPECT_EQ(greens > 50, threeD) << height;
            EXPECT_GT(countPixels(image, body, [](juce::Colour c) { return near(c, juce::Colours::white, 30); }), 50);
        }
}

// -------------------------------------------------------------------------------------------

class TableWaveshaper : public ::testing::Test
{
protected:
    // Symmetric is a switch-unit parameter running from 0 to 1.
    RangesProcessor processor { { spec("Position", 0.0f, 100.0f, 0.0f), spec("Bend", -100.0f, 100.0f, 0.0f),
                                  { "Symmetric", 0.0f, 1.0f, 0.0f, kUnitSwitch } } };
    ContainerBuilder builder;
    std::unique_ptr<TableWaveshaperViewContainer> shaper { dynamic_cast<TableWaveshaperViewContainer*>(builder.build(
        processor.record("Position"), "SHAPER", 27, { processor.record("Bend"), processor.record("Symmetric") }, {}, {})) };
    MetricsHost host;

    void SetUp() override
    {
        ASSERT_NE(shaper, nullptr);
        host.place(*shaper, { 0, 0, 300, 200 });
        shaper->attach(processor.state);
    }

    // The waveshaper window reads its count as a double and also takes a redraw flag, which
    // refresh clears.
    void own(TableFixture& table, const float* displays)
    {
        auto& w = *shaper->window;
        w.tableData = table.data.data();
        w.tableCountSource = &table.countAsDouble;
        w.tablesChanged = &table.changed;
        w.redrawRequest = &table.redraw;
        w.positionSource = displays;
        w.horizontalSource = displays + 1;
    }
};

// Without tables: the first tick and the toggle work, 2D draws its quarter grid; the switch
// carries the third parameter with "Asym" / "Sym".
TEST_F(TableWaveshaper, NoTablesTickAndToggle)
{
    auto& w = *shaper->window;
    // The waveshaper starts in 2D, unlike the wavetable, which starts in 3D.
    EXPECT_FALSE(w.threeD);
    EXPECT_FALSE(shaper->modeButton->getToggleState());
    shaper->refresh();
    const auto flat = onBackground(render(w));
    // Even without tables, 2D draws grid pixels brighter than 0.3; 3D with no tables draws nothing
    // inside the inset.
    EXPECT_GT(countPixels(flat, flat.getBounds().reduced(3), [](juce::Colour c) { return c.getBrightness() > 0.3f; }), 20);
    shaper->modeButton->triggerClick();
    pumpMessages();
    EXPECT_TRUE(w.threeD);
    shaper->refresh();
    const auto stacked = render(w);
    EXPECT_EQ(countPixels(stacked, stacked.getBounds().reduced(3), [](juce::Colour c) { return c.getAlpha() > 0; }), 0);

    EXPECT_EQ(shaper->shapeSwitch->look.onText, "Asym");
    EXPECT_EQ(shaper->shapeSwitch->look.offText, "Sym");
    EXPECT_FALSE(shaper->shapeSwitch->showTitle);
    // The third parameter reaches the switch button after a refresh.
    setPlainValue(processor.state, "Symmetric", 1.0f);
    shaper->refresh();
    EXPECT_TRUE(shaper->shapeSwitch->button->getToggleState());
}

// The owner's tables and flags: counts below one are one table, at most five are stacked
// over the height; a redraw request rebuilds both curves; unchanged values rebuild nothing.
TEST_F(TableWaveshaper, TablesFlagsAndDisplayValues)
{
    auto& w = *shaper->window;
    TableFixture table { 7 };
    float displays[2] { 0.0f, 0.0f };
    own(table, displays);
    struct Case
    {
        double count;
        std::int64_t tables, shown;
    };
    // 0, -3 and NaN all count as one table; 7 tables show 5, and 2 show 2.
    for (const auto c : { Case { 0.0, 1, 1 }, Case { -3.0, 1, 1 }, Case { std::nan(""), 1, 1 }, Case { 7.0, 7, 5 }, Case { 2.0, 2, 2 } })
    {
        table.countAsDouble = c.count;
        table.changed = true;
        shaper->refresh();
        EXPECT_FALSE(table.changed);
        EXPECT_EQ(w.tableCount, c.tables) << c.count;
        EXPECT_EQ(w.tablesShown, c.shown) << c.count;
    }
    table.countAsDouble = 7.0;
    table.changed = true;
    shaper->modeButton->triggerClick();  // 3D: every table stacked
    pumpMessages();
    shaper->refresh();
    (void) render(w);
    // All seven tables are stacked in 3D: 7 × 400 vertices.
    EXPECT_EQ(vertices(w.stackCurves).size(), 7u * 400u);
    shaper->refresh();
    EXPECT_FALSE(w.currentCurve.isEmpty());
    displays[0] = 0.5f;
    shaper->refresh();
    EXPECT_TRUE(w.currentCurve.isEmpty());
    EXPECT_FALSE(w.stackCurves.isEmpty());
    (void) render(w);
    // A redraw request empties both curves, and refresh clears the flag.
    table.redraw = true;
    shaper->refresh();
    EXPECT_FALSE(table.redraw);
    EXPECT_TRUE(w.stackCurves.isEmpty() && w.currentCurve.isEmpty());

    // Presses: vertical from the height, horizontal from the width.
    w.mouseDown(mouseEvent(w, { 0.75f * static_cast<float>(w.getWidth()), 0.1f * static_cast<float>(w.getHeight()) }, leftButton()));
    EXPECT_NEAR(plainValue(processor.state, "Position"), 90.0f, 1e-3f);
    EXPECT_NEAR(plainValue(processor.state, "Bend"), 50.0f, 1e-3f);
}

TEST_F(TableWaveshaper, Pictures)
{
    TableFixture table { 4 };
    float displays[2] { 0.6f, 0.0f };
    own(table, displays);
    for (const bool threeD : { false, true })
        for (const float height : { 350.0f, 750.0f })
        {
            MetricsHost sized { designMetrics(height) };
            const float s = height / 500.0f;
            sized.place(*shaper, { 0, 0, static_cast<int>(360.0f * s), static_cast<int>(240.0f * s) });
            shaper->window->setThreeD(threeD);
            shaper->modeButton->setToggleState(threeD, juce::dontSendNotification);
            shaper->setColour(juce::Colour(Palette::red));
            shaper->refresh();
            const auto image = onBackground(render(*shaper));
            savePicture(image, juce::String("table-waveshaper-") + (threeD ? "3d-" : "2d-") + juce::String(static_cast<int>(height)));
            const auto body = shaper->window->getBounds().reduced(3);
            // Only white pixels are checked here, in both modes.
            EXPECT_GT(countPixels(image, body, [](juce::Colour c) { return near(c, juce::Colours::white, 30); }), 50);
        }
}

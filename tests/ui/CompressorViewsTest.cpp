/*
 * Tests the multiband compressor's three-band container and a single band's transfer-curve
 * container against a product processor. The Multiband fixture places a 421 by 269 container,
 * hides its title, attaches it to the value tree and refreshes once, so every test starts from
 * bound bands. Mouse events go straight to the low band's view, and their effects are read back
 * through the value tree, the undo manager or a recording delegate. Levels are written into the
 * kernel's uiValues row for the multiband view and reach the views on the next refresh, which also
 * clears pending repaint marks. The TransferCurve fixture aims its view's level at that same row.
 */
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/CompressorContainers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// The multiband control's twelve extras: per band below, above threshold, below, above ratio.
const std::vector<int> multibandExtras { 16, 14, 17, 15, 28, 26, 29, 27, 40, 38, 41, 39 };

// Resolves each index through productParameter in order, so the container gets the parameters in
// the order of the index list.
std::vector<Parameter*> parametersOf(MultibandCompressorProcessor& p, const std::vector<int>& indices)
{
    std::vector<Parameter*> list;
    for (const int i : indices)
        list.push_back(productParameter(p, i));
    return list;
}

ParameterUI* slotUI(MultibandCompressorProcessor& p, int index)
{
    // The dynamic_cast yields nullptr when the slot is not a ParameterUI, and at() throws for an
    // index past the end of the slots.
    return dynamic_cast<ParameterUI*>(p.kernel->parameterList->slots.at(static_cast<std::size_t>(index)));
}

// y of a dB value in a band view of height h.
float yOf(float db, float h) { return (1.0f - (60.0f + db) / 60.0f) * h; }
} // namespace

class Multiband : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;
    // Twelve extras give each band four parameters, taken four at a time in the order of
    // multibandExtras.
    MultibandCompressorContainer multiband { slotUI(*processor, Index::multibandCompressorView),
                                             parametersOf(*processor, multibandExtras), "MULTIBAND" };
    RecordingDelegate delegate;

    void SetUp() override
    {
        host.place(multiband, { 0, 0, 421, 269 });
        multiband.hideTitle();  // as the product editor shows it: the bands keep theirs
        multiband.delegate = &delegate;
        multiband.attach(processor->valueTreeState);
        // This first refresh copies levels and clears any repaint marks raised by attach, so tests
        // can check the flags from a known state.
        multiband.refresh();
    }

    // Every interaction test works on bands[0], the low band.
    MultibandCompressorBandContainer& low() { return *multiband.bands[0]; }
    MultibandCompressorBandView& lowView() { return *low().view; }
    float value(const char* id) { return plainValue(processor->valueTreeState, id); }

    // A press at dB value `from` and a drag to `to` on the low band's view.
    void drag(float from, float to)
    {
        auto& v = lowView();
        const float h = static_cast<float>(v.getHeight());
        // Presses are placed by dB value; in a view 200 high, -18 dB maps to y = (1 - 42 / 60) *
        // 200 = 60.
        v.mouseDown(mouseEvent(v, { 20.0f, yOf(from, h) }, leftButton()));
        // The halfway step gives the view a drag event before the state is copied, so the drag is
        // seen in two stages.
        v.mouseDrag(mouseEvent(v, { 20.0f, yOf((from + to) * 0.5f, h) }, leftButton()));
        processor->copyState();  // the state's own timer hands values to the tree while dragging
        v.mouseDrag(mouseEvent(v, { 20.0f, yOf(to, h) }, leftButton()));
        // The undo test depends on press, drags and release together forming a single undo step.
        v.mouseUp(mouseEvent(v, { 20.0f, yOf(to, h) }, leftButton()));
    }

    // Writes plain dB values into the tree, the above threshold first; the kernel copy only
    // follows after copyState.
    void setThresholds(float above, float below)
    {
        setPlainValue(processor->valueTreeState, "LowBandAboveThreshold", above);
        setPlainValue(processor->valueTreeState, "LowBandBelowThreshold", below);
    }
};

TEST_F(Multiband, BandsTakeTheirFourParametersLevelsAndColumns)
{
    // Twelve extras make four per band, so the container reports fourParameters as 1.
    EXPECT_EQ(multiband.fourParameters, 1);
    ASSERT_EQ(multiband.bands.size(), 3u);
    const char* names[] = { "LOW", "MID", "HIGH" };
    float* row = processor->kernel->uiValues[Index::multibandCompressorView];
    for (std::size_t b = 0; b < 3; ++b)
    {
        auto& band = *multiband.bands[b];
        EXPECT_EQ(band.name, names[b]);
        EXPECT_EQ(band.fourParameters, 1);
        // Band b reads two consecutive floats starting at row + 2 b, so the high band uses row[4]
        // and row[5].
        EXPECT_EQ(band.levels, row + 2 * b);
        // The 421 wide container splits into 140 wide columns at x = 0, 140 and 280, each 269
        // high.
        EXPECT_EQ(band.getBounds(), juce::Rectangle<int>(static_cast<int>(b) * 140, 0, 140, 269));
        EXPECT_EQ(band.delegate, &delegate);
        // Band b takes multibandExtras[4 b] to [4 b + 3]; the mid band, for example, gets 28, 26,
        // 29 and 27.
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(band.parameters[k], productParameter(*processor, multibandExtras[b * 4 + k]));
    }
    EXPECT_EQ(lowView().belowThreshold, processor->valueTreeState.getParameter("LowBandBelowThreshold"));
    EXPECT_EQ(lowView().aboveRatio, processor->valueTreeState.getParameter("LowBandAboveRatio"));

    // Six parameters make two per band.
    MultibandCompressorContainer two { slotUI(*processor, Index::multibandCompressorView),
                                       parametersOf(*processor, { 16, 14, 28, 26, 40, 38 }), "MULTIBAND" };
    // Six extras make two per band: fourParameters is 0, and slots 2 and 3 of each band stay null.
    EXPECT_EQ(two.fourParameters, 0);
    EXPECT_EQ(two.bands[2]->parameters[1], productParameter(*processor, 38));
    EXPECT_EQ(two.bands[2]->parameters[2], nullptr);
}

// Drags on the low band from above -12 / below -24 dB: the press between the lines moves
// both by the drag; the ranges (above -54..0, below -60..-6, the view's -60..0) clamp them;
// a press within 3 dB of both lines takes the above one only.
TEST_F(Multiband, ThresholdDragsMoveClampAndUndoAsOneStep)
{
    EXPECT_NEAR(value("LowBandAboveThreshold"), -24.0f, 1e-3f);  // INIT
    EXPECT_NEAR(value("LowBandBelowThreshold"), -40.0f, 1e-3f);
    struct Case
    {
        float above, below, from, to, aboveAfter, belowAfter;
    };
    // In the first case the press at -18 lies between the lines, so the -10 dB drag takes above
    // from -12 to -22 and below from -24 to -34. The same press dragged to -78 pins both at their
    // floors, -54 and -60.
    for (const auto c : { Case { -12.0f, -24.0f, -18.0f, -28.0f, -22.0f, -34.0f },
                          Case { -12.0f, -24.0f, -18.0f, -78.0f, -54.0f, -60.0f },
                          Case { -12.0f, -24.0f, -18.0f, 2.0f, 0.0f, -6.0f },
                          Case { -12.0f, -24.0f, -6.0f, -2.0f, -8.0f, -24.0f },
                          Case { -12.0f, -24.0f, -30.0f, -40.0f, -12.0f, -34.0f },
                          Case { -20.0f, -24.0f, -22.0f, -12.0f, -10.0f, -24.0f } })
    {
        setThresholds(c.above, c.below);
        processor->copyState();
        // Each case starts from its own thresholds, the kernel copy updated and no history, so the
        // single undo below can only revert this drag.
        processor->undoManager.clearUndoHistory();
        drag(c.from, c.to);
        processor->copyState();
        EXPECT_NEAR(value("LowBandAboveThreshold"), c.aboveAfter, 0.15f) << c.from << " -> " << c.to;
        EXPECT_NEAR(value("LowBandBelowThreshold"), c.belowAfter, 0.15f) << c.from << " -> " << c.to;
        processor->undoManager.undo();
        // Nothing is left to undo, and both values return to their starting points, so the drag
        // was recorded as one step.
        EXPECT_FALSE(processor->undoManager.canUndo());
        EXPECT_NEAR(value("LowBandAboveThreshold"), c.above, 1e-3f);
        EXPECT_NEAR(value("LowBandBelowThreshold"), c.below, 1e-3f);
    }
}

TEST_F(Multiband, HoverAndZonesFollowThePointer)
{
    setThresholds(-12.0f, -24.0f);
    auto& v = lowView();
    const float h = static_cast<float>(v.getHeight());
    using Zone = MultibandCompressorBandView::Zone;
    struct Case
    {
        float db;
        Zone zone;
        bool above, below;
    };
    // With lines at -12 and -24: -5 is above both, -18 is between, -40 is below, and -14, 2 dB
    // under the upper line, still reports the above zone.
    for (const auto c : { Case { -5.0f, Zone::above, true, false }, Case { -18.0f, Zone::between, true, true },
                          Case { -40.0f, Zone::below, false, true }, Case { -14.0f, Zone::above, true, false } })
    {
        EXPECT_EQ(v.zoneAt(yOf(c.db, h)), c.zone) << c.db;
        // A move with no button only sets the hover flags; between the lines both flags are lit.
        v.mouseMove(mouseEvent(v, { 10.0f, yOf(c.db, h) }, {}));
        EXPECT_EQ(v.hoverAbove, c.above) << c.db;
        EXPECT_EQ(v.hoverBelow, c.below) << c.db;
    }
    // Leaving the view clears both hover flags.
    v.mouseExit(mouseEvent(v, { -1.0f, 0.0f }, {}));
    EXPECT_FALSE(v.hoverAbove || v.hoverBelow);
}

TEST_F(Multiband, RightClickOnABandOffersItsTwoThresholds)
{
    // A right press on the band view becomes one delegate request, listing the below threshold
    // before the above one.
    press(lowView(), rightButton());
    ASSERT_EQ(delegate.requests.size(), 1u);
    ASSERT_EQ(delegate.requests[0].size(), 2u);
    EXPECT_EQ(delegate.requests[0][0].title, "LOW BAND BELOW THRESHOLD");
    EXPECT_EQ(delegate.requests[0][1].title, "LOW BAND ABOVE THRESHOLD");
    // An empty dragList shows that the right press started no threshold drag.
    EXPECT_TRUE(lowView().dragList.empty());
}

// Listener threads only mark; the tick repaints. Unchanged levels are not copied again.
TEST_F(Multiband, ListenerMarksAndLevelsArePolled)
{
    setThresholds(-10.0f, -30.0f);
    // A parameter change only sets repaintPending; the refresh tick consumes it.
    EXPECT_TRUE(low().repaintPending.load());
    multiband.refresh();
    EXPECT_FALSE(low().repaintPending.load());

    float* row = processor->kernel->uiValues[Index::multibandCompressorView];
    // The low band's row[0] becomes levelBefore and row[1] levelAfter on the next refresh.
    row[0] = -6.0f;
    row[1] = -12.0f;
    multiband.refresh();
    EXPECT_FLOAT_EQ(lowView().levelBefore, -6.0f);
    EXPECT_FLOAT_EQ(lowView().levelAfter, -12.0f);
}

// Solo and mute: silent bands dim, thresholds follow the compressor state.
TEST_F(Multiband, SoloMuteAndBandFlags)
{
    // Soloing the mid band silences the other two. The silent bands dim their levels, and the
    // soloed band keeps its zones undimmed.
    multiband.setSoloBand(1, true);
    multiband.updateBandViewFlags();
    EXPECT_EQ(multiband.getSilentBands(), (std::vector<bool> { true, false, true }));
    EXPECT_TRUE(multiband.bands[0]->dimLevels.load());
    EXPECT_FALSE(multiband.bands[1]->dimZones.load());
    EXPECT_TRUE(multiband.bands[1]->soloed.load());

    // With solo off, only the muted high band is silent and dims its zones. Switching off the low
    // band's compressor hides its thresholds and marks it for repaint.
    multiband.setSoloBand(1, false);
    multiband.bands[2]->muted = true;
    multiband.bands[0]->compressorOn = false;
    multiband.updateBandViewFlags();
    EXPECT_EQ(multiband.getSilentBands(), (std::vector<bool> { false, false, true }));
    EXPECT_FALSE(multiband.bands[0]->showThresholds.load());
    EXPECT_TRUE(multiband.bands[2]->dimZones.load());
    EXPECT_TRUE(multiband.bands[0]->repaintPending.load());
}

// The product's look: ratio lines on, zones in the band colours darkened; a picture of the
// three bands with levels, the high band muted and the low band's compressor off.
TEST_F(Multiband, Picture)
{
    const juce::uint32 colours[] = { 0xffff6759, 0xffffa600, 0xffffcc00 };
    for (std::size_t b = 0; b < 3; ++b)
    {
        auto& band = *multiband.bands[b];
        band.setColour(juce::Colour(colours[b]));
        band.showRatioLines = true;
        // Full zone alpha lets the test below expect the exact darkened colour in the mid band's
        // zone.
        band.view->zoneAlpha = 1.0f;
        band.view->dimmedZoneAlpha = 0.4f;
        band.view->aboveZoneColour = band.view->belowZoneColour = juce::Colour(colours[b]).darker(0.4f);
    }
    multiband.bands[2]->muted = true;
    multiband.updateBandViewFlags();
    float* row = processor->kernel->uiValues[Index::multibandCompressorView];
    // Before and after levels per band in row order: low -8 / -14, mid -20 / -26, high -3 / -9.
    const float levels[] = { -8.0f, -14.0f, -20.0f, -26.0f, -3.0f, -9.0f };
    std::copy(std::begin(levels), std::end(levels), row);
    multiband.refresh();
    savePicture(onBackground(render(multiband)), "multiband-bands");

    // The above zone of the mid band is filled in its colour darkened.
    const auto image = onBackground(render(*multiband.bands[1]->view));
    // Pixel (4, 4) lies in the mid band's above zone, drawn at zoneAlpha 1, so it matches the
    // darkened band colour.
    EXPECT_TRUE(near(image.getPixelAt(4, 4), juce::Colour(colours[1]).darker(0.4f)));
}

// ---------------------------------------------------------------------------------------

class TransferCurve : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;
    // The view slot of band 0, with parameters 14 and 16 as the curve's two thresholds.
    DoubleCompressorViewContainer curve { slotUI(*processor, Index::bandBase(0) + Index::viewOffset), "",
                                          productParameter(*processor, 14), productParameter(*processor, 16) };

    void SetUp() override
    {
        host.place(curve, { 0, 0, 200, 200 });
        curve.hideTitle();
        curve.attach(processor->valueTreeState);
        // Element 0 of the multiband row is the level this curve shows, and the later tests write
        // it there.
        curve.view->level = processor->kernel->uiValues[Index::multibandCompressorView];
    }
};

TEST_F(TransferCurve, UnitRatiosAndNoKneeDrawTheDiagonal)
{
    auto& w = *curve.view;
    // Slopes of 1 with no knee make output equal input, so each point obeys y = H - x H / W; with
    // W 160 and H 120, x = 80 gives y = 60.
    w.aboveSlope = 1.0f;
    w.belowSlope = 1.0f;
    w.knee = 0.0f;
    curve.refresh();
    const float W = 160.0f, H = 120.0f;
    const auto path = w.transferCurve(W, H);
    juce::PathFlatteningIterator it { path };
    int points = 0;
    while (it.next())
    {
        EXPECT_NEAR(it.y2, H - it.x2 * H / W, 1e-3f) << it.x2;
        ++points;
    }
    EXPECT_GT(points, 2);
    // The curve spans the whole width W.
    EXPECT_NEAR(path.getBounds().getWidth(), W, 1e-3f);
}

TEST_F(TransferCurve, LevelFillStartsAboveOnePercent)
{
    struct Case
    {
        float db, proportion;
    };
    // The proportion is (db + 60) / 60, clamped to 0..1, and 1 % or less becomes 0: -59.4 gives
    // exactly 0.01 and is dropped, while -59.3 gives 0.011666 and is kept.
    for (const auto c : { Case { -60.0f, 0.0f }, Case { -59.4f, 0.0f }, Case { -59.3f, 0.011666f },
                          Case { -30.0f, 0.5f }, Case { 0.0f, 1.0f }, Case { 6.0f, 1.0f } })
        EXPECT_NEAR(DoubleCompressorWindow::levelFillProportion(c.db), c.proportion, 1e-4f) << c.db;
}

// Snapshots: the first tick copies, a second with nothing changed does not; a ratio change
// (written by the product editor as a slope) marks it again.
TEST_F(TransferCurve, RefreshMarksChangesOnce)
{
    // The first refresh finds the snapshots stale and sets changed; a second with nothing new
    // clears it.
    curve.refresh();
    EXPECT_TRUE(curve.view->changed);
    curve.refresh();
    EXPECT_FALSE(curve.view->changed);
    // A slope written straight to the view is picked up on the next refresh and copied to
    // aboveSlopeShown.
    curve.view->aboveSlope = 0.25f;
    curve.refresh();
    EXPECT_TRUE(curve.view->changed);
    EXPECT_FLOAT_EQ(curve.view->aboveSlopeShown, 0.25f);
    processor->kernel->uiValues[Index::multibandCompressorView][0] = std::nanf("");
    curve.refresh();
    EXPECT_TRUE(curve.view->changed);
    curve.refresh();
    EXPECT_TRUE(curve.view->changed);  // a NaN never equals its snapshot
}

TEST_F(TransferCurve, RightClickOffersAboveThenBelow)
{
    RecordingDelegate delegate;
    curve.delegate = &delegate;
    // Unlike the band view, this curve offers the above threshold before the below one.
    press(*curve.view, rightButton());
    ASSERT_EQ(delegate.requests.size(), 1u);
    ASSERT_EQ(delegate.requests[0].size(), 2u);
    EXPECT_EQ(delegate.requests[0][0].title, "LOW BAND ABOVE THRESHOLD");
    EXPECT_EQ(delegate.requests[0][1].title, "LOW BAND BELOW THRESHOLD");
}

// A drag anywhere moves both thresholds together.
TEST_F(TransferCurve, DragMovesBothThresholds)
{
    auto& w = *curve.view;
    const float h = static_cast<float>(w.getHeight());
    w.mouseDown(mouseEvent(w, { 50.0f, h * 0.5f }, leftButton()));
    // Dragging down by a sixth of the height lowers both thresholds by 10 dB, a sixth of the 60 dB
    // span: from INIT -24 and -40 to -34 and -50.
    w.mouseDrag(mouseEvent(w, { 50.0f, h * 0.5f + h / 6.0f }, leftButton()));
    w.mouseUp(mouseEvent(w, { 50.0f, h * 0.5f + h / 6.0f }, leftButton()));
    EXPECT_NEAR(plainValue(processor->valueTreeState, "LowBandAboveThreshold"), -34.0f, 0.15f);
    EXPECT_NEAR(plainValue(processor->valueTreeState, "LowBandBelowThreshold"), -50.0f, 0.15f);
}

// Pictures: the product's INIT band curve with a level, active and inactive.
TEST_F(TransferCurve, Pictures)
{
    curve.setColour(juce::Colour(0xffff6759));
    curve.view->aboveSlope = 1.0f / 4.0f;
    curve.view->belowSlope = 1.0f / 2.0f;
    // A level of -20 dB fills (-20 + 60) / 60, two thirds of the width, so the quarter-width probe
    // is filled and the three-quarter probe is not.
    processor->kernel->uiValues[Index::multibandCompressorView][0] = -20.0f;
    curve.refresh();
    const auto active = onBackground(render(curve));
    savePicture(active, "transfer-curve");
    curve.setInactive(true);
    curve.refresh();
    savePicture(onBackground(render(curve)), "transfer-curve-inactive");

    // Left of the level and under the curve is filled; right of it is not.
    const auto body = curve.view->getBounds();
    // The expected fill is the dark background mixed 20 % toward the band colour.
    const auto fill = juce::Colour(0xff1d1d1d).interpolatedWith(juce::Colour(0xffff6759), 0.2f);
    EXPECT_TRUE(near(active.getPixelAt(body.getX() + body.getWidth() / 4, body.getBottom() - 4), fill));
    EXPECT_TRUE(near(active.getPixelAt(body.getX() + body.getWidth() * 3 / 4, body.getBottom() - 4), juce::Colour(0xff1d1d1d)));
}

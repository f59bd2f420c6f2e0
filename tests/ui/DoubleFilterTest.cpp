/*
 * Tests the sidechain double filter view: a low pass in the first slot and a high pass in the
 * second. Both are drawn as one response curve on fixed 12 Hz .. 24576 Hz and -24 .. 24 dB axes,
 * with a handle and a read-out for each section. The fixture builds the product processor, places
 * a DoubleFilterContainer on a 300 by 160 area and attaches it. Tests change parameters through
 * the value tree and call refresh before inspecting the view, since only refresh applies them.
 * Curve points read back with columnLevels are compared with a direct biquad evaluation. Two
 * standalone tests use RangesProcessor for clamping and missing parameters.
 */
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/dsp/blocks/BiquadCoefficients.h"
#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/DoubleFilterContainer.h"
#include "ui/framework/containers/OnOffContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// The y of every column of a response path, in column order.
std::vector<float> columnLevels(const juce::Path& path)
{
    std::vector<float> ys;
    juce::Path::Iterator it { path };
    bool first = true;
    while (it.next())
        if (it.elementType == juce::Path::Iterator::lineTo)
        {
            // After the first lineTo, a point is kept only when its rounded x equals the count
            // kept so far. With columns at x = 0, 1, 2, ... this takes one y per column and skips
            // the outline's other points.
            if (first || static_cast<std::size_t>(std::lround(it.x1)) == ys.size())
                ys.push_back(it.y1);
            first = false;
        }
    // With points at x = 0 .. w-1 followed by one at x = w, w + 1 values are kept and dropping the
    // last leaves exactly w.
    if (!ys.empty())
        ys.pop_back();  // the closing corner at (w, h)
    return ys;
}

// |H| of one section in double precision, straight from its difference equation.
double directMagnitude(float frequency, float resonance, std::int32_t type, double hertz)
{
    BiquadCoefficients c;
    computeBiquadCoefficients(c, frequency, resonance, 0.0f, type);
    // z = e^(iπf/22050), so the angle reaches π at f = 22050 Hz.
    const std::complex<double> z = std::polar(1.0, juce::MathConstants<double>::pi * hertz / 22050.0);
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    // H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) with a0 taken as 1. At f = 0, z =
    // 1 and H = (b0+b1+b2)/(1+a1+a2).
    const auto h = (b0 + b1 / z + b2 / (z * z)) / (1.0 + a1 / z + a2 / (z * z));
    return std::abs(h);
}
} // namespace

// Members are built in declaration order: processor must precede filter, whose initialiser calls
// p(), and view binds to the view that filter made.
class SidechainFilter : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;
    Parameter* p(int index) { return productParameter(*processor, index); }
    DoubleFilterContainer filter {
        { p(Index::sidechainLowPassFrequency), p(Index::sidechainLowPassResonance), nullptr, p(Index::sidechainLowPassState) },
        { p(Index::sidechainHighPassFrequency), p(Index::sidechainHighPassResonance), nullptr, p(Index::sidechainHighPassState) },
        "Filter"
    };
    DoubleFilterView& view = *filter.view;

    void SetUp() override
    {
        filter.setColour(juce::Colour(0xff54bd61));
        host.place(filter, { 0, 0, 300, 160 });
        filter.hideTitle();  // as the product editor shows it
        filter.attach(processor->valueTreeState);
        filter.refresh();
    }

    void set(const char* id, float value) { setPlainValue(processor->valueTreeState, id, value); }
    float value(const char* id) { return plainValue(processor->valueTreeState, id); }
};

// INIT: both filters off, a flat curve at 0 dB, no handles, grey read-outs.
TEST_F(SidechainFilter, InitIsFlatWithGreyReadouts)
{
    const auto image = onBackground(render(filter));
    savePicture(image, "sidechain-filter-init");
    // Neither section is on, so neither handle is drawn.
    EXPECT_FALSE(view.on[0] || view.on[1]);
    EXPECT_TRUE(view.handleShapes[0].isEmpty() && view.handleShapes[1].isEmpty());
    const auto ys = columnLevels(view.responseCurve);
    // One level per pixel column, so the count catches missing and extra points alike.
    ASSERT_EQ(ys.size(), static_cast<std::size_t>(view.getWidth()));
    // Half the view's height is 0 dB, the middle of the -24 .. 24 dB axis.
    for (const float y : ys)
        EXPECT_FLOAT_EQ(y, static_cast<float>(view.getHeight()) * 0.5f);
    // INIT stores 11994.7 Hz; the host parameter, in steps of 0.001, reads back 11995.8.
    EXPECT_NEAR(value("SidechainLowPassFrequency"), 11995.8f, 0.1f);
    // The read-out rounds the read-back 11995.8 Hz to 11996 Hz.
    EXPECT_EQ(view.readouts[0]->getText(), "11996 Hz\n-3.0 dB");
    EXPECT_EQ(view.readouts[1]->getText(), "25 Hz\n-3.0 dB");
    for (auto& readout : view.readouts)
        EXPECT_EQ(readout->findColour(juce::Label::textColourId).getARGB(), 0xff808080u);
}

// The switches carry the two shades of the section colour, computed in single precision.
TEST_F(SidechainFilter, SwitchShades)
{
    ASSERT_NE(view.onOffButtons[0], nullptr);
    ASSERT_NE(view.onOffButtons[1], nullptr);
    EXPECT_EQ(view.onOffButtons[1]->accentColour.getARGB(), 0xff469d50u);  // HP: darker
    EXPECT_EQ(view.onOffButtons[0]->accentColour.getARGB(), 0xff70c87bu);  // LP: lighter
    EXPECT_EQ(view.onOffButtons[0]->look.onText, "LP");
    EXPECT_EQ(view.onOffButtons[1]->look.offText, "HP");
    struct Case
    {
        juce::uint32 colour, dark, light;
    };
    // Each case pins the shades to darker(0.2) and brighter(0.2): alpha is kept (0x80 stays 0x80),
    // white cannot get brighter and black cannot get darker.
    for (const auto c : { Case { 0xff54bd61, 0xff469d50, 0xff70c87b }, Case { 0xff00b8f8, 0xff0099ce, 0xff2ac3f9 },
                          Case { 0x80ffffff, 0x80d4d4d4, 0x80ffffff }, Case { 0xff000000, 0xff000000, 0xff2a2a2a } })
    {
        EXPECT_EQ(DoubleFilterContainer::darkShadeOf(juce::Colour(c.colour)).getARGB(), c.dark) << std::hex << c.colour;
        EXPECT_EQ(DoubleFilterContainer::lightShadeOf(juce::Colour(c.colour)).getARGB(), c.light) << std::hex << c.colour;
        EXPECT_EQ(juce::Colour(c.colour).darker(0.2f).getARGB(), c.dark);
        EXPECT_EQ(juce::Colour(c.colour).brighter(0.2f).getARGB(), c.light);
    }
}

// The listener only records: the low-pass switches on at the next tick; its handle sits at
// the value read back, on the fixed 12 Hz .. 24576 Hz and -24 .. 24 dB axes.
TEST_F(SidechainFilter, LowPassHandleAtItsValue)
{
    set("SidechainLowPassState", 1.0f);
    set("SidechainLowPassFrequency", 12000.0f);
    // Setting a parameter does not switch the view on yet; only refresh applies what the listener
    // recorded.
    EXPECT_FALSE(view.on[0]);
    filter.refresh();
    EXPECT_TRUE(view.on[0]);
    const auto image = onBackground(render(filter));
    savePicture(image, "sidechain-filter-lowpass");
    ASSERT_FALSE(view.handleShapes[0].isEmpty());
    EXPECT_TRUE(view.handleShapes[1].isEmpty());
    const float w = static_cast<float>(view.getWidth()), h = static_cast<float>(view.getHeight());
    const auto centre = view.handleShapes[0].getBounds().getCentre();
    // x = log2(f / 12) / 11 · w, so 12 Hz sits at 0 and 24576 = 12 · 2^11 Hz at w. About 12000 Hz
    // lands near 0.906 w.
    EXPECT_NEAR(centre.x, std::log2(value("SidechainLowPassFrequency") / 12.0f) / 11.0f * w, 0.01f);
    // The INIT resonance is -3 dB, so y = (24 + 3) / 48 · h = 0.5625 h.
    EXPECT_NEAR(centre.y, 0.5625f * h, 0.01f);
    EXPECT_EQ(view.readouts[0]->findColour(juce::Label::textColourId), juce::Colours::white);
    // The read-out frequency is the read-back value rounded to whole hertz.
    EXPECT_EQ(view.readouts[0]->getText().upToFirstOccurrenceOf("\n", false, false),
              juce::String(std::lround(value("SidechainLowPassFrequency"))) + " Hz");
}

// A drag to the middle writes the frequency and resonance drawn there, on the 12 Hz ..
// 24576 Hz and -24 .. 24 dB axes; undo takes the whole drag back in one step.
TEST_F(SidechainFilter, DragWritesInPitchAsOneUndoStep)
{
    set("SidechainLowPassState", 1.0f);
    filter.refresh();
    const float before = value("SidechainLowPassFrequency");
    // The tree is synced and the history emptied, so the single undo below can only take back the
    // drag.
    processor->copyState();
    processor->undoManager.clearUndoHistory();
    const float w = static_cast<float>(view.getWidth()), h = static_cast<float>(view.getHeight());
    // The press at 0.9 w lands on the low-pass handle, which INIT's frequency puts near 0.906 w.
    view.mouseDown(mouseEvent(view, { w * 0.9f, h * 0.5f }, leftButton()));
    view.mouseDrag(mouseEvent(view, { w * 0.7f, h * 0.5f }, leftButton()));
    processor->copyState();  // the state's own timer hands values to the tree while dragging
    view.mouseDrag(mouseEvent(view, { w * 0.5f, h * 0.5f }, leftButton()));
    view.mouseUp(mouseEvent(view, { w * 0.5f, h * 0.5f }, leftButton()));
    processor->copyState();
    // x = 0.5 w means log2(f / 12) = 5.5, so f = 12 · 2^5.5, about 543 Hz; y = 0.5 h means 0 dB.
    EXPECT_NEAR(value("SidechainLowPassFrequency"), 12.0f * std::exp2(5.5f), 1.0f);
    EXPECT_NEAR(value("SidechainLowPassResonance"), 0.0f, 0.05f);
    processor->undoManager.undo();
    // One undo restores both values and leaves nothing to undo, so the whole drag was a single
    // transaction.
    EXPECT_FALSE(processor->undoManager.canUndo());
    EXPECT_NEAR(value("SidechainLowPassFrequency"), before, 0.01f);
    EXPECT_NEAR(value("SidechainLowPassResonance"), -3.0f, 1e-3f);

    // With both off a press drags nothing.
    set("SidechainLowPassState", 0.0f);
    filter.refresh();
    // With both sections switched off, no handle can be grabbed anywhere on the view.
    view.mouseDown(mouseEvent(view, { w * 0.2f, h * 0.5f }, leftButton()));
    EXPECT_FALSE(view.dragging);
}

// The curve of both filters is the product of their magnitudes, checked against a direct
// double-precision evaluation at a few columns.
TEST_F(SidechainFilter, CurveMatchesTheTwoBiquads)
{
    set("SidechainLowPassState", 1.0f);
    set("SidechainHighPassState", 1.0f);
    set("SidechainLowPassFrequency", 3000.0f);
    set("SidechainLowPassResonance", 6.0f);
    set("SidechainHighPassFrequency", 150.0f);
    set("SidechainHighPassResonance", 3.0f);
    filter.refresh();
    savePicture(onBackground(render(filter)), "sidechain-filter-both");
    const auto ys = columnLevels(view.responseCurve);
    const int w = view.getWidth();
    const float h = static_cast<float>(view.getHeight());
    ASSERT_EQ(ys.size(), static_cast<std::size_t>(w));
    for (const int column : { 0, 40, 100, 150, 200, 260, w - 1 })
    {
        // Column c maps to 12 · 2^(11c / w) Hz, held within 12 .. 21940.2985 Hz, the limits the
        // read-outs also clamp to in ClampsToTheDrawnAxes.
        const double f = std::clamp(12.0 * std::exp2(column * 11.0 / w), 12.0, 21940.2985);
        // Multiplying the magnitudes is the same as adding the two sections' levels in dB.
        const double m = directMagnitude(value("SidechainLowPassFrequency"), value("SidechainLowPassResonance"),
                                         biquadLowPass, f)
                       * directMagnitude(value("SidechainHighPassFrequency"), value("SidechainHighPassResonance"),
                                         biquadHighPass, f);
        // Clamped to the drawn -24 .. 24 dB, then mapped so that 24 dB is y = 0, 0 dB is h / 2 and
        // -24 dB is y = h.
        const double level = std::clamp(20.0 * std::log10(m), -24.0, 24.0);
        EXPECT_NEAR(ys[static_cast<std::size_t>(column)], h - (level + 24.0) * h / 48.0, 1e-3) << column;
    }
}

TEST_F(SidechainFilter, RightClickOffersHighPassFirst)
{
    RecordingDelegate delegate;
    filter.delegate = &delegate;
    // A right click opens a request and does not start a drag.
    press(view, rightButton());
    ASSERT_EQ(delegate.requests.size(), 1u);
    ASSERT_EQ(delegate.requests[0].size(), 2u);
    // The high pass comes first even though it fills the second slot.
    EXPECT_EQ(delegate.requests[0][0].title, "SIDECHAIN HIGH PASS FREQUENCY");
    EXPECT_EQ(delegate.requests[0][1].title, "SIDECHAIN LOW PASS FREQUENCY");
    EXPECT_FALSE(view.dragging);
}

TEST_F(SidechainFilter, InactiveDimsViewAndSwitches)
{
    set("SidechainHighPassState", 1.0f);
    filter.refresh();
    // Dimming reaches the view and both switches, and marks the style for the next refresh.
    filter.setInactive(true);
    EXPECT_TRUE(view.inactive);
    EXPECT_TRUE(view.onOffButtons[0]->inactive && view.onOffButtons[1]->inactive);
    EXPECT_TRUE(filter.styleDirty);
    filter.refresh();
    render(filter);
    // Even the switched-on high-pass read-out turns grey while inactive.
    EXPECT_EQ(view.readouts[1]->findColour(juce::Label::textColourId).getARGB(), 0xff808080u);
    savePicture(onBackground(render(filter)), "sidechain-filter-inactive");
}

// Values beyond the drawn axes are clamped in the curve and the read-out.
TEST(DoubleFilterReadout, ClampsToTheDrawnAxes)
{
    // The ranges are wider than the axes: the low pass sits above them at 30000 Hz and 30 dB, the
    // high pass below them at 5 Hz and -30 dB.
    RangesProcessor processor { { { "LpFreq", 1.0f, 40000.0f, 30000.0f, kUnitFrequency },
                                  { "LpRes", -40.0f, 40.0f, 30.0f, kUnitDecibels },
                                  { "LpOn", 0.0f, 1.0f, 1.0f, kUnitSwitch },
                                  { "HpFreq", 1.0f, 40000.0f, 5.0f, kUnitFrequency },
                                  { "HpRes", -40.0f, 40.0f, -30.0f, kUnitDecibels },
                                  { "HpOn", 0.0f, 1.0f, 1.0f, kUnitSwitch } } };
    MetricsHost host;
    DoubleFilterContainer filter { { processor.record("LpFreq"), processor.record("LpRes"), nullptr, processor.record("LpOn") },
                                   { processor.record("HpFreq"), processor.record("HpRes"), nullptr, processor.record("HpOn") },
                                   "Filter" };
    host.place(filter, { 0, 0, 300, 160 });
    filter.attach(processor.state);
    filter.refresh();
    render(filter);
    // Both read-outs show the clamped values, not the stored ones.
    EXPECT_EQ(filter.view->readouts[0]->getText(), "21940 Hz\n24.0 dB");
    EXPECT_EQ(filter.view->readouts[1]->getText(), "12 Hz\n-24.0 dB");
}

// Missing parameters leave their slots empty: attach, layout, paint, refresh and the right
// click skip them instead of reading through null records.
TEST(DoubleFilterMissing, NullSlotsAreSkipped)
{
    RangesProcessor processor { { { "Freq", 20.0f, 20000.0f, 1000.0f, kUnitFrequency },
                                  { "Other", 20.0f, 20000.0f, 100.0f, kUnitFrequency } } };
    MetricsHost host;
    struct Case
    {
        FilterParameters first, second;
        std::size_t entries;
    };
    // The expected right-click entries are one per present frequency parameter, and none when both
    // slots are empty.
    for (const auto& c : { Case { { processor.record("Freq"), nullptr, nullptr, nullptr }, {}, 1 },
                           Case { {}, { processor.record("Other"), nullptr, nullptr, nullptr }, 1 },
                           Case { {}, {}, 0 } })
    {
        DoubleFilterContainer filter { c.first, c.second, "Filter" };
        RecordingDelegate delegate;
        filter.delegate = &delegate;
        host.place(filter, { 0, 0, 200, 120 });
        filter.attach(processor.state);
        setPlainValue(processor.state, "Freq", 2000.0f);
        filter.refresh();
        render(filter);
        // No case gives a state parameter, so neither section switches on, and slot 0 never gets a
        // switch.
        EXPECT_FALSE(filter.view->on[0] || filter.view->on[1]);
        press(*filter.view, rightButton());
        EXPECT_EQ(delegate.requests.empty() ? 0u : delegate.requests[0].size(), c.entries);
        EXPECT_EQ(filter.view->onOffButtons[0], nullptr);
    }
}

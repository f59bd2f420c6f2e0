#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "engine/parameters/ParameterCurves.h"
#include "ui/framework/containers/DoubleSliderContainer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// The product's crossover colours: the band colours darkened, carried as float bit patterns.
std::vector<float> crossoverColours()
{
    return { std::bit_cast<float>(0xffc44f44u), std::bit_cast<float>(0xffc47f00u), std::bit_cast<float>(0xffc49c00u) };
}

void pressAt(juce::Component& view, float x, juce::ModifierKeys mods = leftButton())
{
    view.mouseDown(mouseEvent(view, { x, 5.0f }, mods));
}

void dragTo(juce::Component& view, float x)
{
    view.mouseDrag(mouseEvent(view, { x, 5.0f }, leftButton()));
    view.mouseUp(mouseEvent(view, { x, 5.0f }, leftButton()));
}
} // namespace

TEST(DoubleSliderView, FrequencyToPositionIsLinearInPitch)
{
    const ParameterRange range { 20.0f, 20000.0f, "X" };
    struct Case
    {
        float hertz, position;
    };
    for (const auto c : { Case { 250.0f, 0.365637f }, Case { 2500.0f, 0.698970f }, Case { 20.0f, 0.0f },
                          Case { 20000.0f, 1.0f }, Case { 632.45553f, 0.5f } })
        EXPECT_NEAR(DoubleSliderView::frequencyToPosition(c.hertz, range), c.position, 2e-6) << c.hertz;
}

class Crossover : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;
    DoubleSliderContainer slider { productParameter(*processor, Index::lowBandFrequency),
                                   productParameter(*processor, Index::highBandFrequency), "", crossoverColours() };

    void SetUp() override
    {
        host.place(slider, { 0, 0, 400, 40 });
        slider.hideTitle();  // as the product editor shows it
        slider.attach(processor->valueTreeState);
        slider.refresh();
    }
};

// INIT's stored crossover (host values move in steps of 0.001) and the colours bit for bit,
// NaN patterns included.
TEST_F(Crossover, ShowsInitAndCarriesColoursBitForBit)
{
    EXPECT_NEAR(slider.view->lowPosition, 0.366000f, 2e-5);
    EXPECT_NEAR(slider.view->highPosition, 0.699011f, 2e-5);
    ASSERT_EQ(slider.view->segmentColours.size(), 3u);
    EXPECT_EQ(slider.view->segmentColours[0].getARGB(), 0xffc44f44u);
    EXPECT_EQ(slider.view->segmentColours[1].getARGB(), 0xffc47f00u);
    EXPECT_EQ(slider.view->segmentColours[2].getARGB(), 0xffc49c00u);
    EXPECT_EQ(slider.view->lowLabel->getText(), "251 Hz");
    EXPECT_EQ(slider.view->highLabel->getText(), "2501 Hz");
}

// The listener records; the thumb moves on the next tick, and only the one whose parameter
// changed.
TEST_F(Crossover, HostChangeMovesOnlyItsThumbOnTheNextTick)
{
    const float low = slider.view->lowPosition;
    const float high = slider.view->highPosition;
    setPlainValue(processor->valueTreeState, "HighBandFrequency", 5000.0f);
    EXPECT_EQ(slider.view->highPosition, high);
    slider.refresh();
    EXPECT_EQ(slider.view->lowPosition, low);
    EXPECT_NEAR(slider.view->highPosition,
                DoubleSliderView::frequencyToPosition(plainValue(processor->valueTreeState, "HighBandFrequency"),
                                                      *slider.view->highRange),
                1e-6);
    EXPECT_GT(slider.view->highPosition, high);
    EXPECT_FALSE(slider.view->dirty);
}

// A drag from the low thumb to the middle writes the frequency half way in pitch; one undo
// step takes the whole drag back.
TEST_F(Crossover, DragWritesOnThePitchScaleAsOneUndoStep)
{
    auto& view = *slider.view;
    const float before = plainValue(processor->valueTreeState, "LowBandFrequency");
    processor->copyState();
    processor->undoManager.clearUndoHistory();
    const float w = static_cast<float>(view.getWidth());
    pressAt(view, std::round(view.lowPosition * w));
    EXPECT_EQ(view.dragMode, DoubleSliderView::dragLow);
    view.mouseDrag(mouseEvent(view, { w * 0.25f, 5.0f }, leftButton()));
    processor->copyState();  // the state's own timer hands values to the tree while dragging
    dragTo(view, w * 0.5f);
    processor->copyState();
    EXPECT_NEAR(plainValue(processor->valueTreeState, "LowBandFrequency"), 632.456f, 0.5f);
    EXPECT_EQ(view.dragMode, DoubleSliderView::idle);
    processor->undoManager.undo();
    EXPECT_FALSE(processor->undoManager.canUndo());
    EXPECT_NEAR(plainValue(processor->valueTreeState, "LowBandFrequency"), before, 1e-3f);
}

TEST_F(Crossover, RightClickOffersBothFrequencies)
{
    RecordingDelegate delegate;
    slider.delegate = &delegate;
    press(*slider.view, rightButton());
    ASSERT_EQ(delegate.requests.size(), 1u);
    ASSERT_EQ(delegate.requests[0].size(), 2u);
    EXPECT_EQ(delegate.requests[0][0].title, "LOW BAND FREQUENCY");
    EXPECT_EQ(delegate.requests[0][1].title, "HIGH BAND FREQUENCY");
    EXPECT_EQ(delegate.requests[0][0].parameter, productParameter(*processor, Index::lowBandFrequency));
    EXPECT_EQ(slider.view->dragMode, DoubleSliderView::idle);  // the right button drags nothing
}

// A silent band's segment is drawn at alpha 0.3 after the next tick; the picture shows the
// product's crossover with the mid band silent.
TEST_F(Crossover, SilentSegmentsAreDimmed)
{
    slider.setViewFlags({ false, true, false });
    EXPECT_TRUE(slider.view->dirty);
    slider.refresh();
    EXPECT_FALSE(slider.view->dirty);
    const auto image = onBackground(render(slider));
    savePicture(image, "crossover-mid-silent");
    const auto body = slider.view->getBounds();
    const auto pixel = [&](float position) {
        return image.getPixelAt(body.getX() + static_cast<int>(position * static_cast<float>(body.getWidth())),
                                body.getY() + body.getHeight() / 2);
    };
    const auto ground = juce::Colour(0xff1d1d1d);
    EXPECT_TRUE(near(pixel(0.25f), juce::Colour(0xffc44f44)));
    EXPECT_TRUE(near(pixel(0.5f), ground.interpolatedWith(juce::Colour(0xffc47f00), 0.3f)));
    EXPECT_TRUE(near(pixel(0.75f), juce::Colour(0xffc49c00)));
}

// Presses on a bar 512 pixels wide with the thumbs at 0.5 and 0.5625: between them but
// within 0.05 of both takes the high thumb (a tie); outside, the nearer thumb.
// With the thumbs at 0.25 and 0.75, a press in the middle drags both.
TEST(DoubleSliderPress, PicksTheThumbByDistance)
{
    RangesProcessor processor { { { "Low", 20.0f, 20000.0f, 250.0f, kUnitFrequency },
                                  { "High", 20.0f, 20000.0f, 2500.0f, kUnitFrequency } } };
    DoubleSliderContainer slider { processor.record("Low"), processor.record("High"), "", {} };
    slider.attach(processor.state);
    auto& view = *slider.view;
    view.setBounds(0, 0, 512, 30);
    struct Case
    {
        float low, high, x;
        int mode;
    };
    for (const auto c : { Case { 0.5f, 0.5625f, 272.0f, DoubleSliderView::dragHigh },
                          Case { 0.5f, 0.5625f, 250.0f, DoubleSliderView::dragLow },
                          Case { 0.5f, 0.5625f, 400.0f, DoubleSliderView::dragHigh },
                          Case { 0.25f, 0.75f, 256.0f, DoubleSliderView::dragBoth },
                          Case { 0.25f, 0.75f, 150.0f, DoubleSliderView::dragLow },
                          Case { 0.25f, 0.75f, 140.0f, DoubleSliderView::dragLow } })
    {
        view.lowPosition = c.low;
        view.highPosition = c.high;
        pressAt(view, c.x);
        EXPECT_EQ(view.dragMode, c.mode) << c.low << " " << c.high << " " << c.x;
        view.mouseUp(mouseEvent(view, { c.x, 5.0f }, leftButton()));
    }

    // Both thumbs keep their distance until one reaches an end.
    view.lowPosition = 0.25f;
    view.highPosition = 0.75f;
    pressAt(view, 256.0f);
    view.mouseDrag(mouseEvent(view, { 384.0f, 5.0f }, leftButton()));
    EXPECT_FLOAT_EQ(view.lowPosition, 0.5f);
    EXPECT_FLOAT_EQ(view.highPosition, 1.0f);
    EXPECT_NEAR(plainValue(processor.state, "High"), 20000.0f, 0.5f);
    EXPECT_NEAR(plainValue(processor.state, "Low"), 632.456f, 0.05f);
    view.mouseUp(mouseEvent(view, { 384.0f, 5.0f }, leftButton()));
}

TEST(DoubleSliderLabels, ShowTheRoundedHertz)
{
    RangesProcessor processor { { { "Low", 20.0f, 20000.0f, 250.0f, kUnitFrequency },
                                  { "High", 20.0f, 20000.0f, 2500.0f, kUnitFrequency } } };
    DoubleSliderContainer slider { processor.record("Low"), processor.record("High"), "", {} };
    slider.attach(processor.state);
    for (const auto& [hertz, text] : { std::pair { 249.6f, "250 Hz" }, std::pair { 249.4f, "249 Hz" },
                                      std::pair { 20.0f, "20 Hz" } })
    {
        setPlainValue(processor.state, "Low", hertz);
        slider.refresh();
        EXPECT_EQ(slider.view->lowLabel->getText(), juce::String(text)) << hertz;
    }
}

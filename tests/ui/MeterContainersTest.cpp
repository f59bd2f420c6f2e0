#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/MeterContainers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

class SidechainMeter : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;
    PeakMeterContainer meter { dynamic_cast<ParameterUI*>(processor->kernel->parameterList->slots[Index::sidechainMeter]),
                               "INPUT LEVEL" };
    float* values = processor->kernel->uiValues[Index::sidechainMeter];

    void SetUp() override
    {
        // As the product editor sets it.
        meter.view->stereo = true;
        meter.view->fromBottom = true;
        host.place(meter, { 0, 0, 60, 200 });
        meter.hideTitle();
        meter.attach(processor->valueTreeState);
    }
};

// Two narrow bars from the bottom: full at 0 dB (value 100), empty at about -53.3 dB, the
// height H x clamp(1 + dB / 53.33, 0, 1) between.
TEST_F(SidechainMeter, BarHeightsFollowTheDecibelRule)
{
    ASSERT_EQ(meter.view->values, values);
    auto& v = *meter.view;
    const float W = 50.0f, H = 160.0f;
    for (const float value : { 100.0f, 120.0f, 46.66f, 0.0f, 90.0f, 70.0f, 60.0f })
    {
        const float db = value - 100.0f;
        const auto bar = v.barRectangle(1, 2, value, W, H);
        EXPECT_NEAR(bar.getHeight(), H * std::clamp(1.0f + db / 53.333332f, 0.0f, 1.0f), 1e-3f) << value;
        EXPECT_NEAR(bar.getBottom(), H, 1e-3f);
    }
    // Two bars over 60 % of the width, 2 line thicknesses apart, centred.
    const ScopedEditorMetrics metrics { v };
    const auto left = v.barArea(0, 2, W, H), right = v.barArea(1, 2, W, H);
    EXPECT_NEAR(right.getX() - left.getRight(), 2.0f * getLineThickness(), 1e-4f);
    EXPECT_NEAR(right.getRight() - left.getX(), 30.0f, 1e-4f);
    EXPECT_NEAR(left.getX(), 10.0f, 1e-4f);
}

// Repaints are counted: the switch to two channels once, repeated values never.
TEST_F(SidechainMeter, RepaintsOnlyOnChange)
{
    values[0] = 80.0f;
    values[1] = 80.0f;
    struct Step
    {
        float left, right;
        int paints;
    };
    // The first tick sees the new channel count and both values.
    for (const auto s : { Step { 80.0f, 80.0f, 1 }, Step { 80.0f, 80.0f, 1 }, Step { 80.0f, 70.0f, 2 },
                          Step { 80.0f, 70.0f, 2 }, Step { std::nanf(""), 70.0f, 3 }, Step { 90.0f, 70.0f, 4 } })
    {
        values[0] = s.left;
        values[1] = s.right;
        meter.refresh();
        EXPECT_EQ(meter.view->pulseCounter, s.paints) << s.left << " " << s.right;
    }
    meter.view->stereo = false;
    meter.refresh();
    EXPECT_EQ(meter.view->pulseCounter, 5);
    meter.refresh();
    EXPECT_EQ(meter.view->pulseCounter, 5);
    meter.view->pulse = true;
    meter.refresh();
    meter.refresh();
    EXPECT_EQ(meter.view->pulseCounter, 7);
}

TEST_F(SidechainMeter, Picture)
{
    meter.setColour(juce::Colour(0xff54bd61));
    values[0] = 100.0f;  // 0 dB: full
    values[1] = 73.33f;  // about -26.7 dB: half
    meter.refresh();
    const auto image = onBackground(render(meter));
    savePicture(image, "sidechain-meter");
    const auto body = meter.view->getBounds();
    const auto green = juce::Colour(0xff54bd61);
    const int leftX = body.getX() + body.getWidth() / 2 - 4, rightX = body.getX() + body.getWidth() / 2 + 4;
    EXPECT_TRUE(near(image.getPixelAt(leftX, body.getY() + 2), green));
    EXPECT_FALSE(near(image.getPixelAt(rightX, body.getY() + 2), green));
    EXPECT_TRUE(near(image.getPixelAt(rightX, body.getBottom() - 2), green));
}

// LED lamps over a published value: a trigger of 0.5 lights the lamp, is consumed, and one
// decay step later the lamp is dark; without decay the lamp follows the value.
TEST(LedContainer, DecayAndFollow)
{
    auto processor = productProcessor();
    LEDContainer led { dynamic_cast<ParameterUI*>(processor->kernel->parameterList->slots[Index::sidechainMeter]), "" };
    led.attach(processor->valueTreeState);
    float* value = processor->kernel->uiValues[Index::sidechainMeter];
    ASSERT_EQ(led.view->levelSource, value);
    led.view->decay = true;
    value[0] = 0.5f;
    led.refresh();
    EXPECT_FLOAT_EQ(led.view->levels[0], 0.5f);
    EXPECT_FLOAT_EQ(value[0], 0.0f);
    led.refresh();
    EXPECT_FLOAT_EQ(led.view->levels[0], 0.0f);

    led.view->decay = false;
    value[0] = 0.25f;
    led.refresh();
    EXPECT_FLOAT_EQ(led.view->levels[0], 0.25f);
    EXPECT_FLOAT_EQ(value[0], 0.25f);
}

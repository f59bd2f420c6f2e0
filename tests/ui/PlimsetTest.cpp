#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/PlimsetViewContainer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

// Note name, deviation and frequency from the pitch of a frequency.
TEST(PlimsetText, NotesDeviationsAndFrequencies)
{
    struct Case
    {
        float frequency;
        const char* text;
    };
    for (const auto c : { Case { 1000.0f, "B5\n+0.21\n1000.0Hz" }, Case { 0.0f, "C-126\n0.00\n0.0Hz" },
                          Case { 440.0f, "A4\n0.00\n440.0Hz" }, Case { 8.1757989f, "C-1\n0.00\n8.2Hz" },
                          Case { 430.0f, "A4\n-0.40\n430.0Hz" }, Case { 261.62558f, "C4\n0.00\n261.6Hz" },
                          Case { -5.0f, "C-126\n0.00\n-5.0Hz" }, Case { 1.0e-7f, "A-27\n-0.42\n0.0Hz" } })
        EXPECT_EQ(PlimsetViewContainer::frequencyText(c.frequency), juce::String(c.text)) << c.frequency;
    EXPECT_EQ(PlimsetViewContainer::frequencyText(std::nanf("")), juce::String());
    EXPECT_EQ(PlimsetViewContainer::frequencyText(INFINITY), juce::String());
}

// Brightness 1 / (2 - cos(sqrt(phase))): full at 0, a third at pi^2; the upper wings turn
// green while highlighted, the lower ones stay white; a left wing mirrors a right one.
TEST(PlimsetWings, BrightnessColourAndMirror)
{
    const float pi = juce::MathConstants<float>::pi;
    EXPECT_FLOAT_EQ(PlimsetWing::brightness(0.0f), 1.0f);
    EXPECT_NEAR(PlimsetWing::brightness(pi * pi), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(PlimsetWing::fillColour(1, 0.0f, false).getARGB(), 0xff00b8f8u);
    EXPECT_EQ(PlimsetWing::fillColour(0, 0.0f, true).getARGB(), 0xff54bd61u);
    EXPECT_EQ(PlimsetWing::fillColour(2, 0.0f, true).getARGB(), 0xffffffffu);
    EXPECT_EQ(PlimsetWing::fillColour(3, pi * pi, false).getARGB(), 0xff555555u);

    const auto right = PlimsetWing::outline(1, 200.0f, 100.0f).getBounds();
    const auto left = PlimsetWing::outline(0, 200.0f, 100.0f).getBounds();
    EXPECT_NEAR(left.getX(), 200.0f - right.getRight(), 1e-3f);
    EXPECT_NEAR(left.getWidth(), right.getWidth(), 1e-3f);
    EXPECT_NEAR(left.getY(), right.getY(), 1e-3f);
    // The outlines pass through their end points: the upper wing spans y 211.7 .. 492.8 of
    // the grid and starts 1.5 % in from its root.
    EXPECT_NEAR(right.getX(), 3.0f, 1.0f);
    EXPECT_LT(PlimsetWing::outline(3, 200.0f, 100.0f).getBounds().getY(), 53.0f);
    EXPECT_GT(PlimsetWing::outline(3, 200.0f, 100.0f).getBounds().getBottom(), 78.0f);
}

class Plimset : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    ContainerBuilder builder;
    // Slot 12 publishes six display values: enough for two positions and two frequencies.
    std::unique_ptr<PlimsetViewContainer> plimset { dynamic_cast<PlimsetViewContainer*>(
        builder.build(processor->kernel->parameterList->slots[Index::multibandCompressorView], "PLIMSET", 25, {}, {}, {})) };
    float* values = processor->kernel->uiValues[Index::multibandCompressorView];
    juce::Component parent;

    void SetUp() override
    {
        ASSERT_NE(plimset, nullptr);
        parent.setSize(600, 400);
        parent.addAndMakeVisible(*plimset);
        plimset->setBounds(0, 0, 400, 200);
        plimset->attach(processor->valueTreeState);
    }
};

// The wings span the middle half at position 0 and shrink to the centre line at 1; labels
// sit in the bottom corners at 0.18 of the parent's height.
TEST_F(Plimset, WingsAndLabelsFollowTheirValues)
{
    ASSERT_EQ(plimset->positionSource, values);
    ASSERT_EQ(plimset->frequencySource, values + 2);
    EXPECT_EQ(plimset->leftLabel->getBounds(), juce::Rectangle<int>(0, 128, 100, 72));
    EXPECT_EQ(plimset->rightLabel->getBounds(), juce::Rectangle<int>(300, 128, 100, 72));
    EXPECT_FLOAT_EQ(plimset->labelFont.getHeight(), 0.3f * 72.0f);

    struct Case
    {
        float p0, p1;
        std::array<juce::Rectangle<int>, 4> wings;
    };
    for (const auto& c : { Case { 0.0f, 0.0f, { { { 100, 0, 99, 200 }, { 200, 0, 100, 200 }, { 100, 0, 99, 200 }, { 200, 0, 100, 200 } } } },
                           Case { 1.0f, 0.5f, { { { 199, 0, 1, 200 }, { 200, 0, 0, 200 }, { 150, 0, 49, 200 }, { 200, 0, 50, 200 } } } } })
    {
        values[0] = c.p0;
        values[1] = c.p1;
        plimset->refresh();
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(plimset->wings[i]->getBounds(), c.wings[i]) << c.p0 << " wing " << i;
        EXPECT_FLOAT_EQ(plimset->wings[0]->phase, c.p0);
        EXPECT_FLOAT_EQ(plimset->wings[3]->phase, c.p1);
    }

    values[2] = 1000.0f;
    values[3] = 0.0f;
    plimset->refresh();
    EXPECT_EQ(plimset->leftLabel->getText(), "B5\n+0.21\n1000.0Hz");
    // The display row starts at silence, so 0 Hz is a change from the label's snapshot.
    EXPECT_EQ(plimset->rightLabel->getText(), "C-126\n0.00\n0.0Hz");
    values[3] = 440.0f;
    plimset->refresh();
    EXPECT_EQ(plimset->rightLabel->getText(), "A4\n0.00\n440.0Hz");
    // A label text set from elsewhere stays until its frequency changes.
    plimset->leftLabel->setText("x", juce::dontSendNotification);
    plimset->refresh();
    EXPECT_EQ(plimset->leftLabel->getText(), "x");

    plimset->alternateColour = true;
    plimset->refresh();
    EXPECT_TRUE(plimset->wings[1]->highlighted);
    EXPECT_TRUE(plimset->lastAlternateColour);
}

// A slot without four display values leaves both sources null: nothing is read.
TEST_F(Plimset, ShortSlotsReadNothing)
{
    PlimsetViewContainer meter { dynamic_cast<ParameterUI*>(processor->kernel->parameterList->slots[Index::sidechainMeter]), "" };
    meter.attach(processor->valueTreeState);
    EXPECT_EQ(meter.positionSource, nullptr);
    EXPECT_EQ(meter.frequencySource, nullptr);
    meter.refresh();
}

TEST_F(Plimset, Pictures)
{
    values[0] = 0.2f;
    values[1] = 0.45f;
    values[2] = 1000.0f;
    values[3] = 261.62558f;
    for (const float height : { 350.0f, 750.0f })
    {
        MetricsHost host { designMetrics(height) };
        const float s = height / 500.0f;
        host.setSize(static_cast<int>(1120.0f * s), static_cast<int>(height));
        host.place(*plimset, { 0, 0, static_cast<int>(400.0f * s), static_cast<int>(240.0f * s) });
        plimset->refresh();
        const auto image = onBackground(render(*plimset));
        savePicture(image, "plimset-" + juce::String(static_cast<int>(height)));
        const auto accent = PlimsetWing::fillColour(1, 0.2f, false);
        EXPECT_GT(countPixels(image, image.getBounds(), [&](juce::Colour c) { return near(c, accent, 6); }), 100);
        EXPECT_GT(countPixels(image, plimset->leftLabel->getBounds(), [](juce::Colour c) { return near(c, juce::Colour(Palette::green), 60); }), 5);
    }
}

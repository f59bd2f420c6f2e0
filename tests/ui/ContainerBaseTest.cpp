/*
 * Tests the behaviour that all UI containers share. First, camelCaseToTitle, which turns
 * identifiers into upper-case titles. Then the fixture tests build slider, knob and on/off
 * containers on a product processor's parameters and lay them out through a MetricsHost. They
 * check title and widget bounds at fixed sizes, the section-switch mode that hides the title, the
 * routing of right clicks to a delegate, and the drawing of separator ticks.
 */
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/SliderContainer.h"

#include <gtest/gtest.h>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

// Each capital starts a new word, so "ABC" gives three one-letter words, while a lower-case start
// such as "dry" is a word of its own; an empty id gives an empty title.
TEST(CamelCaseToTitle, SplitsAtCapitalsAndUpperCases)
{
    const std::pair<std::string, std::string> cases[] = {
        { "InputGain", "INPUT GAIN" },
        { "LowBandFrequency", "LOW BAND FREQUENCY" },
        { "ABC", "A B C" },
        { "", "" },
        { "dryWet", "DRY WET" },
    };
    // Streaming the id into the expectation names the failing case in the message.
    for (const auto& [id, title] : cases)
        EXPECT_EQ(camelCaseToTitle(id), title) << id;
}

// Each test gets a fresh product processor, whose parameters the containers bind to, and a
// MetricsHost that places containers at given bounds.
class ContainerLayout : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;
};

TEST_F(ContainerLayout, TitleMarginsAndWidgetBoundsAt1120x500)
{
    // The labels are given in mixed case; the last check shows that the container keeps them
    // upper-cased ("Input" becomes "INPUT").
    SliderContainer slider { productParameter(*processor, Index::inputGain), "Input", {} };
    KnobContainer knob { productParameter(*processor, Index::knee), "Knee", {} };
    OnOffContainer onOff { productParameter(*processor, Index::limiterOnOff), "Soft clip", {} };

    // Each row is a container, the bounds it is placed at, the widget inside it, and that widget's
    // expected bounds after layout.
    const struct
    {
        UIContainer& container;
        juce::Rectangle<int> bounds;
        juce::Component& widget;
        juce::Rectangle<int> expected;
    } cases[] = {
        { slider, { 0, 0, 76, 238 }, *slider.slider, { 3, 35, 70, 195 } },
        { knob, { 0, 0, 76, 119 }, *knob.slider, { 0, 30, 76, 88 } },
        { onOff, { 0, 0, 110, 73 }, *onOff.button, { 2, 35, 104, 31 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.container.name);
        host.place(c.container, c.bounds);
        EXPECT_EQ(c.widget.getBounds(), c.expected);
        // At every size here the title label spans the full container width and is 30 px tall,
        // while currentTitleHeight keeps the unrounded 30.09259.
        EXPECT_EQ(c.container.titleLabel->getBounds(), juce::Rectangle<int>(0, 0, c.bounds.getWidth(), 30));
        EXPECT_NEAR(c.container.currentTitleHeight, 30.09259f, 1e-4f);
    }
    // The margins are fractional, and the top margin is about twice the left one (2 × 2.758488 ≈
    // 5.516975).
    EXPECT_NEAR(slider.leftMargin(), 2.758488f, 1e-5f);
    EXPECT_NEAR(slider.topMargin(), 5.516975f, 1e-5f);
    EXPECT_EQ(slider.name, "INPUT");
}

// Switching to a section switch sets the title height to 0 and hides the label, but the label
// keeps the bounds from the last layout; only later layouts lose the title space.
TEST_F(ContainerLayout, HiddenTitleKeepsLabelAndHeight)
{
    OnOffContainer onOff { productParameter(*processor, Index::limiterOnOff), "Soft clip", {} };
    host.place(onOff, { 0, 0, 110, 73 });
    onOff.makeSectionSwitch();
    EXPECT_FLOAT_EQ(onOff.titleHeight(), 0.0f);
    EXPECT_FALSE(onOff.titleLabel->isVisible());
    EXPECT_EQ(onOff.titleLabel->getBounds(), juce::Rectangle<int>(0, 0, 110, 30));
    // At 100 × 60 the button bounds (2, 5, 94, 48) leave margins of 2 left, 4 right (100 − 2 −
    // 94), 5 top and 7 bottom (60 − 5 − 48).
    onOff.setSize(100, 60);
    EXPECT_FLOAT_EQ(onOff.currentTitleHeight, 0.0f);
    // The button fills the container but for its margins.
    EXPECT_EQ(onOff.button->getBounds(), juce::Rectangle<int>(2, 5, 94, 48));
}

// Right clicks reach the delegate from the container and from every widget inside it, once
// per press, with the control's entry; other presses do nothing.
TEST_F(ContainerLayout, RightClicksReachTheDelegateFromAnyChild)
{
    // The knob gets an empty label, yet its requests below are titled "KNEE", so here the title
    // does not come from this label.
    KnobContainer knob { productParameter(*processor, Index::knee), "", {} };
    OnOffContainer onOff { productParameter(*processor, Index::limiterOnOff), "Soft clip", {} };
    host.place(knob, { 0, 0, 76, 119 });
    host.place(onOff, { 100, 0, 110, 73 });
    knob.attach(processor->valueTreeState);
    onOff.attach(processor->valueTreeState);
    RecordingDelegate delegate;
    knob.delegate = &delegate;
    onOff.delegate = &delegate;
    // This value is compared again after all the presses, to show that right clicks leave the
    // slider's value alone.
    const double kneeBefore = knob.slider->getValue();

    const struct
    {
        juce::Component& target;
        juce::ModifierKeys mods;
        const char* title;  // null: no request
        Parameter* parameter;
    } cases[] = {
        { *knob.slider, rightButton(), "KNEE", productParameter(*processor, Index::knee) },
        { *onOff.button, rightButton(), "SOFT CLIP", productParameter(*processor, Index::limiterOnOff) },
        { onOff, rightButton(), "SOFT CLIP", productParameter(*processor, Index::limiterOnOff) },
        { *knob.titleLabel, rightButton(), "KNEE", productParameter(*processor, Index::knee) },
        { *onOff.titleLabel, leftButton(), nullptr, nullptr },
    };
    // The recorded requests are cleared before each press, so each case sees only the batches its
    // own press produced.
    for (const auto& c : cases)
    {
        delegate.requests.clear();
        press(c.target, c.mods);
        if (c.title == nullptr)
        {
            EXPECT_TRUE(delegate.requests.empty());
            continue;
        }
        // Each request is a batch of entries: a right click must yield exactly one batch holding
        // one entry. ASSERT stops the case before the [0] indexing if that is not so.
        ASSERT_EQ(delegate.requests.size(), 1u) << c.title;
        ASSERT_EQ(delegate.requests[0].size(), 1u);
        EXPECT_EQ(delegate.requests[0][0].title, c.title);
        EXPECT_EQ(delegate.requests[0][0].parameter, c.parameter);
        // Entries made from a plain control carry no custom range.
        EXPECT_FALSE(delegate.requests[0][0].hasCustomRange);
    }
    EXPECT_EQ(knob.slider->getValue(), kneeBefore);

    // Without a delegate nothing happens.
    knob.delegate = nullptr;
    // The requests are cleared first, so an empty list afterwards can only mean that the press
    // with no delegate sent nothing.
    delegate.requests.clear();
    press(*knob.slider, rightButton());
    EXPECT_TRUE(delegate.requests.empty());
}

// The second separator flag draws a tick at the right edge. It sits at the middle of the body
// below the title: 30.09 + (119 − 30.09) / 2 ≈ 74.5, so y = 74. The slider is hidden and the
// colour set to red, so red pixels can only come from the separator. The 4 × 3 box at x 72 holds
// the tick's red pixels, and the left 10 px have none.
TEST_F(ContainerLayout, SeparatorTicksAtTheBodyMiddle)
{
    KnobContainer knob { productParameter(*processor, Index::knee), "Knee", {} };
    host.place(knob, { 0, 0, 76, 119 });
    knob.separators = { false, true };
    knob.setColour(juce::Colour(0xffff0000));
    knob.slider->setVisible(false);
    const auto image = render(knob);
    const int y = static_cast<int>(30.09f + (119.0f - 30.09f) * 0.5f);
    const auto red = [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getAlpha() > 200; };
    EXPECT_GT(countPixels(image, { 72, y - 1, 4, 3 }, red), 0);
    EXPECT_EQ(countPixels(image, { 0, y - 3, 10, 7 }, red), 0);
}

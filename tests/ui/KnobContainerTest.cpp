/*
 * Tests KnobContainer and SliderContainer against a product processor. Each test writes straight
 * into the kernel's uiValues and uiFlags as the audio side would, then calls refresh() by hand in
 * place of a timer tick. The order is place, then attach, then publish and refresh.
 */
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/SliderContainer.h"

#include <gtest/gtest.h>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

// Each test gets a fresh processor. publish writes slot 0 of a parameter's uiValues, which is the
// value refresh polls.
class Knobs : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;

    void publish(int index, float value) { processor->kernel->uiValues[static_cast<std::size_t>(index)][0] = value; }
};

// The attack knob's live value (the kernel's effective attack) reaches the look on the
// next refresh, once; a knob without a live value is never polled.
TEST_F(Knobs, LiveValueReachesTheLookOnce)
{
    // The attack of band 0.
    const int attack = Index::bandBase(0) + Index::attackOffset;
    KnobContainer attackKnob { productParameter(*processor, attack), "Attack", {} };
    KnobContainer knee { productParameter(*processor, Index::knee), "Knee", {} };
    host.place(attackKnob, { 0, 0, 76, 119 });
    host.place(knee, { 80, 0, 76, 119 });
    attackKnob.attach(processor->valueTreeState);
    knee.attach(processor->valueTreeState);
    // attach decides whether a container polls a live value: the attack knob does, the knee does
    // not.
    EXPECT_TRUE(attackKnob.hasDisplayValue);
    EXPECT_FALSE(knee.hasDisplayValue);
    EXPECT_NE(attackKnob.attachment, nullptr);

    // The flag is raised along with the value. The rectangle lets the test see that copying a new
    // value empties the cached path.
    publish(attack, 0.25f);
    *processor->kernel->uiFlags[static_cast<std::size_t>(attack)] = 1;
    attackKnob.look.valuePath.addRectangle(0, 0, 1, 1);
    attackKnob.refresh();
    EXPECT_FLOAT_EQ(attackKnob.look.displayValue, 0.25f);
    EXPECT_TRUE(attackKnob.look.hasDisplayValue);
    EXPECT_TRUE(attackKnob.look.valuePath.isEmpty());

    // The same value again is not copied.
    attackKnob.look.displayValue = -7.0f;
    attackKnob.refresh();
    EXPECT_FLOAT_EQ(attackKnob.look.displayValue, -7.0f);

    // Nothing is polled while the container's display is off.
    publish(attack, 0.5f);
    attackKnob.displayEnabled = false;
    attackKnob.refresh();
    EXPECT_FLOAT_EQ(attackKnob.look.displayValue, -7.0f);
    // After re-enabling, the pending 0.5 arrives on the next refresh even though uiFlags was not
    // raised again.
    attackKnob.displayEnabled = true;
    attackKnob.refresh();
    EXPECT_FLOAT_EQ(attackKnob.look.displayValue, 0.5f);
}

TEST_F(Knobs, ActivityDotLightsAndDecaysInSevenTicks)
{
    KnobContainer knob { productParameter(*processor, Index::knee), "Knee", {} };
    knob.activityParameter = dynamic_cast<ParameterUI*>(processor->kernel->parameterList->slots[Index::sidechainMeter]);
    ASSERT_NE(knob.activityParameter, nullptr);
    host.place(knob, { 0, 0, 76, 119 });
    knob.attach(processor->valueTreeState);
    ASSERT_NE(knob.activitySource, nullptr);

    knob.refresh();
    EXPECT_FLOAT_EQ(knob.activityLevel, 0.0f);
    publish(Index::sidechainMeter, 1.0f);
    knob.refresh();
    EXPECT_FLOAT_EQ(knob.activityLevel, 1.0f);
    // refresh zeroes the source, so one trigger lights the dot once.
    EXPECT_FLOAT_EQ(*knob.activitySource, 0.0f);  // consumed

    // The cap of 100 makes a level that never falls end the loop instead of hanging. Seven
    // refreshes must bring 1.0 to 0.
    int ticks = 0;
    while (knob.activityLevel > 0.0f && ticks < 100)
    {
        knob.refresh();
        ++ticks;
    }
    EXPECT_EQ(ticks, 7);

    // A trigger while lit restarts at the new level at once.
    publish(Index::sidechainMeter, 1.0f);
    knob.refresh();
    knob.refresh();
    publish(Index::sidechainMeter, 0.7f);
    knob.refresh();
    // After two decaying ticks, a new trigger sets the level to exactly 0.7.
    EXPECT_FLOAT_EQ(knob.activityLevel, 0.7f);

    const auto image = render(knob);
    savePicture(onBackground(image), "knob-activity-dot");
}

TEST_F(Knobs, SliderWithoutHostParameterMovesFreely)
{
    HostClassParameters records;
    SliderContainer slider { records.get("Level"), "Level", {} };
    host.place(slider, { 0, 0, 76, 238 });
    // A "Level" record from HostClassParameters has no match in the product's valueTreeState, so
    // attach leaves no attachment and no display value.
    slider.attach(processor->valueTreeState);  // the product has no "Level"
    EXPECT_EQ(slider.attachment, nullptr);
    EXPECT_FALSE(slider.hasDisplayValue);
}

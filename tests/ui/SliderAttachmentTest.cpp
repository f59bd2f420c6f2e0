#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/SliderContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
struct AttachedFader
{
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    MetricsHost host;
    SliderContainer fader { productParameter(*processor, Index::knee), "Knee", {} };
    juce::RangedAudioParameter& parameter = *processor->valueTreeState.getParameter("Knee");

    AttachedFader()
    {
        host.place(fader, { 0, 0, 76, 240 });
        fader.attach(processor->valueTreeState);
    }

    double shown(float normalised) const { return static_cast<double>(parameter.convertFrom0to1(normalised)); }
};
} // namespace

// Host automation on another thread while the message thread polls (and reads the slider):
// the other thread only records, and the slider ends at the last value the host sent.
TEST(SliderAttachmentThreaded, ChangesFromAnotherThreadReachTheSliderOnThePoll)
{
    AttachedFader f;
    ASSERT_NE(f.fader.attachment, nullptr);
    constexpr float last = 0.3f;
    std::atomic<bool> done { false };
    std::thread hostThread { [&] {
        for (int i = 0; i < 2000; ++i)
            f.parameter.setValueNotifyingHost(static_cast<float>(i % 100) / 100.0f);
        f.parameter.setValueNotifyingHost(last);
        done.store(true);
    } };
    auto& slider = *f.fader.slider;
    bool inRange = true;
    while (!done.load())
    {
        f.fader.attachment->poll();
        inRange = inRange && slider.getValue() >= slider.getMinimum() && slider.getValue() <= slider.getMaximum();
    }
    hostThread.join();
    EXPECT_TRUE(inRange);
    f.fader.attachment->poll();
    EXPECT_DOUBLE_EQ(f.fader.slider->getValue(), f.shown(last));
}

// A change on the message thread shows without a poll; a drag is one change gesture and one
// undo step of its own, apart from the change before it.
TEST(SliderAttachment, MessageThreadChangeShowsAtOnceAndADragIsOneUndoStep)
{
    AttachedFader f;
    auto& undo = f.processor->undoManager;
    auto& slider = *f.fader.slider;
    f.processor->copyState();
    undo.clearUndoHistory();

    f.parameter.setValueNotifyingHost(0.2f);
    EXPECT_DOUBLE_EQ(slider.getValue(), f.shown(0.2f));
    f.processor->copyState();

    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float) override {}
        void parameterGestureChanged(int, bool starting) override { log += starting ? "(" : ")"; }
        std::string log;
    } gestures;
    f.parameter.addListener(&gestures);
    const float x = static_cast<float>(slider.getWidth()) * 0.5f;
    const float h = static_cast<float>(slider.getHeight());
    slider.mouseDown(mouseEvent(slider, { x, h * 0.4f }, leftButton()));
    slider.mouseDrag(mouseEvent(slider, { x, h * 0.3f }, leftButton()));
    f.processor->copyState();  // the tree takes values during the drag too
    slider.mouseDrag(mouseEvent(slider, { x, h * 0.2f }, leftButton()));
    slider.mouseUp(mouseEvent(slider, { x, h * 0.2f }, leftButton()));
    f.parameter.removeListener(&gestures);
    f.processor->copyState();
    EXPECT_EQ(gestures.log, "()");
    const float dragged = f.parameter.getValue();
    EXPECT_GT(dragged, 0.5f);
    EXPECT_DOUBLE_EQ(slider.getValue(), f.shown(dragged));

    ASSERT_TRUE(undo.undo());
    EXPECT_FLOAT_EQ(f.parameter.getValue(), 0.2f);
    EXPECT_DOUBLE_EQ(slider.getValue(), f.shown(0.2f));
    ASSERT_TRUE(undo.redo());
    EXPECT_FLOAT_EQ(f.parameter.getValue(), dragged);
}

#include "tests/ui/ControlFamilyFixture.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/containers/XYControlContainers.h"

#include <gtest/gtest.h>

using namespace uitest;
using namespace family;

namespace
{
struct Pads : ::testing::Test
{
    void set(int index, float plain) { setPlainValue(processor.valueTreeState, processor.id(index), plain); }
    float get(int index) { return plainValue(processor.valueTreeState, processor.id(index)); }

    // The control at index, built, placed at 200 x 200 and attached.
    std::unique_ptr<UIContainer> open(int index)
    {
        auto c = buildFromDesign(processor, index);
        host.place(*c, { 0, 0, 200, 200 });
        c->attach(processor.valueTreeState);
        c->refresh();
        return c;
    }

    static XYControlView& padOf(UIContainer& c) { return *findChild<XYControlView>(c); }

    FamilyProcessor processor;
    MetricsHost host;
};

void pressAt(juce::Component& view, juce::Point<float> p, juce::ModifierKeys mods = leftButton())
{
    view.mouseDown(mouseEvent(view, p, mods));
}
void dragTo(juce::Component& view, juce::Point<float> p) { view.mouseDrag(mouseEvent(view, p, leftButton())); }
void releaseAt(juce::Component& view, juce::Point<float> p, juce::ModifierKeys mods = leftButton())
{
    view.mouseUp(mouseEvent(view, p, mods));
}
} // namespace

// Dragged far outside, both parameters sit at their range ends; a release without hold
// sends them to the rest position (the plain pad's minimum, the MIDI pad's middle), with
// hold they stay. The whole gesture is one undo step.
TEST_F(Pads, DragOutsideAndRelease)
{
    const struct
    {
        int x, y, hold;
        float holdValue;
        float restX, restY;  // after the release
    } cases[] = {
        { padX, padY, -1, 0.0f, 0.0f, 0.0f },
        { midiX, midiY, midiHold, 0.0f, 0.5f, 0.5f },
        { midiX, midiY, midiHold, 1.0f, 1.0f, 0.0f },  // held where it was let go
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(processor.id(c.x) + " hold " + juce::String(c.holdValue));
        if (c.hold >= 0)
            set(c.hold, c.holdValue);
        set(c.x, 0.3f);
        set(c.y, 0.6f);
        auto container = open(c.x);
        auto& pad = padOf(*container);
        processor.copyState();
        processor.undoManager.clearUndoHistory();

        pressAt(pad, pad.getLocalBounds().getCentre().toFloat());
        dragTo(pad, { -500.0f, -500.0f });
        EXPECT_EQ(get(c.x), 0.0f);
        EXPECT_EQ(get(c.y), 1.0f);
        dragTo(pad, { 5000.0f, 5000.0f });
        EXPECT_EQ(get(c.x), 1.0f);
        EXPECT_EQ(get(c.y), 0.0f);
        EXPECT_EQ(pad.positionX, 1.0f);
        EXPECT_EQ(pad.positionY, 0.0f);
        releaseAt(pad, { 5000.0f, 5000.0f });
        EXPECT_EQ(get(c.x), c.restX);
        EXPECT_EQ(get(c.y), c.restY);
        EXPECT_FALSE(pad.dragging);

        processor.copyState();
        ASSERT_TRUE(processor.undoManager.canUndo());
        processor.undoManager.undo();
        EXPECT_FLOAT_EQ(get(c.x), 0.3f);
        EXPECT_FLOAT_EQ(get(c.y), 0.6f);
        EXPECT_FALSE(processor.undoManager.canUndo()) << "one step";
    }
}

// A right press moves nothing and offers both parameters. Attaching writes nothing, also
// when the MIDI pad's hold is off (its handle then rests in the middle); turned off by the
// host, hold moves the handle to the middle at the next tick and leaves the parameters.
TEST_F(Pads, RightClickAttachAndHoldWriteNothing)
{
    set(midiX, 0.2f);
    set(midiY, 0.9f);
    set(midiHold, 0.0f);
    for (const int index : { padX, midiX })
    {
        SCOPED_TRACE(processor.id(index));
        std::vector<float> before;
        for (int i = 0; i < count; ++i)
            if (processor.record(i) != nullptr)
                before.push_back(get(i));
        auto container = open(index);
        RecordingDelegate delegate;
        container->delegate = &delegate;
        auto& pad = padOf(*container);
        const float x = pad.positionX, y = pad.positionY;
        if (index == midiX)
        {
            EXPECT_EQ(std::pair(x, y), std::pair(0.5f, 0.5f));
        }
        press(pad, rightButton());
        releaseAt(pad, { 10.0f, 10.0f }, rightButton());
        EXPECT_EQ(pad.positionX, x);
        EXPECT_EQ(pad.positionY, y);
        ASSERT_EQ(delegate.requests.size(), 1u);
        ASSERT_EQ(delegate.requests[0].size(), 2u);
        EXPECT_EQ(delegate.requests[0][0].parameter, processor.record(index));
        EXPECT_EQ(delegate.requests[0][1].parameter, processor.record(index + 1));
        EXPECT_EQ(delegate.requests[0][0].title, index == padX ? "PAD X" : "MIDI X");

        std::vector<float> after;
        for (int i = 0; i < count; ++i)
            if (processor.record(i) != nullptr)
                after.push_back(get(i));
        EXPECT_EQ(after, before);
    }

    set(midiHold, 1.0f);
    auto midi = open(midiX);
    auto& pad = padOf(*midi);
    EXPECT_FLOAT_EQ(pad.positionX, 0.2f);
    EXPECT_FLOAT_EQ(pad.positionY, 0.9f);
    set(midiHold, 0.0f);
    EXPECT_FLOAT_EQ(pad.positionX, 0.2f) << "before the tick";
    midi->refresh();
    EXPECT_EQ(pad.positionX, 0.5f);
    EXPECT_EQ(pad.positionY, 0.5f);
    EXPECT_FLOAT_EQ(get(midiX), 0.2f);
    EXPECT_FLOAT_EQ(get(midiY), 0.9f);
    // Host changes move the handle at the next tick.
    set(midiX, 0.75f);
    midi->refresh();
    EXPECT_FLOAT_EQ(pad.positionX, 0.75f);
}

// The plain pad shows only its frame until it is pressed; the MIDI pad shows its handle
// and crosshair always.
TEST_F(Pads, ContentWhileDragging)
{
    auto plain = open(padX);
    auto& pad = padOf(*plain);
    const auto lit = [](juce::Colour c) { return c.getAlpha() > 0; };
    const auto inside = pad.getLocalBounds().reduced(4);
    EXPECT_EQ(countPixels(render(pad), inside, lit), 0);
    pressAt(pad, { 150.0f, 40.0f });
    EXPECT_GT(countPixels(render(pad), inside, lit), inside.getWidth() * inside.getHeight() / 2);
    releaseAt(pad, { 150.0f, 40.0f });

    auto midi = open(midiX);
    auto& midiPad = padOf(*midi);
    const auto image = render(midiPad);
    const auto centre = midiPad.getLocalBounds().getCentre();
    EXPECT_TRUE(near(image.getPixelAt(centre.x, centre.y), juce::Colour(Palette::accent), 16));
    EXPECT_GT(image.getPixelAt(centre.x, 3).getAlpha(), 0) << "crosshair";
}

// The filter pad: the frequency follows the pointer through pitch, the resonance linearly,
// a release leaves both where they were, and the read-out shows them limited to the view.
TEST_F(Pads, FilterPadDragsThroughPitchAndLatches)
{
    auto container = open(filterFrequency);
    auto& filter = *findChild<FilterView>(*container);
    const float w = static_cast<float>(filter.getWidth()), h = static_cast<float>(filter.getHeight());

    pressAt(filter, { 0.0f, 0.0f });
    EXPECT_NEAR(get(filterFrequency), 20.0f, 1e-2f);
    EXPECT_EQ(get(filterResonance), 24.0f);
    const float px = std::floor(0.5f * w), py = std::floor(0.75f * h);
    dragTo(filter, { px, py });
    // Evenly in pitch: the middle of the pad is the geometric middle of the range.
    const float nx = px / w, ny = 1.0f - py / h;
    EXPECT_NEAR(get(filterFrequency), 20.0f * std::pow(1000.0f, nx), 0.5f);
    EXPECT_NEAR(get(filterResonance), -24.0f + 48.0f * ny, 1e-3f);
    const float frequency = get(filterFrequency), resonance = get(filterResonance);
    releaseAt(filter, { px, py });
    EXPECT_EQ(get(filterFrequency), frequency);
    EXPECT_EQ(get(filterResonance), resonance);

    set(filterFrequency, 1000.0f);
    set(filterResonance, -3.0f);
    container->refresh();
    render(*container);
    EXPECT_EQ(filter.readout->getText(), "F: 1000Hz / Q: -3.00dB");
    const std::pair<std::pair<float, float>, const char*> readouts[] = {
        { { 30000.0f, -30.0f }, "F: 21940Hz / Q: -24.00dB" },
        { { 5.0f, 30.0f }, "F: 12Hz / Q: 24.00dB" },
        { { 440.4f, 0.126f }, "F: 440Hz / Q: 0.13dB" },
    };
    for (const auto& [values, text] : readouts)
        EXPECT_EQ(FilterView::readoutText(values.first, values.second), text);
}

// The pad with the engage centre: held, the engage parameter is 1 and the read-out shows
// the time for y (2000 ms at the top, 50 ms at the bottom); the release switches it off and
// shows the handle at the lower left, leaving x and y alone. A right press engages nothing.
TEST_F(Pads, QuarrowEngagesWhileHeld)
{
    auto container = open(quarrowX);
    auto& pad = *findChild<QuarrowXYControlView>(*container);
    const float w = static_cast<float>(pad.getWidth()), h = static_cast<float>(pad.getHeight());

    pressAt(pad, { 0.25f * w, 0.0f }, rightButton());
    EXPECT_EQ(get(quarrowEngage), 0.0f);
    EXPECT_EQ(pad.positionY, 0.0f);

    pressAt(pad, { 0.25f * w, 0.0f });
    EXPECT_EQ(get(quarrowEngage), 1.0f);
    render(pad);
    EXPECT_EQ(pad.upperLabel->getText(), "2000ms");
    const float px = std::floor(0.75f * w);
    dragTo(pad, { px, h });
    render(pad);
    EXPECT_EQ(pad.upperLabel->getText(), "50ms");
    const float x = get(quarrowX), y = get(quarrowY);
    EXPECT_FLOAT_EQ(x, px / w);
    EXPECT_EQ(y, 0.0f);

    releaseAt(pad, { px, h });
    EXPECT_EQ(get(quarrowEngage), 0.0f);
    EXPECT_EQ(pad.positionX, 0.0f);
    EXPECT_EQ(pad.positionY, 0.0f);
    EXPECT_EQ(get(quarrowX), x);
    EXPECT_EQ(get(quarrowY), y);
    render(pad);
    EXPECT_EQ(pad.upperLabel->getText(), "");

    const std::pair<float, float> exponents[] = { { 0.5f, 1.0f }, { 1.0f, 1.0f / 2.2f }, { 0.0f, 5.0f }, { 0.75f, 1.0f / 1.6f } };
    for (const auto& [position, exponent] : exponents)
        EXPECT_FLOAT_EQ(QuarrowXYControlView::curveExponent(position), exponent) << position;
}

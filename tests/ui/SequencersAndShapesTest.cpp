#include "tests/ui/ControlFamilyFixture.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/containers/EnvelopeContainers.h"
#include "ui/framework/containers/MeterContainers.h"
#include "ui/framework/containers/SequencerContainers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;
using namespace family;

namespace
{
struct Family : ::testing::Test
{
    void set(int index, float plain) { setPlainValue(processor.valueTreeState, processor.id(index), plain); }
    float get(int index) { return plainValue(processor.valueTreeState, processor.id(index)); }

    template <typename C>
    std::unique_ptr<C> open(int index, juce::Rectangle<int> bounds)
    {
        auto built = buildFromDesign(processor, index);
        auto* typed = dynamic_cast<C*>(built.get());
        EXPECT_NE(typed, nullptr);
        built.release();
        std::unique_ptr<C> c { typed };
        host.place(*c, bounds);
        c->attach(processor.valueTreeState);
        c->refresh();
        return c;
    }

    FamilyProcessor processor;
    MetricsHost host;
};

// The vertices of a path, in order.
std::vector<juce::Point<float>> pointsOf(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it { path }; it.next();)
        if (it.elementType != juce::Path::Iterator::closePath)
            points.push_back({ it.x1, it.y1 });
    return points;
}

void mouse(juce::Component& target, void (juce::Component::*handler)(const juce::MouseEvent&), juce::Point<float> p,
           juce::ModifierKeys mods = leftButton())
{
    (target.*handler)(mouseEvent(target, p, mods));
}
} // namespace

// 32 parameters: values and shapes, footers 12 % high; a right click offers the parameter
// under the pointer (the shape in the footer). 16 parameters: no shapes, no footers.
TEST_F(Family, CurveSequencerLayoutAndRightClicks)
{
    auto curve = open<CurveSequencerContainer>(curveLevelFirst, { 0, 0, 640, 300 });
    RecordingDelegate delegate;
    curve->delegate = &delegate;
    auto& grid = *curve->grid;
    ASSERT_EQ(curve->steps.size(), 16u);
    const auto& step = *curve->steps[5];
    EXPECT_EQ(step.getBounds().getHeight(), grid.getHeight());
    EXPECT_NEAR(static_cast<float>(step.footer->getHeight()) / static_cast<float>(step.getHeight()), 0.12f, 0.01f);
    EXPECT_NEAR(step.footer->getBottom(), step.getHeight(), 1);

    const float column = (5.5f / 16.0f) * static_cast<float>(grid.getWidth());
    const std::pair<float, int> presses[] = { { 0.95f, curveShapeFirst + 5 }, { 0.5f, curveLevelFirst + 5 } };
    for (const auto& [y, index] : presses)
    {
        const auto e = mouseEvent(grid, { column, y * static_cast<float>(grid.getHeight()) }, rightButton());
        grid.mouseDown(e);
        curve->mouseDown(e);
        ASSERT_FALSE(delegate.requests.empty());
        ASSERT_EQ(delegate.requests.back().size(), 1u);
        EXPECT_EQ(delegate.requests.back()[0].parameter, processor.record(index));
        EXPECT_EQ(delegate.requests.back()[0].title, processor.id(index)) << "the name as it stands";
    }
    EXPECT_EQ(processor.id(curveShapeFirst + 5), "CurveShape6");
    EXPECT_EQ(curveShapeFirst + 5, curveLevelFirst + 21) << "the 22nd parameter of the list";

    std::vector<Parameter*> sixteen;
    for (int i = 1; i < 16; ++i)
        sixteen.push_back(processor.record(curveLevelFirst + i));
    CurveSequencerContainer plain { processor.record(curveLevelFirst), sixteen, "Curve" };
    host.place(plain, { 0, 0, 640, 300 });
    EXPECT_EQ(plain.steps[3]->footer->getHeight(), 0);
    EXPECT_EQ(plain.steps[3]->shapeRecord, nullptr);
    EXPECT_EQ(plain.grid->curveFraction, 1.0f);
}

// Footer clicks cycle the shape; a drag from a footer copies its shape to every step the
// pointer passes and cycles nothing; values follow the pointer, limited to 0..1.
TEST_F(Family, CurveSequencerDrawingGestures)
{
    for (int i = 0; i < 16; ++i)
        set(curveShapeFirst + i, 0.0f);
    auto curve = open<CurveSequencerContainer>(curveLevelFirst, { 0, 0, 640, 300 });
    auto& grid = *curve->grid;
    const float h = static_cast<float>(grid.getHeight());
    const auto x = [&grid](float column) { return (column + 0.5f) / 16.0f * static_cast<float>(grid.getWidth()); };
    const float footer = 0.95f * h;

    for (const float expected : { 1.0f, 2.0f, 3.0f, 4.0f, 0.0f })
    {
        mouse(grid, &juce::Component::mouseDown, { x(3), footer });
        mouse(grid, &juce::Component::mouseUp, { x(3), footer });
        EXPECT_EQ(get(curveShapeFirst + 3), expected);
    }
    set(curveShapeFirst + 3, 2.0f);
    mouse(grid, &juce::Component::mouseDown, { x(3), footer });
    for (const float column : { 4.0f, 5.0f, 6.0f, 7.0f })
        mouse(grid, &juce::Component::mouseDrag, { x(column), footer });
    mouse(grid, &juce::Component::mouseUp, { x(7), footer });
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(get(curveShapeFirst + i), i >= 3 && i <= 7 ? 2.0f : 0.0f) << i;

    mouse(grid, &juce::Component::mouseDown, { x(2), 0.5f * h });
    EXPECT_NEAR(get(curveLevelFirst + 2), (0.88f - 0.5f) / 0.88f, 1e-5f);
    mouse(grid, &juce::Component::mouseDrag, { x(2), -50.0f });
    EXPECT_EQ(get(curveLevelFirst + 2), 1.0f);
    mouse(grid, &juce::Component::mouseDrag, { x(2), footer });
    EXPECT_EQ(get(curveLevelFirst + 2), 0.0f);
    mouse(grid, &juce::Component::mouseDrag, { x(9), -5.0f });
    EXPECT_EQ(get(curveLevelFirst + 9), 1.0f) << "the drag draws over every step it passes";
    mouse(grid, &juce::Component::mouseUp, { x(9), -5.0f });
    EXPECT_EQ(get(curveShapeFirst + 9), 0.0f);
}

// Each step's curve ends where the next one starts (the last wraps to the first), or at 1
// when the next starts from the top; steps alternate between the accent colour and its
// darker shade; a fed playhead moves from step to step.
TEST_F(Family, CurveSequencerNeighboursColoursAndPlayhead)
{
    set(curveShapeFirst, 1.0f);
    auto curve = open<CurveSequencerContainer>(curveLevelFirst, { 0, 0, 640, 300 });
    auto& steps = curve->steps;
    EXPECT_FLOAT_EQ(steps[15]->nextValue, get(curveLevelFirst));
    EXPECT_FLOAT_EQ(steps[6]->nextValue, get(curveLevelFirst + 7));
    set(curveShapeFirst, 3.0f);
    curve->refresh();
    EXPECT_EQ(steps[15]->nextValue, 1.0f);
    set(curveLevelFirst + 7, 0.125f);
    EXPECT_NE(steps[6]->nextValue, 0.125f) << "the listener only records";
    curve->refresh();
    EXPECT_EQ(steps[6]->nextValue, 0.125f);

    const juce::Colour c { 0xffff6759 };
    curve->setColour(c);
    EXPECT_EQ(CurveSequencerContainer::groupShade(c), juce::Colour(0xffc44f44));
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        const auto expected = i % 2 == 0 ? c : juce::Colour(0xffc44f44);
        EXPECT_EQ(steps[i]->colour, expected) << i;
        EXPECT_EQ(steps[i]->footer->colour, expected) << i;
    }

    float play[2] = { 5.25f, 0.5f };
    curve->playSource = play;
    const auto playheads = [&] {
        curve->refresh();
        std::vector<int> at;
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i]->playPosition.x >= 0.0f)
                at.push_back(static_cast<int>(i));
        return at;
    };
    EXPECT_EQ(playheads(), std::vector<int> { 5 });
    EXPECT_EQ(steps[5]->playPosition, juce::Point<float>(0.25f, 0.5f));
    play[0] = 6.5f;
    play[1] = 0.25f;
    EXPECT_EQ(playheads(), std::vector<int> { 6 });
    EXPECT_EQ(steps[6]->playPosition, juce::Point<float>(0.5f, 0.25f));
    play[0] = -1.0f;
    EXPECT_TRUE(playheads().empty()) << "stopped";
    curve->setInactive(true);
    play[0] = 2.0f;
    EXPECT_TRUE(playheads().empty()) << "an inactive sequencer shows no playhead";
    EXPECT_TRUE(curve->grid->inactive);
    EXPECT_TRUE(steps[4]->footer->inactive);
    curve->setInactive(false);
    curve->playSource = nullptr;
    curve->refresh();

    // A flash fades over its length in ticks.
    steps[2]->flashing = true;
    steps[2]->flashLength = 4.0f;
    std::vector<float> highlights;
    for (int t = 0; t < 6; ++t)
    {
        curve->refresh();
        highlights.push_back(steps[2]->highlight);
    }
    const std::vector<float> expected { 0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f };
    for (std::size_t t = 0; t < expected.size(); ++t)
        EXPECT_NEAR(highlights[t], expected[t], 1e-6f) << t;
    EXPECT_FALSE(steps[2]->flashing);
}

// The step sequencer shows 16 steps of 20; a click toggles a step between its range's ends
// (also after a move of less than 0.5 % of its height), a drag sets it; a right click
// offers the step's own parameter.
TEST_F(Family, StepSequencerStepsClicksAndDrags)
{
    std::vector<Parameter*> extras;
    for (int i = 1; i < 16; ++i)
        extras.push_back(processor.record(stepFirst + i));
    for (const int i : { attack, decay, sustain, release })
        extras.push_back(processor.record(i));
    StepSequencerContainer sequencer { processor.record(stepFirst), extras, "Steps" };
    host.place(sequencer, { 0, 0, 480, 200 });
    RecordingDelegate delegate;
    sequencer.delegate = &delegate;
    sequencer.attach(processor.valueTreeState);
    ASSERT_EQ(sequencer.steps.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(sequencer.steps[i]->isVisible(), i < 16) << i;
    EXPECT_NEAR(sequencer.steps[15]->getRight(), sequencer.getWidth() - sequencer.rightMargin(), 2.0f);

    auto& step = *sequencer.steps[2];
    const float h = static_cast<float>(step.getHeight());
    set(stepFirst + 2, 0.5f);
    const struct
    {
        float dragTo;  // where the release is, in pixels from the press at y = 50
        float expected;
    } gestures[] = {
        { 0.0f, 0.0f },           // a click on a lit step
        { 0.0f, 1.0f },           // and again
        { 0.4f, 0.0f },           // a move under 0.5 % of the height is still a click
        { 25.0f - 50.0f, 0.0f },  // a drag
        { 2.0f * h, 0.0f },       // below the step
    };
    for (const auto& g : gestures)
    {
        mouse(step, &juce::Component::mouseDown, { 5.0f, 50.0f });
        const float y = 50.0f + g.dragTo;
        if (g.dragTo != 0.0f)
            mouse(step, &juce::Component::mouseDrag, { 5.0f, y });
        mouse(step, &juce::Component::mouseUp, { 5.0f, y });
        const float expected = g.dragTo == 25.0f - 50.0f ? 1.0f - 25.0f / h : g.expected;
        EXPECT_NEAR(get(stepFirst + 2), expected, 1e-6f) << g.dragTo;
    }

    press(step, rightButton());
    ASSERT_EQ(delegate.requests.size(), 1u);
    EXPECT_EQ(delegate.requests[0][0].parameter, processor.record(stepFirst + 2));
    EXPECT_EQ(delegate.requests[0][0].title, "STEP3");

    step.flashActive = true;
    std::vector<float> alphas;
    for (int t = 0; t < 12; ++t)
    {
        sequencer.refresh();
        alphas.push_back(step.flashAlpha);
    }
    EXPECT_FLOAT_EQ(alphas[0], 0.8f);
    EXPECT_FLOAT_EQ(alphas[5], 0.4f);
    EXPECT_EQ(alphas[11], 0.0f);
    EXPECT_FALSE(step.flashActive);
}

//==============================================================================
// Lamps in one column, each in its own slot; 40 % at level 0, full at 1. In decay mode a
// trigger is consumed and the lamp fades: 1 -> 0.88 -> ... -> 0 within a few ticks.
TEST_F(Family, LedLampsAndDecay)
{
    LEDView leds;
    leds.setSize(20, 100);
    leds.setLampCount(4);
    leds.colour = juce::Colours::white;
    EXPECT_EQ(leds.lampBounds(0), juce::Rectangle<float>(4.0f, 6.5f, 12.0f, 12.0f));
    EXPECT_EQ(leds.lampBounds(3), juce::Rectangle<float>(4.0f, 81.5f, 12.0f, 12.0f));
    leds.levels = { 0.0f, 1.0f, 0.5f, 7.0f };
    const auto image = render(leds);
    const juce::uint8 alphas[] = { 102, 255, 179, 255 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.getPixelAt(10, 12 + 25 * i).getAlpha(), alphas[i]) << i;
    EXPECT_EQ(image.getPixelAt(1, 12).getAlpha(), 0) << "outside the lamp";

    LEDContainer led { dynamic_cast<ParameterUI*>(processor.slot(activity)), "" };
    led.attach(processor.valueTreeState);
    led.view->decay = true;
    float* trigger = processor.displayValues(activity);
    trigger[0] = 1.0f;
    led.refresh();
    EXPECT_EQ(led.view->levels[0], 1.0f);
    EXPECT_EQ(trigger[0], 0.0f) << "consumed";
    led.refresh();
    EXPECT_FLOAT_EQ(led.view->levels[0], 0.88f);
    int ticks = 1;
    while (led.view->levels[0] > 0.0f && ticks < 10)
    {
        led.refresh();
        ++ticks;
    }
    EXPECT_LE(ticks, 4);
}

// The curve: a straight line at 0, through the middle in bipolar mode, finite at the ends of
// the amount's range, its inverse undoing it. A diagonal drag changes the amount by half
// the diagonal per 1; a drag across the diagonal changes nothing; a double click restores
// the default; the right button changes nothing.
TEST_F(Family, SimpleCurveShapeAndDrags)
{
    SimpleCurveView view;
    view.setSize(100, 100);
    for (const float a : { -1.0f, -0.999f, -0.5f, 0.0f, 0.3f, 1.0f })
    {
        for (const float hIn : { -1.0f, -0.4f, 0.0f, 0.2f, 1.0f })
        {
            const float y = SimpleCurveView::curve(hIn, a);
            ASSERT_TRUE(std::isfinite(y)) << a << " " << hIn;
            EXPECT_NEAR(SimpleCurveView::inverse(y, a), hIn, 1e-3f) << a << " " << hIn;
        }
        for (const bool bipolar : { false, true })
        {
            view.bipolar = bipolar;
            const auto points = pointsOf(view.curvePath(view.getLocalBounds().toFloat(), a));
            for (const auto& p : points)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << a;
            if (bipolar)
            {
                EXPECT_NEAR(points[51].y, 50.0f, 1e-3f) << "the middle at the middle, " << a;
            }
        }
    }
    view.bipolar = false;
    for (const auto& p : pointsOf(view.curvePath(view.getLocalBounds().toFloat(), 0.0f)))
        EXPECT_NEAR(p.x + p.y, 100.0f, 1e-3f) << "straight from bottom left to top right";

    view.valueTreeState = &processor.valueTreeState;
    view.parameter = processor.valueTreeState.getParameter("CurveAmount");
    view.defaultValue = 0.5f;
    const struct
    {
        juce::Point<float> to;
        float change;
    } drags[] = { { { 60.0f, 60.0f }, 0.2f }, { { 60.0f, 40.0f }, 0.0f }, { { 40.0f, 40.0f }, -0.2f } };
    for (const auto& d : drags)
    {
        set(curveAmount, 0.1f);
        mouse(view, &juce::Component::mouseDown, { 50.0f, 50.0f });
        mouse(view, &juce::Component::mouseDrag, d.to);
        EXPECT_NEAR(get(curveAmount), 0.1f + d.change, 1e-3f) << d.to.toString();
    }
    view.mouseDoubleClick(mouseEvent(view, { 50.0f, 50.0f }, leftButton()));
    EXPECT_FLOAT_EQ(get(curveAmount), 0.5f);
    mouse(view, &juce::Component::mouseDown, { 50.0f, 50.0f }, rightButton());
    mouse(view, &juce::Component::mouseDrag, { 90.0f, 90.0f }, rightButton());
    EXPECT_FLOAT_EQ(get(curveAmount), 0.5f);
}

// The curve container: the mode switch in the bottom right (0.2 of the width, 0.25 of the
// height per option), bipolar while the mode is not 0, the kernel's points and live value
// taken on the tick.
TEST_F(Family, SimpleCurveContainerSwitchAndDisplayValues)
{
    auto curve = open<SimpleCurveContainer>(curveAmount, { 0, 0, 300, 200 });
    ASSERT_NE(curve->switchContainer, nullptr);
    const auto body = curve->view->getBounds();
    const auto radio = curve->switchContainer->getBounds();
    EXPECT_NEAR(radio.getWidth(), 0.2f * static_cast<float>(body.getWidth()), 1.0f);
    EXPECT_NEAR(radio.getHeight(), 0.5f * static_cast<float>(body.getHeight()), 1.0f);
    EXPECT_NEAR(radio.getRight(), body.getRight(), 1);
    EXPECT_NEAR(radio.getBottom(), body.getBottom(), 1);
    EXPECT_EQ(curve->switchContainer->look.maxTextLength, 3);

    EXPECT_FALSE(curve->view->bipolar);
    set(curveMode, 1.0f);
    EXPECT_FALSE(curve->view->bipolar) << "before the tick";
    curve->refresh();
    EXPECT_TRUE(curve->view->bipolar);
    set(curveMode, 0.0f);
    curve->refresh();
    EXPECT_FALSE(curve->view->bipolar);

    processor.displayValues(curvePoints)[0] = 0.25f;
    processor.displayValues(curveAmount)[0] = 0.75f;  // normalised
    curve->refresh();
    EXPECT_EQ(curve->view->pointSnapshots[0], 0.25f);
    EXPECT_FLOAT_EQ(curve->view->displayValue, 0.5f);
    EXPECT_FLOAT_EQ(curve->view->defaultValue, 0.5f);
}

//==============================================================================
// One slider per parameter: four envelope sliders under the outline, a fifth "Velocity"
// slider titled and narrowed; the outline follows the sliders; a right click offers the
// parameter of the column under the pointer.
TEST_F(Family, EnvelopeSlidersOutlineAndRightClick)
{
    auto adsr = open<ADSRContainer>(attack, { 0, 0, 500, 200 });
    ASSERT_EQ(adsr->sliders.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(adsr->sliders[i]->showTitle) << i;
    EXPECT_EQ(adsr->sliders[4]->name, "VELOCITY");
    EXPECT_TRUE(adsr->sliders[4]->showTitle);
    const auto fourth = adsr->sliders[3]->getBounds(), fifth = adsr->sliders[4]->getBounds();
    const float shift = 0.075f * 500.0f / 5.0f;
    EXPECT_NEAR(fifth.getX() - fourth.getX(), fourth.getWidth() + shift, 1.5f);
    EXPECT_NEAR(fifth.getWidth(), fourth.getWidth() - shift, 1.5f);
    EXPECT_EQ(adsr->shape->getX(), adsr->sliders[0]->getX());
    EXPECT_NEAR(adsr->shape->getRight(), fourth.getRight(), 2);

    EXPECT_FLOAT_EQ(adsr->shape->sustain, 0.6f);
    set(sustain, 0.25f);
    EXPECT_FLOAT_EQ(adsr->shape->sustain, 0.25f);
    EXPECT_FLOAT_EQ(adsr->shape->attack, 0.3f);

    RecordingDelegate delegate;
    adsr->delegate = &delegate;
    const auto e = mouseEvent(*adsr, { 0.5f * 500.0f, 150.0f }, rightButton());
    adsr->mouseDown(e);
    ASSERT_EQ(delegate.requests.size(), 1u);
    EXPECT_EQ(delegate.requests[0][0].parameter, processor.record(sustain));
    EXPECT_EQ(delegate.requests[0][0].title, "Sustain");

    ADSRShape shape;
    shape.setSize(400, 100);
    shape.attack = 1.0f;
    shape.decay = 0.0f;
    shape.sustain = 0.5f;
    shape.release = 1.0f;
    const std::vector<juce::Point<float>> outline { { 0, 100 }, { 100, 0 }, { 100, 50 }, { 200, 50 }, { 400, 100 } };
    EXPECT_EQ(pointsOf(shape.outline()), outline);
}

/*
 * Checks two display containers built by ContainerBuilder over a RangesProcessor, reading their
 * state directly and driving them with synthetic mouse events. For the waveshaper,
 * WaveshaperWindow::buildCurve is checked point by point, along with the grid-line positions it
 * stores, the two-parameter drag, and the layout and inactive style inside its container. For the
 * phaser, the tests cover the pitch-to-fraction grid mapping, the relative pitch drag and the
 * notch-bar geometry. The picture tests place each container in a MetricsHost at two editor
 * heights, render it over the editor ground, save a PNG, and probe pixels for colours.
 */
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/ParameterCurves.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/PhaserViewContainer.h"
#include "ui/framework/containers/WaveshaperViewContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace uitest;

namespace
{
// Takes the first point of each path element and skips closePath. Each move or line element gives
// its end point, while a curve element gives only its first control point.
std::vector<juce::Point<float>> vertices(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it { path }; it.next();)
        if (it.elementType != juce::Path::Iterator::closePath)
            points.emplace_back(it.x1, it.y1);
    return points;
}

// A plain-unit parameter spec, so the waveshaper fixture can list its ranges compactly.
RangesProcessor::Spec spec(const char* id, float minimum, float maximum, float initial)
{
    return { id, minimum, maximum, initial, kUnitPlain };
}
} // namespace

class WaveshaperView : public ::testing::Test
{
protected:
    RangesProcessor processor { { spec("Shape", 0.0f, 1.0f, 0.0f), spec("Drive", 0.0f, 100.0f, 50.0f),
                                  spec("Bias", -1.0f, 1.0f, 0.0f), { "Frequency", 0.0f, 20000.0f, 1.0f, kUnitFrequency } } };
    ContainerBuilder builder;

    // The dynamic_cast gives null if the builder returns another container type. The fixtures
    // check for that before using the result.
    std::unique_ptr<WaveshaperViewContainer> build(std::vector<ParameterBase*> extras)
    {
        auto* c = builder.build(processor.record("Shape"), "SHAPER", 21, std::move(extras), {}, {});
        return std::unique_ptr<WaveshaperViewContainer>(dynamic_cast<WaveshaperViewContainer*>(c));
    }
};

// The window draws its own shapes, point by point as their closed forms give them: types 0
// to 9 with the sine ripple, 10 (power) and 11 (arc-tangent with the bump) without it, between
// an anchor at (0, output -1) and one at (w, output +1); other types draw only the anchors.
TEST_F(WaveshaperView, CurvesFollowTheirClosedForms)
{
    // The window is used bare, with no container or parameters. Each case sets its fields and then
    // rebuilds the curve at 320 by 320.
    WaveshaperWindow window;
    const float w = 320.0f, h = 320.0f;
    struct Case
    {
        int type;
        float amount, depth, rate, range;
        int step;  // input = step x range / 100
        float output;
    };
    for (const auto c : {
             Case { 0, 1.0f, 0.0f, 0.0f, 1.6f, 100, 1.0f },         Case { 0, 1.0f, 0.0f, 0.0f, 1.6f, -100, -1.0f },
             Case { 0, 1.0f, 0.0f, 0.0f, 1.6f, 30, 0.48f },         Case { 0, 1.0f, 1.0f, 0.0f, 1.6f, 30, 0.6853641f },
             Case { 0, 1.0f, 0.5f, 0.1f, 1.6f, 100, 1.0f },         Case { 1, 1.0f, 0.0f, 0.0f, 1.6f, 30, 0.664704f },
             Case { 1, 1.0f, 0.0f, 0.0f, 1.6f, -100, -1.0f },       Case { 2, 0.0f, 0.0f, 0.0f, 1.6f, 30, 0.5096018f },
             Case { 2, 0.0f, 0.0f, 0.0f, 1.6f, 100, 1.4369446f },   Case { 2, 1.0f, 0.0f, 0.0f, 1.6f, 10, 0.9328616f },
             Case { 3, 0.0f, 0.0f, 0.0f, 1.6f, 30, 0.2133721f },    Case { 3, 0.0f, 0.0f, 0.0f, 1.6f, 100, 0.5506710f },
             Case { 3, 0.5f, 0.0f, 0.0f, 1.6f, -30, -0.9286387f },  Case { 4, 1.0f, 0.0f, 0.0f, 1.6f, 30, 0.6845471f },
             Case { 4, 1.0f, 0.0f, 0.0f, 1.6f, 100, 0.5877853f },   Case { 5, 1.0f, 0.0f, 0.0f, 1.6f, 0, -1.0f },
             Case { 5, 1.0f, 0.0f, 0.0f, 1.6f, 30, -0.5392f },      Case { 5, 1.0f, 0.0f, 0.0f, 1.6f, -100, 1.0f },
             Case { 5, 1.0f, 0.5f, 0.2f, 1.6f, 0, -0.85f },         Case { 6, 1.0f, 0.0f, 0.0f, 1.6f, 30, -0.997632f },
             Case { 6, 1.0f, 0.0f, 0.0f, 1.6f, -100, -1.0f },       Case { 7, 1.0f, 0.0f, 0.0f, 1.0f, 100, 1.0f },
             Case { 7, 1.0f, 0.0f, 0.0f, 1.0f, -100, 1.0f },        Case { 7, 1.0f, 0.0f, 0.0f, 1.6f, 30, -0.4185267f },
             Case { 8, 1.0f, 0.0f, 0.0f, 1.6f, 30, 0.5958463f },    Case { 8, 1.0f, 0.0f, 0.0f, 1.6f, -100, -1.0f },
             Case { 9, 1.0f, 0.0f, 0.0f, 1.6f, 30, 0.9891757f },    Case { 9, 1.0f, 0.0f, 0.0f, 1.6f, 100, 1.0038023f },
             Case { 9, 1.0f, 0.0f, 0.0f, 1.6f, -30, -0.9891757f },  Case { 9, 0.0f, 0.0f, 0.0f, 1.6f, 100, 1.6f },
             Case { 10, 1.0f, 0.0f, 0.0f, 1.6f, 10, 0.6324555f },   Case { 10, 1.0f, 0.0f, 0.0f, 1.6f, -10, -0.6324555f },
             Case { 10, 1.0f, 0.0f, 0.0f, 1.6f, 100, 1.1246827f },  Case { 10, 1.0f, 0.0f, 0.0f, 1.6f, 0, 0.0f },
             Case { 10, 1.0f, 1.0f, 0.3f, 1.6f, 10, 0.6324555f },   Case { 11, 1.0f, 0.0f, 0.0f, 1.6f, 30, 0.5954136f },
             Case { 11, 1.0f, 0.0f, 0.0f, 1.6f, 50, 0.6028454f },   Case { 11, 1.0f, 0.0f, 0.0f, 1.6f, -30, -0.6574487f },
             Case { 11, 1.0f, 0.0f, 0.0f, 1.6f, 0, 0.0f },          Case { 11, 0.5f, 0.0f, 0.0f, 1.6f, 100, 0.8687210f },
             Case { 11, 1.0f, 1.0f, 0.3f, 1.6f, 30, 0.5954136f } })
    {
        window.curveType = c.type;
        window.amount = c.amount;
        window.rippleDepth = c.depth;
        window.rippleRate = c.rate;
        window.range = c.range;
        const auto points = vertices(window.buildCurve(w, h));
        // 203 points are two anchors plus one point for each step from -100 to 100.
        ASSERT_EQ(points.size(), 203u) << c.type;
        // The vertical scale is h / (2 range) per output unit around the centre 160. With range
        // 1.6 that is 100 px, so output -1 sits at y 260 and +1 at y 60.
        EXPECT_EQ(points.front(), juce::Point<float>(0.0f, 160.0f + h / (2.0f * c.range))) << c.type;
        EXPECT_EQ(points.back(), juce::Point<float>(w, 160.0f - h / (2.0f * c.range))) << c.type;
        const float input = static_cast<float>(c.step) * c.range / 100.0f;
        // Step -100 is vertex 1, step 0 is vertex 101 and step 100 is vertex 201. Example: type 0
        // with no ripple at step 30 has input 0.48 and output 0.48, so the point sits at x 208, y
        // 112.
        const auto& p = points[static_cast<std::size_t>(c.step + 101)];
        EXPECT_NEAR(p.x, 160.0f + w * input / (2.0f * c.range), 1e-3f) << c.type << " at " << input;
        // The y tolerance is looser than the x tolerance because the closed forms are compared as
        // floats after scaling.
        EXPECT_NEAR(p.y, 160.0f - h * c.output / (2.0f * c.range), 2e-3f) << c.type << " at " << input;
    }

    // Types without a shape: the line between the two anchors.
    for (const int type : { 12, 13, -1 })
    {
        window.curveType = type;
        window.range = 1.6f;
        const auto points = vertices(window.buildCurve(w, h));
        ASSERT_EQ(points.size(), 2u) << type;
        EXPECT_EQ(points[0], juce::Point<float>(0.0f, 260.0f));
        EXPECT_EQ(points[1], juce::Point<float>(320.0f, 60.0f));
    }
}

// Initial values: a diagonal between the +-1 grid lines, flat beyond them; the grid marks
// 0 and +-1 on both axes.
TEST_F(WaveshaperView, GridAndInitialCurve)
{
    // No range is set here, so the window's defaults are used. The expected lines imply a default
    // range of 1.6: 320 / (2 × 1.6) = 100 px per input unit and 200 / (2 × 1.6) = 62.5 px per
    // output unit, around the centre (160, 100).
    WaveshaperWindow window;
    window.setSize(320, 200);
    window.buildCurve(320.0f, 200.0f);
    EXPECT_FLOAT_EQ(window.inputMinusOneX, 160.0f - 100.0f);
    EXPECT_FLOAT_EQ(window.inputPlusOneX, 260.0f);
    EXPECT_FLOAT_EQ(window.outputMinusOneY, 100.0f + 62.5f);
    EXPECT_FLOAT_EQ(window.outputPlusOneY, 37.5f);
    // The anchors, then one point per step: flat at -1 and +1 beyond the grid lines.
    const auto points = vertices(window.buildCurve(320.0f, 200.0f));
    ASSERT_EQ(points.size(), 203u);
    EXPECT_FLOAT_EQ(points.front().y, window.outputMinusOneY);
    EXPECT_FLOAT_EQ(points.back().y, window.outputPlusOneY);
    // Vertex 101 is input 0, which lies on the vertical centre.
    EXPECT_NEAR(points[101].y, 100.0f, 1e-4f);
    // Vertex 126 is step 25, input 0.4. On the diagonal the output is also 0.4, so y = 100 − 0.4 ×
    // 62.5 = 75.
    EXPECT_NEAR(points[126].y, 100.0f - 0.4f * 62.5f, 1e-3f);
    // Vertices 1 and 30 are steps -100 and -71, inputs -1.6 and about -1.14, both past -1. Their
    // mirrors 201 and 172 lie past +1.
    for (const std::size_t i : { std::size_t { 1 }, std::size_t { 30 } })
    {
        EXPECT_FLOAT_EQ(points[i].y, window.outputMinusOneY) << i;
        EXPECT_FLOAT_EQ(points[202 - i].y, window.outputPlusOneY) << i;
    }
}

// Drags from a press: 20 px up on a 320-high window raises the vertical parameter by 20
// (100 per output unit), w / range px to the right the horizontal one by 1; the right button
// and a window without both parameters change nothing.
TEST_F(WaveshaperView, DragsMoveBothParameters)
{
    // Both extra parameters are given, so the window gets Drive as its vertical parameter and Bias
    // as its horizontal one.
    auto c = build({ processor.record("Drive"), processor.record("Bias") });
    ASSERT_NE(c, nullptr);
    MetricsHost host;
    host.place(*c, { 0, 0, 330, 380 });
    c->attach(processor.state);
    auto& window = *c->window;
    // The window is resized after attach to a 320-square area, so that the drag scale follows from
    // the known height and width.
    window.setBounds(5, 30, 320, 320);
    ASSERT_EQ(window.verticalParameter, processor.state.getParameter("Drive"));
    struct Case
    {
        juce::Point<float> move;
        float drive, bias;
    };
    for (const auto k : { Case { { 0.0f, -20.0f }, 70.0f, 0.0f }, Case { { 0.0f, 30.0f }, 20.0f, 0.0f },
                          Case { { 200.0f, 0.0f }, 50.0f, 1.0f }, Case { { -100.0f, -10.0f }, 60.0f, -0.5f },
                          Case { { 0.0f, -200.0f }, 100.0f, 0.0f } })
    {
        // Each case starts from Drive 50 and Bias 0, so its expected values are absolute. Example:
        // moving 20 px up gives 50 + 20 = 70. Moving 200 px right with width 320 and range 1.6 is
        // one unit, so Bias goes to 1. Moving 200 px up would give 250, which is clamped at
        // Drive's maximum of 100.
        setPlainValue(processor.state, "Drive", 50.0f);
        setPlainValue(processor.state, "Bias", 0.0f);
        const juce::Point<float> from { 100.0f, 150.0f };
        // A press and a single drag event are enough, and the values are read before any release.
        window.mouseDown(mouseEvent(window, from, leftButton()));
        window.mouseDrag(mouseEvent(window, from + k.move, leftButton()));
        EXPECT_NEAR(plainValue(processor.state, "Drive"), k.drive, 1e-3f) << k.move.toString();
        EXPECT_NEAR(plainValue(processor.state, "Bias"), k.bias, 1e-5f) << k.move.toString();
        // A right-button drag a further 10 px down must leave Drive where the left drag put it.
        window.mouseDrag(mouseEvent(window, from + k.move + juce::Point<float>(0.0f, 10.0f), rightButton()));
        EXPECT_NEAR(plainValue(processor.state, "Drive"), k.drive, 1e-3f);
    }

    // Drive still holds 100 from the last case above. A window built without the two extras has no
    // vertical parameter, so its 40 px upward drag must leave that value alone.
    auto unbound = build({});
    unbound->attach(processor.state);
    EXPECT_EQ(unbound->window->verticalParameter, nullptr);
    unbound->window->setSize(100, 100);
    unbound->window->mouseDown(mouseEvent(*unbound->window, { 50.0f, 50.0f }, leftButton()));
    unbound->window->mouseDrag(mouseEvent(*unbound->window, { 50.0f, 10.0f }, leftButton()));
    EXPECT_NEAR(plainValue(processor.state, "Drive"), 100.0f, 1e-3f);
}

// The builder wants no extra parameter or two; the window fills the container inside its
// margins, over the title row, and takes the container's colour and inactive state, drawing
// its curve faint while inactive.
TEST_F(WaveshaperView, BuilderLayoutAndStyle)
{
    // With exactly one extra parameter the builder throws std::out_of_range, and the message text
    // is pinned as well.
    try
    {
        build({ processor.record("Drive") });
        ADD_FAILURE() << "one extra parameter built";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
    auto c = build({ processor.record("Drive"), processor.record("Bias") });
    EXPECT_FALSE(c->hasDisplayValue);
    EXPECT_EQ(c->window->verticalParameterDesc, processor.record("Drive"));
    EXPECT_EQ(c->window->horizontalParameterDesc, processor.record("Bias"));

    // A fresh host is made at each editor height. place re-parents c, sets its bounds and lays it
    // out with the host's metrics.
    for (const float height : { 350.0f, 750.0f })
    {
        MetricsHost host { designMetrics(height) };
        const float s = height / 500.0f;
        host.place(*c, { 0, 0, static_cast<int>(240.0f * s), static_cast<int>(200.0f * s) });
        c->attach(processor.state);
        // The margins are read after placing because they depend on the host's metrics.
        const float L = c->leftMargin(), T = c->topMargin();
        const float W = static_cast<float>(c->getWidth()), H = static_cast<float>(c->getHeight());
        ASSERT_GT(c->currentTitleHeight, 0.0f);
        // Each edge is truncated to int separately, matching the window bounds the container
        // computes from its float margins.
        EXPECT_EQ(c->window->getBounds(),
                  juce::Rectangle<int>(static_cast<int>(L), static_cast<int>(T), static_cast<int>(W - L - c->rightMargin()),
                                       static_cast<int>(H - T - c->bottomMargin())));
        // A shape, amount and level are set so the curve crosses the window body and leaves enough
        // green pixels to count.
        c->window->curveType = 2;
        c->window->amount = 0.25f;
        c->window->level = 0.5f;
        c->setColour(juce::Colour(Palette::green));
        c->setInactive(false);
        const auto active = onBackground(render(*c));
        savePicture(active, "waveshaper-" + juce::String(static_cast<int>(height)));
        c->setInactive(true);
        // setInactive reaches the window and marks the container's style for redrawing.
        EXPECT_TRUE(c->window->inactive && c->styleDirty);
        const auto faint = onBackground(render(*c));
        // The body is shrunk by 4 px to leave out the window's edge, so only the curve itself
        // counts.
        const auto body = c->window->getBounds().reduced(4);
        const auto green = juce::Colour(Palette::green);
        EXPECT_GT(countPixels(active, body, [&](juce::Colour p) { return near(p, green, 12); }), 30);
        // While inactive, no pixel within 12 of green may remain, so the faint curve must differ
        // clearly in colour or alpha.
        EXPECT_EQ(countPixels(faint, body, [&](juce::Colour p) { return near(p, green, 12); }), 0);
        c->setInactive(false);
    }
}

// Four shapes with the ripple on (types 10 and 11 draw none) at the smallest and the largest
// editor size: the curve is drawn in the accent colour through its points.
TEST_F(WaveshaperView, Pictures)
{
    auto c = build({ processor.record("Drive"), processor.record("Bias") });
    auto& window = *c->window;
    for (const int type : { 0, 5, 10, 11 })
        for (const float height : { 350.0f, 750.0f })
        {
            MetricsHost host { designMetrics(height) };
            const float s = height / 500.0f;
            host.place(*c, { 0, 0, static_cast<int>(240.0f * s), static_cast<int>(200.0f * s) });
            c->attach(processor.state);
            // The window fields are set after placing and attaching, so the values used when
            // rendering are these test values.
            window.curveType = type;
            window.amount = 0.6f;
            window.rippleDepth = 0.5f;
            window.rippleRate = 0.2f;
            window.level = 0.25f;
            const auto image = onBackground(render(*c));
            savePicture(image, "waveshaper-type" + juce::String(type) + "-" + juce::String(static_cast<int>(height)));
            // The points are rebuilt at the window's own size, so they are in the same coordinates
            // as the drawn curve.
            const auto points = vertices(window.buildCurve(static_cast<float>(window.getWidth()), static_cast<float>(window.getHeight())));
            // Vertices 41, 101 and 151 are steps -60, 0 and 50: left of centre, the centre, and
            // right of centre.
            for (const std::size_t i : { std::size_t { 41 }, std::size_t { 101 }, std::size_t { 151 } })
            {
                // Window coordinates are moved into container coordinates, and the result is
                // rounded to the pixel that should hold the curve.
                const auto at = (points[i] + window.getPosition().toFloat()).roundToInt();
                EXPECT_GT(countPixels(image, juce::Rectangle<int>(3, 3).withCentre(at),
                                      [](juce::Colour p) { return near(p, juce::Colour(Palette::accent), 40); }),
                          0)
                    << type << " " << height << " " << i;
            }
        }
}

// -------------------------------------------------------------------------------------------

class PhaserView : public ::testing::Test
{
protected:
    // Only two parameters are needed: the main record and the frequency that the view drags and
    // draws against.
    RangesProcessor processor { { spec("Phaser", 0.0f, 1.0f, 0.0f), { "Frequency", 0.0f, 20000.0f, 1.0f, kUnitFrequency } } };
    ContainerBuilder builder;
    std::unique_ptr<PhaserViewContainer> phaser { dynamic_cast<PhaserViewContainer*>(
        builder.build(processor.record("Phaser"), "PHASER", 22, { processor.record("Frequency") }, {}, {})) };
    RecordingDelegate delegate;

    // The container is sized directly, without a host, so the drag scale is a fixed 400 px. A
    // MetricsHost is only used in the picture test.
    void SetUp() override
    {
        ASSERT_NE(phaser, nullptr);
        phaser->delegate = &delegate;
        phaser->setSize(400, 120);
        phaser->attach(processor.state);
    }

    // Drag results are expressed as semitone changes, so the current frequency is converted back
    // to pitch.
    float pitch() { return frequencyToPitch(plainValue(processor.state, "Frequency")); }
};

// Grid lines at 12 log2(f / 440) + 69 between pitches 13 and 138; outside at the edges.
TEST_F(PhaserView, GridFractions)
{
    // fraction = (pitch − 13) / 125. Example: 1000 Hz is pitch 12 log2(1000 / 440) + 69 ≈ 83.21,
    // so (83.21 − 13) / 125 ≈ 0.5617. A frequency of 5 Hz is below pitch 13 and clamps to 0, while
    // 40 kHz clamps to 1.
    struct Case
    {
        float frequency, fraction;
    };
    for (const auto c : { Case { 20.0f, 0.0199f }, Case { 100.0f, 0.2428f }, Case { 1000.0f, 0.5617f },
                          Case { 10000.0f, 0.8806f }, Case { 20000.0f, 0.9766f }, Case { 5.0f, 0.0f },
                          Case { 40000.0f, 1.0f } })
        EXPECT_NEAR(phaser->frequencyFraction(c.frequency), c.fraction, 5e-5f) << c.frequency;
    EXPECT_EQ(phaser->minorFrequencies.size(), 22u);
    EXPECT_EQ(phaser->frequencyStateParameter, processor.state.getParameter("Frequency"));
}

// A drag across the full width raises the pitch by exactly 127 semitones; leftwards lowers
// it; the right button changes nothing and asks for no control editor. A drag is one undo
// step.
TEST_F(PhaserView, DragsMoveThePitch)
{
    // 400 px stands for 127 semitones, so 200 px gives 63.5 and -100 px gives -31.75.
    struct Case
    {
        float dx, semitones;
    };
    for (const auto c : { Case { 400.0f, 127.0f }, Case { 200.0f, 63.5f }, Case { -100.0f, -31.75f }, Case { 0.0f, 0.0f } })
    {
        // Every case starts from 220 Hz, which is pitch 57.
        setPlainValue(processor.state, "Frequency", 220.0f);
        const float start = pitch();
        phaser->mouseDown(mouseEvent(*phaser, { 200.0f, 60.0f }, leftButton()));
        phaser->mouseDrag(mouseEvent(*phaser, { 200.0f + c.dx * 0.5f, 60.0f }, leftButton()));
        // The second drag also moves 10 px down, which must not matter. Only dx counts.
        phaser->mouseDrag(mouseEvent(*phaser, { 200.0f + c.dx, 70.0f }, leftButton()));
        // The expected frequency is clamped to the parameter's 0 to 20000 Hz range.
        const float expected = juce::jlimit(0.0f, 20000.0f, pitchToFrequency(start + c.semitones));
        EXPECT_NEAR(plainValue(processor.state, "Frequency"), expected, expected * 1e-4f) << c.dx;
    }
    // The drag starts at 1 Hz, about pitch -36, far below the grid, yet a full-width drag still
    // adds 127 semitones. The change is relative to the starting value, not to the grid position
    // under the pointer.
    setPlainValue(processor.state, "Frequency", 1.0f);
    phaser->mouseDown(mouseEvent(*phaser, { 0.0f, 60.0f }, leftButton()));
    phaser->mouseDrag(mouseEvent(*phaser, { 400.0f, 60.0f }, leftButton()));
    EXPECT_NEAR(pitch() - frequencyToPitch(1.0f), 127.0f, 1e-3f);

    const float before = plainValue(processor.state, "Frequency");
    // press delivers both a right-button down and up. Neither the value nor the delegate may hear
    // of it.
    press(*phaser, rightButton());
    phaser->mouseDrag(mouseEvent(*phaser, { 10.0f, 60.0f }, rightButton()));
    EXPECT_FLOAT_EQ(plainValue(processor.state, "Frequency"), before);
    EXPECT_TRUE(delegate.requests.empty());
}

// One notch per half stands at the half's pitch; two stand atanh(0.5) 1.3 / spread either
// side of it, spread = 10^((gain - 24) 0.04); bars outside the scale are skipped.
TEST_F(PhaserView, NotchBars)
{
    // With no pitches set, no bars are drawn.
    EXPECT_TRUE(phaser->buildNotches(400, 120).isEmpty());
    const float pitches[] { 60.0f, 100.0f };
    const float gains[] { 24.0f, 4.0f };
    phaser->notchPitches = pitches;
    phaser->notchGains = gains;
    // Each bar is four vertices. Adding this half-width, 3.52 px at width 400, to the first vertex
    // gives the bar's centre.
    const float halfWidth = 4.0f * 0.5f * 400.0f * 0.0022f;
    auto centres = [&] {
        std::vector<float> xs;
        const auto points = vertices(phaser->buildNotches(400, 120));
        // The loop steps over one bar at a time and ignores a trailing partial group.
        for (std::size_t i = 0; i + 3 < points.size(); i += 4)
            xs.push_back(points[i].x + halfWidth);
        return xs;
    };
    // Maps a pitch to x on a 400 px view. Example: pitch 60 maps to (60 − 13) / 125 × 400 = 150.4.
    auto at = [](float p) { return (p - 13.0f) / 125.0f * 400.0f; };
    auto xs = centres();
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], at(60.0f), 1e-3f);
    EXPECT_NEAR(xs[1], at(100.0f), 1e-3f);

    // With two notches per half, offset = atanh(0.5) × 1.3 ≈ 0.714 semitones. Gain 24 gives spread
    // 10^0 = 1, so the offset is used as it is. Gain 4 gives spread 10^(−0.8) ≈ 0.158, so the bars
    // stand about 4.51 semitones either side. The + bar comes before the − bar.
    phaser->notchCount = 2;
    xs = centres();
    ASSERT_EQ(xs.size(), 4u);
    const float offset = std::atanh(0.5f) * 1.3f;
    const float lowerSpread = std::pow(10.0f, (4.0f - 24.0f) * 0.04f);
    EXPECT_NEAR(xs[0], at(60.0f + offset), 1e-3f);
    EXPECT_NEAR(xs[1], at(60.0f - offset), 1e-3f);
    EXPECT_NEAR(xs[2], at(100.0f + offset / lowerSpread), 1e-2f);
    EXPECT_NEAR(xs[3], at(100.0f - offset / lowerSpread), 1e-2f);

    // Pitch 200 is above 138 and pitch 5 is below 13, so both bars are skipped.
    const float far[] { 200.0f, 5.0f };
    phaser->notchPitches = far;
    EXPECT_TRUE(phaser->buildNotches(400, 120).isEmpty());
}

TEST_F(PhaserView, Pictures)
{
    const float pitches[] { 70.0f, 95.0f };
    const float gains[] { 24.0f, 18.0f };
    phaser->notchPitches = pitches;
    phaser->notchGains = gains;
    phaser->notchCount = 4;
    for (const float height : { 350.0f, 750.0f })
    {
        MetricsHost host { designMetrics(height) };
        const float s = height / 500.0f;
        host.place(*phaser, { 0, 0, static_cast<int>(400.0f * s), static_cast<int>(140.0f * s) });
        // The frame path is only built while painting, so it stays empty until the first render.
        EXPECT_TRUE(phaser->framePath.isEmpty());
        const auto image = onBackground(render(*phaser));
        EXPECT_FALSE(phaser->framePath.isEmpty());
        savePicture(image, "phaser-" + juce::String(static_cast<int>(height)));
        // Over the whole container, title row included: the frame's white edges from the top
        // row down, two major grid lines and the gradient's bars.
        ASSERT_GT(phaser->currentTitleHeight, 4.0f);
        const int W = phaser->getWidth(), H = phaser->getHeight();
        // These four points on the frame's edges, the top row included, must be near white.
        for (const auto at : { juce::Point<int> { 1, 4 }, juce::Point<int> { W - 2, 4 }, juce::Point<int> { 1, H / 2 },
                               juce::Point<int> { 1, H - 4 } })
            EXPECT_TRUE(near(image.getPixelAt(at.x, at.y), juce::Colours::white, 30)) << at.toString() << " " << height;
        // The major grid lines at 100 Hz and 1000 Hz are found by their x position from
        // frequencyFraction and probed 3 px below the middle.
        const int x1000 = static_cast<int>(static_cast<float>(W) * phaser->frequencyFraction(1000.0f));
        EXPECT_GT(image.getPixelAt(x1000, H / 2 + 3).getBrightness(), 0.3f);
        const int x100 = static_cast<int>(static_cast<float>(W) * phaser->frequencyFraction(100.0f));
        EXPECT_GT(image.getPixelAt(x100, H / 2 + 3).getBrightness(), 0.3f);
        // The count of saturated, bright pixels stands for the gradient's notch bars.
        EXPECT_GT(countPixels(image, { 0, 0, W, H }, [](juce::Colour c) { return c.getSaturation() > 0.5f && c.getBrightness() > 0.5f; }), 20);
    }
}

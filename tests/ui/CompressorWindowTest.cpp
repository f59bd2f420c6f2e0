#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/CompressorContainers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
std::vector<juce::Point<float>> vertices(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it { path }; it.next();)
    {
        points.emplace_back(it.x1, it.y1);
        if (it.elementType == juce::Path::Iterator::quadraticTo)
            points.emplace_back(it.x2, it.y2);
    }
    return points;
}
} // namespace

// The level bar under the curve covers 1 - clamp((1 - (level - 20) / 80) 1.5, 0, 1) of the
// width: nothing up to 46.67, half at 73.33, all from 100 on; slivers of 1 % or less are not
// drawn.
TEST(CompressorWindow, LevelBar)
{
    struct Case
    {
        float level, share;
    };
    for (const auto c : { Case { 46.67f, 0.0f }, Case { 20.0f, 0.0f }, Case { 73.333333f, 0.5f }, Case { 100.0f, 1.0f },
                          Case { 140.0f, 1.0f }, Case { 47.0f, 0.0f }, Case { 48.0f, 0.025f }, Case { std::nanf(""), 0.0f } })
        EXPECT_NEAR(CompressorWindow::levelBarProportion(c.level), c.share, 1e-5f) << c.level;
}

// The curve from its snapshots: slope 1 with no offset lies on the diagonal; a knee of 0
// turns at the threshold; the offset lifts the whole curve.
TEST(CompressorWindow, TransferCurve)
{
    CompressorWindow w;
    struct Case
    {
        float threshold, slope, knee, offset;
        float endY;  // at the right edge, of a 120-high window
    };
    for (const auto c : { Case { -30.0f, 1.0f, 6.0f, 0.0f, 0.0f }, Case { -30.0f, 0.5f, 0.0f, 0.0f, 30.0f },
                          Case { -30.0f, 0.0f, 0.0f, 0.0f, 60.0f }, Case { -30.0f, 0.5f, 0.0f, 12.0f, 6.0f },
                          Case { -60.0f, 0.25f, 0.0f, 0.0f, 90.0f } })
    {
        w.snapshots = { c.threshold, c.slope, c.knee, 50.0f, c.offset };
        const auto points = vertices(w.transferCurve(120.0f, 120.0f));
        ASSERT_EQ(points.size(), 5u);  // start, line, quadratic control and end, line
        EXPECT_NEAR(points.back().y, c.endY, 1e-3f) << c.threshold << " " << c.slope;
        EXPECT_NEAR(points.front().y, 120.0f - 120.0f * c.offset / 60.0f, 1e-4f);
        if (c.knee == 0.0f)
        {
            EXPECT_NEAR(points[1].x, 120.0f * (c.threshold + 60.0f) / 60.0f, 1e-4f);
        }
        if (c.slope == 1.0f && c.offset == 0.0f)
        {
            for (const auto& p : points)
                EXPECT_NEAR(p.x + p.y, 120.0f, 1e-3f) << p.toString();
        }
    }
}

class CompressorView : public ::testing::Test
{
protected:
    RangesProcessor processor { { { "Threshold", -60.0f, 0.0f, -30.0f, kUnitDecibels }, { "Ratio", 1.0f, 20.0f, 1.0f, kUnitRatio } } };
    ParameterUI display { 0, "CompressorDisplay", 5 };
    CompressorViewContainer container { &display, "COMP", processor.record("Threshold"), processor.record("Ratio") };
    std::array<float, 5> published { -24.0f, 0.25f, 6.0f, 73.333333f, 0.0f };
    MetricsHost host;

    void SetUp() override
    {
        host.place(container, { 0, 0, 300, 260 });
        container.attach(processor.state);
        for (std::size_t i = 0; i < published.size(); ++i)
            container.view->displaySources[i] = published.data() + i;  // the owner of the values
    }

    float normalised(const char* id) { return processor.state.getParameter(id)->getValue(); }
};

// A drag straight to the right by half the diagonal raises the first parameter by 0.354 and
// the second by 0.707 of their ranges; up raises the first only, down the second only; the
// values stay in range; the right button changes nothing.
TEST_F(CompressorView, DragsAlongAndAcrossTheDiagonal)
{
    auto& w = *container.view;
    EXPECT_EQ(w.firstParameter, processor.state.getParameter("Threshold"));
    const float W = static_cast<float>(w.getWidth()), H = static_cast<float>(w.getHeight());
    const float D = std::sqrt(W * W + H * H);
    struct Case
    {
        juce::Point<float> move;
        float first, second;
    };
    for (const auto c : { Case { { D / 2.0f, 0.0f }, 0.3535f, 0.7071f }, Case { { 0.0f, -D / 4.0f }, 0.1768f, -0.3536f },
                          Case { { 0.0f, D / 8.0f }, -0.0884f, 0.1768f }, Case { { -10.0f * D, 0.0f }, -1.0f, -1.0f } })
    {
        setPlainValue(processor.state, "Threshold", -30.0f);
        setPlainValue(processor.state, "Ratio", 10.5f);
        const float first0 = normalised("Threshold"), second0 = normalised("Ratio");
        const juce::Point<float> from { 20.0f, 20.0f };
        w.mouseDown(mouseEvent(w, from, leftButton()));
        w.mouseDrag(mouseEvent(w, from + c.move, leftButton()));
        EXPECT_NEAR(normalised("Threshold"), std::clamp(first0 + c.first, 0.0f, 1.0f), 2e-3f) << c.move.toString();
        EXPECT_NEAR(normalised("Ratio"), std::clamp(second0 + c.second, 0.0f, 1.0f), 2e-3f) << c.move.toString();
        const float held = normalised("Ratio");
        w.mouseDrag(mouseEvent(w, from + c.move + juce::Point<float>(30.0f, 30.0f), rightButton()));
        EXPECT_FLOAT_EQ(normalised("Ratio"), held);
    }
}

// The tick copies changed values into the snapshots and repaints; the window draws the
// curve, the fill under it and the level bar, at both editor sizes.
TEST_F(CompressorView, TickAndPictures)
{
    container.refresh();
    EXPECT_FLOAT_EQ(container.view->snapshots[CompressorWindow::threshold], -24.0f);
    EXPECT_FLOAT_EQ(container.view->snapshots[CompressorWindow::level], 73.333333f);
    for (const float height : { 350.0f, 750.0f })
    {
        MetricsHost sized { designMetrics(height) };
        const float s = height / 500.0f;
        sized.place(container, { 0, 0, static_cast<int>(240.0f * s), static_cast<int>(240.0f * s) });
        container.setColour(juce::Colour(Palette::orange));
        container.refresh();
        const auto image = onBackground(render(container));
        savePicture(image, "compressor-window-" + juce::String(static_cast<int>(height)));
        const auto body = container.view->getBounds();
        const auto orange = juce::Colour(Palette::orange);
        // The bar tints the lower left, under the curve, and stops at half the width.
        const juce::Point<int> inBar { body.getX() + body.getWidth() / 4, body.getBottom() - 4 };
        const juce::Point<int> pastBar { body.getX() + 3 * body.getWidth() / 4, body.getBottom() - 4 };
        EXPECT_GT(image.getPixelAt(inBar.x, inBar.y).getRed(), image.getPixelAt(pastBar.x, pastBar.y).getRed() + 20);
        EXPECT_GT(countPixels(image, body, [&](juce::Colour c) { return near(c, orange, 20); }), 50);
    }
}

// The builder's code 29 takes its two extra parameters and a slot with five display values.
TEST(CompressorViewBuilder, BindsTheKernelsValues)
{
    auto processor = productProcessor();
    ContainerBuilder builder;
    auto& slots = processor->kernel->parameterList->slots;
    std::unique_ptr<UIContainer> c { builder.build(slots[Index::multibandCompressorView], "", 29, { slots[14], slots[16] }, {}, {}) };
    auto& view = dynamic_cast<CompressorViewContainer&>(*c);
    view.attach(processor->valueTreeState);
    EXPECT_EQ(view.view->displaySources[0], processor->kernel->uiValues[Index::multibandCompressorView]);
    EXPECT_EQ(view.view->displaySources[4], processor->kernel->uiValues[Index::multibandCompressorView] + 4);
    EXPECT_EQ(view.view->secondParameter, processor->valueTreeState.getParameter("LowBandBelowThreshold"));
    // A slot with fewer than five values leaves the view without sources.
    std::unique_ptr<UIContainer> meter { builder.build(slots[Index::sidechainMeter], "", 29, { slots[14], slots[16] }, {}, {}) };
    meter->attach(processor->valueTreeState);
    EXPECT_EQ(dynamic_cast<CompressorViewContainer&>(*meter).view->displaySources[0], nullptr);
    meter->refresh();
}

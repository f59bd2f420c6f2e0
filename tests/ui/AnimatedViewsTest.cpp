#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/containers/MeterContainers.h"
#include "ui/framework/containers/ZorvaneViewContainer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
ParameterUI* displaySlot(MultibandCompressorProcessor& p, int index)
{
    return dynamic_cast<ParameterUI*>(p.kernel->parameterList->slots.at(static_cast<std::size_t>(index)));
}

// A few grains of every colour at several depths and stages of their lives.
std::vector<Grain> sampleGrains()
{
    std::vector<Grain> grains;
    for (int i = 0; i < 12; ++i)
    {
        Grain g;
        g.depth = 2000.0f + 6000.0f * static_cast<float>(i % 4);
        g.span = 3000.0f;
        g.x = static_cast<float>(i % 5) * 4.0f - 8.0f;
        g.colourIndex = i % 4;
        g.y = 0.2f + 0.1f * static_cast<float>(i % 6);
        g.thickness = 1.0f;
        g.progress = 0.2f + 0.05f * static_cast<float>(i);
        g.reversed = i % 3 == 0;
        g.fade = 0.5f;
        grains.push_back(g);
    }
    return grains;
}
} // namespace

// Opacity by depth, the swell over a grain's life and the projection's refusals.
TEST(GrainsView, OpacityEnvelopeAndProjection)
{
    struct Alpha
    {
        float depth;
        int alpha;
    };
    for (const auto c : { Alpha { 0.0f, 255 }, Alpha { 50000.0f, 128 }, Alpha { 100000.0f, 0 }, Alpha { 250000.0f, 0 },
                          Alpha { -5000.0f, 255 } })
        EXPECT_EQ(GrainsComponent::alphaForDepth(c.depth), c.alpha) << c.depth;

    struct Swell
    {
        float progress, fade, span, envelope;
    };
    // A short fade (fade 0): F = 0.5, so the middle of the life is the top of the swell.
    for (const auto c : { Swell { 0.5f, 0.0f, 100.0f, 2.0f }, Swell { 0.0f, 0.0f, 100.0f, 0.0f },
                          Swell { 1.0f, 0.0f, 100.0f, 0.0f }, Swell { 0.25f, 0.0f, 100.0f, 1.0f },
                          // fade 1 over a span of 2000: F = 1 / 22, full swell soon after birth.
                          Swell { 0.2f, 1.0f, 2000.0f, 2.0f }, Swell { 1.0f / 44.0f, 1.0f, 2000.0f, 1.0f } })
    {
        Grain g;
        g.progress = c.progress;
        g.fade = c.fade;
        g.span = c.span;
        EXPECT_NEAR(GrainsComponent::envelope(g), c.envelope, 1e-5f) << c.progress << " " << c.fade;
    }

    EXPECT_EQ(projectGrainPoint(1.0f, 1.0f, 0.0f, 100.0f, 100.0f), juce::Point<float>(-1.0f, -1.0f));
    EXPECT_EQ(projectGrainPoint(0.0f, 0.0f, std::nanf(""), 100.0f, 100.0f), juce::Point<float>(-1.0f, -1.0f));
    EXPECT_EQ(projectGrainPoint(0.0f, 0.0f, 2.0f, 200.0f, 100.0f), juce::Point<float>(100.0f, 50.0f));
}

// The floor grid's lines, from their closed forms: into the depth from ((30 i + 1) w / 2,
// 20.5 h) to ((3 i / 14 + 1) w / 2, 0.642857 h), across it at depth c.
TEST(GrainsView, FloorGridLines)
{
    const float w = 300.0f, h = 200.0f;
    const auto grid = ZorvaneViewBackground::buildFloorGrid(w, h);
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it { grid }; it.next();)
        points.emplace_back(it.x1, it.y1);
    ASSERT_EQ(points.size(), 2u * (17u + 7u));
    for (int i = -8; i <= 8; ++i)
    {
        const auto k = static_cast<std::size_t>(2 * (i + 8));
        const float fi = static_cast<float>(i);
        EXPECT_NEAR(points[k].x, (30.0f * fi + 1.0f) * 0.5f * w, 1e-2f) << i;
        EXPECT_NEAR(points[k].y, 20.5f * h, 1e-2f) << i;
        EXPECT_NEAR(points[k + 1].x, (3.0f * fi / 14.0f + 1.0f) * 0.5f * w, 1e-2f) << i;
        EXPECT_NEAR(points[k + 1].y, 0.64285713f * h, 1e-2f) << i;
    }
    for (int c = 2; c <= 14; c += 2)
    {
        const auto k = static_cast<std::size_t>(34 + (c - 2));
        const float fc = static_cast<float>(c);
        EXPECT_NEAR(points[k].y, (1.0f - (1.0f - 4.0f / fc) * 0.5f) * h, 1e-3f) << c;
        EXPECT_NEAR(points[k].x, (1.0f - 24.0f / fc) * 0.5f * w, 1e-2f) << c;
        EXPECT_NEAR(points[k + 1].x, (1.0f + 24.0f / fc) * 0.5f * w, 1e-2f) << c;
    }
}

class GrainContainer : public ::testing::Test
{
protected:
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    ZorvaneViewContainer container { displaySlot(*processor, Index::sidechainMeter), "GRAINS" };
};

// Both layers share the body below the title; with every margin off they take the full
// width and everything below the title. The grains lie on top and animate at 30 frames a
// second without being opaque.
TEST_F(GrainContainer, LayersShareTheBody)
{
    MetricsHost host;
    host.place(container, { 0, 0, 300, 200 });
    ASSERT_EQ(container.getNumChildComponents(), 3);
    EXPECT_EQ(container.getChildComponent(1), container.background.get());
    EXPECT_EQ(container.getChildComponent(2), container.grains.get());
    EXPECT_EQ(container.background->getBounds(), container.bodyBounds());
    EXPECT_EQ(container.grains->getBounds(), container.bodyBounds());
    EXPECT_FALSE(container.grains->isOpaque());
    EXPECT_FALSE(container.hasDisplayValue);
    ASSERT_EQ(container.grains->grainColours.size(), 4u);
    EXPECT_EQ(container.grains->grainColours[2].getARGB(), 0xffffcc00u);

    container.marginFlags = { false, false, false, false };
    container.resized();
    const float title = container.currentTitleHeight;
    EXPECT_GT(title, 0.0f);
    EXPECT_EQ(container.grains->getBounds(),
              juce::Rectangle<int>(0, static_cast<int>(title), 300, static_cast<int>(200.0f - title)));
}

// The accent colour is stored but nothing drawn changes; grains draw in their own colours
// over the floor, each faded with its depth.
TEST_F(GrainContainer, PicturesAndColour)
{
    container.grains->grains = sampleGrains();
    for (const float height : { 350.0f, 750.0f })
    {
        MetricsHost host { designMetrics(height) };
        const float s = height / 500.0f;
        host.place(container, { 0, 0, static_cast<int>(320.0f * s), static_cast<int>(220.0f * s) });
        container.attach(processor->valueTreeState);
        const auto before = onBackground(render(container));
        container.setColour(juce::Colour(0xffff6759));
        const auto after = onBackground(render(container));
        container.setColour(juce::Colour(Palette::accent));
        int differing = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                differing += before.getPixelAt(x, y) != after.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        savePicture(before, "grains-" + juce::String(static_cast<int>(height)));
        // The floor's darkened accent, the white frame and grains of all four colours show.
        const auto body = container.grains->getBounds();
        const auto floor = juce::Colour(0, static_cast<juce::uint8>(0xb8 * 0.71428573f), static_cast<juce::uint8>(0xf8 * 0.71428573f));
        EXPECT_GT(countPixels(before, body.reduced(4), [&](juce::Colour c) { return near(c, floor, 60); }), 20);
        EXPECT_TRUE(near(before.getPixelAt(body.getX(), body.getCentreY()), juce::Colours::white, 40));
        for (const auto argb : { Palette::red, Palette::green, Palette::yellow })
            EXPECT_GT(countPixels(before, body.reduced(4), [&](juce::Colour c) { return near(c, juce::Colour(argb), 50); }), 0)
                << std::hex << argb;
    }
}

// -------------------------------------------------------------------------------------------

// The ground's tint and the curves' drift, paused and resumed by a click.
TEST(MultiCurves, TintDriftAndPause)
{
    MultiCurvesComponent curves;
    EXPECT_FALSE(curves.isOpaque());
    struct Tint
    {
        float level, factor;
    };
    for (const auto c : { Tint { 1.0f, 1.0f / 3.9f }, Tint { 30.0f, 1.0f }, Tint { 20.0f, 0.5f } })
    {
        curves.level = c.level;
        EXPECT_NEAR(curves.backgroundFactor(), c.factor, 1e-6f) << c.level;
    }
    // At level 30 the ground is the accent at 5/7: (0, 131, 177).
    curves.level = 30.0f;
    EXPECT_EQ(curves.backgroundColour().getARGB(), juce::Colour(0, 131, 177).withAlpha(static_cast<juce::uint8>(13)).getARGB());
    curves.level = 1.0f;
    EXPECT_EQ(curves.colours[0][1].getARGB(), 0xff00b8f8u);  // red 0 stays 0
    EXPECT_EQ(curves.colours[3][1].getRed(), static_cast<juce::uint8>(255 * 0.7142857f));

    curves.setSize(140, 80);
    const auto start = curves.curvePath(0, 0).toString();
    curves.advance(16);
    EXPECT_FLOAT_EQ(curves.elapsed, 16.0f);
    EXPECT_NE(curves.curvePath(0, 0).toString(), start);
    curves.mouseDown(mouseEvent(curves, { 5.0f, 5.0f }, leftButton()));
    EXPECT_TRUE(curves.paused);
    const auto frozen = curves.curvePath(0, 0).toString();
    curves.advance(500);
    EXPECT_EQ(curves.curvePath(0, 0).toString(), frozen);
    curves.mouseDown(mouseEvent(curves, { 5.0f, 5.0f }, rightButton()));
    EXPECT_FALSE(curves.paused);
    curves.advance(16);
    EXPECT_FLOAT_EQ(curves.elapsed, 32.0f);
    EXPECT_NE(curves.curvePath(0, 0).toString(), frozen);
}

// Each curve starts and ends on the centre line and swings by its layer's amplitude: layer
// 1 the front amplitude (the full half height), layer 0 the back one (0.4).
TEST(MultiCurves, CurveShapes)
{
    MultiCurvesComponent curves;
    curves.setSize(280, 100);
    for (const auto& [layer, amplitude] : { std::pair { 1, 1.0f }, std::pair { 0, 0.4f } })
    {
        const auto bounds = curves.curvePath(layer, 0).getBounds();
        EXPECT_NEAR(bounds.getHeight(), 100.0f * amplitude, 1.5f) << layer;
        EXPECT_NEAR(bounds.getCentreY(), 50.0f, 1.0f) << layer;
        EXPECT_FLOAT_EQ(bounds.getWidth(), 280.0f);
    }
}

// The oscilloscope container lays its view below the title and repaints only on request.
TEST(MultiCurves, ContainerAndPictures)
{
    auto processor = productProcessor();
    MultiOscilloscopeContainer scope { displaySlot(*processor, Index::sidechainMeter), "SCOPE" };
    for (const float height : { 350.0f, 750.0f })
    {
        MetricsHost host { designMetrics(height) };
        const float s = height / 500.0f;
        host.place(scope, { 0, 0, static_cast<int>(300.0f * s), static_cast<int>(160.0f * s) });
        scope.attach(processor->valueTreeState);
        scope.refresh();
        EXPECT_EQ(scope.view->getBounds(), scope.bodyBounds());
        EXPECT_GT(scope.view->getY(), 0);
        scope.view->advance(400);
        const auto image = onBackground(render(scope));
        savePicture(image, "multi-curves-" + juce::String(static_cast<int>(height)));
        const auto body = scope.view->getBounds();
        for (const auto argb : { Palette::accent, Palette::green, Palette::orange, Palette::red })
            EXPECT_GT(countPixels(image, body.reduced(3), [&](juce::Colour c) { return near(c, juce::Colour(argb), 40); }), 10)
                << std::hex << argb;
    }
}

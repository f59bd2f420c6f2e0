/*
 * Checks how the editor's metrics follow from its height and which record is in effect.
 * designMetrics and EditorMetrics::forReferenceHeight build records, ScopedEditorMetrics makes a
 * record current for one scope (given directly or found from a component's editor tree), and free
 * getters such as getDrawingScale, getLineThickness and getCustomFont read the current one. The
 * file also checks that the embedded fonts are shared and handed out as copies, and that the
 * kernel writes display values only while at least one editor is open.
 */
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/containers/SliderContainer.h"
#include "ui/lookandfeel/CustomFont.h"

#include <gtest/gtest.h>

using namespace uitest;

// Each row is the record designMetrics builds for one current height. The values fit font =
// drawing scale × font unit, line = drawing scale × line unit and thick line = 2 × layout scale;
// at 500, 0.90277779 × 27.777777 ≈ 25.077 and 2 × 2.7584877 ≈ 5.517.
TEST(EditorMetrics, DerivedValuesOfTheDesignEditor)
{
    struct Case
    {
        float currentHeight;
        float drawingScale, layoutScale, fontHeight, line, thickLine;
    };
    const Case cases[] = {
        { 500.0f, 0.90277779f, 2.7584877f, 25.07716f, 1.880787f, 5.516975f },
        { 350.0f, 0.63194446f, 1.9309414f, 17.554012f, 1.316551f, 3.8618828f },
        { 750.0f, 1.3541667f, 4.1377316f, 37.61574f, 2.8211806f, 8.275463f },
        { 50.0f, 0.090277779f, 0.27584877f, 2.507716f, 1.0f, 2.0f },  // thicknesses at their floors
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.currentHeight);
        const auto metrics = designMetrics(c.currentHeight);
        // The record stays current only until the end of this iteration, so each case reads its
        // own values.
        const ScopedEditorMetrics pinned { metrics };
        EXPECT_FLOAT_EQ(getDrawingScale(), c.drawingScale);
        EXPECT_NEAR(getLayoutScale(), c.layoutScale, 1e-5f);
        EXPECT_NEAR(getCustomFont().getHeight(), c.fontHeight, 1e-4f);
        EXPECT_FLOAT_EQ(getLineThickness(), c.line);
        EXPECT_FLOAT_EQ(getHalfLineThickness(), 0.5f * c.line);
        EXPECT_NEAR(getThickLineThickness(), c.thickLine, 1e-5f);
    }
}

TEST(EditorMetrics, UnitsOfTheReferenceHeight)
{
    const auto m = EditorMetrics::forReferenceHeight(500.0f, false, false);
    EXPECT_FLOAT_EQ(m.lineUnit, 2.0833333f);
    EXPECT_FLOAT_EQ(m.fontUnit, 27.777777f);
    EXPECT_FLOAT_EQ(m.thickLineUnit, 3.0555553f);
    EXPECT_FLOAT_EQ(m.headerHeight, 48.61111f);
    EXPECT_FLOAT_EQ(m.contentFraction, 0.90277779f);
    // Each flag shrinks the content at 360 further, to 300 and then to 250 pixels of the height.
    EXPECT_FLOAT_EQ(EditorMetrics::forReferenceHeight(360.0f, true, false).contentFraction, 300.0f / 360.0f);
    EXPECT_FLOAT_EQ(EditorMetrics::forReferenceHeight(360.0f, true, true).contentFraction, 250.0f / 360.0f);
}

TEST(EditorMetrics, WithoutAnEditorTheDesignAt360PixelsApplies)
{
    // With no record current, the getters fall back to the 360-pixel design values.
    EXPECT_FLOAT_EQ(getDrawingScale(), 1.0f);
    EXPECT_FLOAT_EQ(getLineThickness(), 1.5f);
    EXPECT_FLOAT_EQ(getCustomFont().getHeight(), 20.0f);
}

// Two editors of different sizes in one process: each tree lays out and draws with its own
// record, whatever record another caller has made current.
TEST(EditorMetrics, EachEditorTreeSeesItsOwnMetrics)
{
    MetricsHost large { designMetrics(750.0f) };
    MetricsHost small { designMetrics(350.0f) };
    SliderContainer a { nullptr, "A", {} };
    SliderContainer b { nullptr, "B", {} };

    const auto design = designMetrics(500.0f);
    // The caller's own record is current during placement but must not reach the hosts' layout.
    const ScopedEditorMetrics elsewhere { design };
    large.place(a, { 0, 0, 100, 300 });
    small.place(b, { 0, 0, 100, 300 });

    // The title is 1.2 × each host's font height: 37.616 at 750 and 17.554 at 350. The left margin
    // equals that host's layout scale.
    EXPECT_NEAR(a.currentTitleHeight, 37.61574f * 1.2f, 1e-3f);
    EXPECT_NEAR(b.currentTitleHeight, 17.554012f * 1.2f, 1e-3f);
    EXPECT_NEAR(a.leftMargin(), 4.1377316f, 1e-5f);
    EXPECT_NEAR(b.leftMargin(), 1.9309414f, 1e-5f);
    // The caller's record is back once the containers are done.
    EXPECT_NEAR(getCustomFont().getHeight(), 25.07716f, 1e-4f);

    {
        // Given a component, the scope takes the record of the host above it, here the 350 one.
        const ScopedEditorMetrics fromTree { b };
        EXPECT_FLOAT_EQ(getLineThickness(), 1.316551f);
    }
    // A component outside any editor keeps the record in effect.
    juce::Component loose;
    const ScopedEditorMetrics fromLoose { loose };
    EXPECT_FLOAT_EQ(getLineThickness(), 1.880787f);
}

TEST(CustomFont, LoadsTheEmbeddedFaces)
{
    const auto& light = getCustomFontBase();
    EXPECT_EQ(light.getTypefaceName(), "Oswald");
    EXPECT_EQ(light.getTypefaceStyle(), "Light");
    ASSERT_NE(light.getTypefacePtr(), nullptr);
    EXPECT_EQ(light.getTypefacePtr()->getName(), "Oswald");
    // Both faces come from embedded data, so the typeface must resolve and must measure text to a
    // positive width.
    EXPECT_GT(light.getStringWidthFloat("INPUT GAIN"), 0.0f);

    const auto& bold = getCustomBoldFontBase();
    EXPECT_EQ(bold.getTypefaceName(), "Oswald");
    EXPECT_EQ(bold.getTypefaceStyle(), "Bold");

    // Callers change copies; the shared font stays as it was, and every call hands out the
    // same typeface.
    const float before = light.getHeight();
    // getCustomFont returns a copy, so resizing the copy leaves the shared base font untouched.
    auto copy = getCustomFont();
    copy.setHeight(99.0f);
    EXPECT_EQ(getCustomFontBase().getHeight(), before);
    EXPECT_EQ(&getCustomFontBase(), &light);
    EXPECT_EQ(getCustomFont().getTypefacePtr(), light.getTypefacePtr());
}

TEST(EditorMemory, KernelWritesDisplayValuesWhileAnyEditorIsOpen)
{
    auto processor = productProcessor();
    // The flag starts off so that the first open visibly turns it on.
    processor->kernel->displayEnabled.store(false);
    const struct
    {
        bool open;
        bool expected;
    } steps[] = { { true, true }, { true, true }, { false, true }, { false, false } };
    for (const auto& step : steps)
    {
        if (step.open)
            processor->editorOpened();
        else
            processor->editorClosed();
        EXPECT_EQ(processor->kernel->displayEnabled.load(), step.expected);
    }
    // The opens and closes balance, so the count ends at zero.
    EXPECT_EQ(processor->getOpenEditorCount(), 0);
}

#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/ContainerBuilder.h"
#include "ui/framework/containers/TessivoContainer.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace uitest;

namespace
{
// An owner's scale table: per row a range and a unit; row 1 is greyed out while row 0's
// parameter is 0; row 2's values go through a mapping that doubles them.
struct ScaleFixture
{
    ScaleFixture()
    {
        volume.unitText = " dB";
        volume.minimum = -60.0f;
        volume.maximum = 0.0f;
        volume.defaultValue = -6.0f;
        volume.dependentRow = 1;
        pan.unitText = "%";
        pan.minimum = -100.0f;
        pan.maximum = 100.0f;
        doubled.unitText = " x";
        doubled.minimum = 0.0f;
        doubled.maximum = 10.0f;
        doubled.context = 7;
        doubled.mapping = [](float, float, float& value, int direction, std::uint64_t context) {
            if (direction == 1 && context == 7)
                value *= 2.0f;
        };
        rows = { { "VOLUME", &volume }, { "PAN", &pan }, { "DOUBLED", &doubled } };
        table["Volume"] = { &rows[0], &rows[1], &rows[2] };
    }

    TessivoRowRange volume, pan, doubled;
    std::vector<TessivoRowDescription> rows;
    TessivoScaleTable table;
};
} // namespace

class Tessivo : public ::testing::Test
{
protected:
    RangesProcessor processor { { { "Level", 0.0f, 1.0f, 0.5f, kUnitPlain },
                                  { "Pan", 0.0f, 1.0f, 0.5f, kUnitPlain },
                                  { "Amount", 0.0f, 1.0f, 0.0f, kUnitPlain } } };
    ContainerBuilder builder;
    std::unique_ptr<TessivoContainer> tessivo { dynamic_cast<TessivoContainer*>(builder.build(
        processor.record("Level"), "TESSIVO", 23, { processor.record("Pan"), processor.record("Amount") }, {}, {})) };
    ScaleFixture scale;
    RecordingDelegate delegate;
    MetricsHost host;

    void SetUp() override
    {
        ASSERT_NE(tessivo, nullptr);
        host.place(*tessivo, { 0, 0, 120, 100 });
        tessivo->attach(processor.state);
        tessivo->delegate = &delegate;
    }

    void useRows()
    {
        tessivo->scaleTable = &scale.table;
        tessivo->hasDisplayValue = true;
        tessivo->setRows({ { tessivo->slider1.get(), 1 }, { tessivo->knob2.get(), 3 }, { tessivo->radio.get(), 1 } });
    }
};

// The palette: eight hidden controls over the first three parameters, the radio standing for
// 0, 0.5 and 1; no title, no rows, nothing refreshed until an owner supplies rows.
TEST_F(Tessivo, PaletteStartsHidden)
{
    ASSERT_EQ(tessivo->controls.size(), 8u);
    for (auto* c : tessivo->controls)
        EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(tessivo->slider3->parameter, processor.record("Amount"));
    EXPECT_EQ(tessivo->knob1->name, "1");
    EXPECT_EQ(tessivo->radio->parameter, processor.record("Pan"));
    EXPECT_TRUE(tessivo->radio->normalisedValues);
    EXPECT_EQ(tessivo->onOff->parameter, processor.record("Pan"));
    EXPECT_FALSE(tessivo->showTitle);
    EXPECT_FALSE(tessivo->hasDisplayValue);
    ASSERT_EQ(tessivo->stateParameters.size(), 3u);
    EXPECT_EQ(tessivo->stateParameters[2], processor.state.getParameter("Amount"));

    // Without a scale table changes are dropped and a right click offers nothing.
    setPlainValue(processor.state, "Level", 0.25f);
    tessivo->refresh();
    press(*tessivo, rightButton());
    EXPECT_TRUE(delegate.requests.empty());
}

// Rows of weights 1 and 3 in 100 px are 25 and 75 px; the right click finds the row under
// the pointer and offers its range from the scale.
TEST_F(Tessivo, RowsStackByWeight)
{
    tessivo->setRows({ { tessivo->slider1.get(), 1 }, { tessivo->knob2.get(), 3 } });
    EXPECT_EQ(tessivo->slider1->getBounds(), juce::Rectangle<int>(0, 0, 120, 25));
    EXPECT_EQ(tessivo->knob2->getBounds(), juce::Rectangle<int>(0, 25, 120, 75));
    EXPECT_TRUE(tessivo->slider1->isVisible() && tessivo->knob2->isVisible());
    EXPECT_FALSE(tessivo->knob1->isVisible());

    struct Case
    {
        float y;
        std::size_t row;
    };
    for (const auto c : { Case { 0.0f, 0 }, Case { 24.9f, 0 }, Case { 25.0f, 1 }, Case { 99.0f, 1 }, Case { 100.0f, 2 } })
        EXPECT_EQ(tessivo->rowAt(c.y), c.row) << c.y;

    tessivo->scaleTable = &scale.table;
    tessivo->mouseDown(mouseEvent(*tessivo, { 10.0f, 50.0f }, rightButton()));
    ASSERT_EQ(delegate.requests.size(), 1u);
    const auto& e = delegate.requests[0].at(0);
    EXPECT_EQ(e.title, "PAN");
    EXPECT_EQ(e.parameter, processor.record("Pan"));
    EXPECT_TRUE(e.hasCustomRange);
    EXPECT_FLOAT_EQ(e.minimum, -100.0f);
    EXPECT_EQ(e.unitText, "%");

    // Below the last row: the scale describes a third row, so it is offered.
    tessivo->setSize(120, 100);
    tessivo->setRows({ { tessivo->slider1.get(), 1 }, { tessivo->knob2.get(), 1 } });
    tessivo->mouseDown(mouseEvent(*tessivo, { 10.0f, 100.0f }, rightButton()));
    ASSERT_EQ(delegate.requests.size(), 2u);
    EXPECT_EQ(delegate.requests[1].at(0).title, "DOUBLED");
    EXPECT_EQ(delegate.requests[1].at(0).mapping, scale.doubled.mapping);
    EXPECT_EQ(delegate.requests[1].at(0).context, 7u);
}

// The tick rewrites the value texts of slider and knob rows through the row's range (or its
// mapping) and unit; radio rows keep their texts; several changes apply the last. A value of
// exactly 0 greys the dependent row out, anything else brings it back.
TEST_F(Tessivo, TicksRewriteTextsAndGreyOutDependents)
{
    useRows();
    setPlainValue(processor.state, "Level", 0.5f);
    setPlainValue(processor.state, "Level", 0.75f);
    setPlainValue(processor.state, "Pan", 0.25f);
    tessivo->refresh();
    EXPECT_EQ(tessivo->slider1->look.labelOverride, "-15.0 dB");
    EXPECT_EQ(tessivo->knob2->look.labelOverride, "-50.0%");
    EXPECT_FALSE(tessivo->knob2->inactive);

    struct Case
    {
        float level;
        bool dependentInactive;
    };
    for (const auto c : { Case { 0.0f, true }, Case { 0.001f, false }, Case { 0.0f, true }, Case { 1.0f, false } })
    {
        setPlainValue(processor.state, "Level", c.level);
        tessivo->refresh();
        EXPECT_EQ(tessivo->knob2->inactive, c.dependentInactive) << c.level;
    }

    // Row 2 is the radio: the mapped value changes no text there, nor in the other rows.
    ASSERT_EQ(tessivo->rows.size(), 3u);
    ASSERT_EQ(tessivo->rows[2].control, tessivo->radio.get());
    const auto rowTexts = [this] {
        std::vector<juce::String> texts { tessivo->slider1->look.labelOverride, tessivo->knob2->look.labelOverride };
        for (auto& button : tessivo->radio->buttons)
            texts.push_back(button->getButtonText());
        return texts;
    };
    EXPECT_EQ(rowTexts(), (std::vector<juce::String> { "0.0 dB", "-50.0%", "Chrom", "Major", "Minor" }));
    setPlainValue(processor.state, "Amount", 0.5f);
    tessivo->refresh();
    EXPECT_EQ(rowTexts(), (std::vector<juce::String> { "0.0 dB", "-50.0%", "Chrom", "Major", "Minor" }));

    // With the doubled row on a knob, its mapping applies.
    tessivo->setRows({ { tessivo->slider1.get(), 1 }, { tessivo->knob2.get(), 1 }, { tessivo->knob3.get(), 1 } });
    setPlainValue(processor.state, "Amount", 0.25f);
    tessivo->refresh();
    EXPECT_EQ(tessivo->knob3->look.labelOverride, "0.5 x");

    // A change for a position without a row is dropped.
    tessivo->setRows({ { tessivo->slider1.get(), 1 } });
    setPlainValue(processor.state, "Pan", 1.0f);
    tessivo->refresh();
    EXPECT_EQ(tessivo->knob2->look.labelOverride, "-50.0%");
}

// Fewer than three parameters leave the rest of the palette unbound; it builds and ticks.
TEST(TessivoShort, OneParameter)
{
    RangesProcessor processor { { { "Level", 0.0f, 1.0f, 0.5f, kUnitPlain } } };
    TessivoContainer tessivo { { processor.record("Level") }, "" };
    tessivo.attach(processor.state);
    tessivo.refresh();
    EXPECT_EQ(tessivo.slider2->parameter, nullptr);
    EXPECT_EQ(tessivo.stateParameters.size(), 1u);
}

TEST_F(Tessivo, Pictures)
{
    tessivo->scaleTable = &scale.table;
    tessivo->hasDisplayValue = true;
    tessivo->setRows({ { tessivo->knob1.get(), 3 }, { tessivo->knob2.get(), 3 }, { tessivo->radio.get(), 3 }, { tessivo->onOff.get(), 2 } });
    setPlainValue(processor.state, "Level", 0.8f);
    setPlainValue(processor.state, "Pan", 0.3f);
    tessivo->refresh();
    for (const float height : { 350.0f, 750.0f })
    {
        MetricsHost sized { designMetrics(height) };
        const float s = height / 500.0f;
        sized.place(*tessivo, { 0, 0, static_cast<int>(150.0f * s), static_cast<int>(380.0f * s) });
        tessivo->setColour(juce::Colour(Palette::orange));
        tessivo->refresh();
        const auto image = onBackground(render(*tessivo));
        savePicture(image, "tessivo-" + juce::String(static_cast<int>(height)));
        EXPECT_EQ(tessivo->knob2->accentColour, juce::Colour(Palette::orange));
        for (auto* row : { static_cast<UIContainer*>(tessivo->knob2.get()), static_cast<UIContainer*>(tessivo->radio.get()) })
            EXPECT_GT(countPixels(image, row->getBounds(), [](juce::Colour c) { return near(c, juce::Colour(Palette::orange), 30); }), 20);
    }
}

/*
 * Checks the product design against its reference data: the 57 control descriptions, enable and
 * visibility rules, preset categories and colours, the single page of five sections, and the
 * editor's first-opening size. The page test builds every container through ContainerBuilder from
 * the processor's parameter slots. It hands each container to its section by control id, applies
 * colours, then places the page in a MetricsHost at 1120 × 451 before checking bounds and saving a
 * picture. EditorSizing is tested as plain functions of the design size, the scale limits and the
 * display width.
 */
#include "tests/ui/ProductControlTable.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/editor/EditorSizing.h"
#include "ui/editor/MultibandCompressorDesign.h"
#include "ui/framework/ContainerBuilder.h"

#include <gtest/gtest.h>

#include <bit>

using namespace uitest;

TEST(MultibandCompressorDesign, ControlDescriptionsAreTheProductTable)
{
    MultibandCompressorDesign design;
    const auto map = design.createControlDescriptions();
    // The map is keyed by parameter index. Indices that appear only as extras of another control
    // have no entry of their own.
    ASSERT_EQ(map.size(), 57u);
    for (const auto& row : productDescriptions())
    {
        SCOPED_TRACE(row.key);
        // Each key of the product table must appear exactly once, and every field must match that
        // row.
        ASSERT_EQ(map.count(row.key), 1u);
        const auto& d = map.at(row.key);
        EXPECT_EQ(d.label, row.label);
        EXPECT_EQ(d.typeCode, row.code);
        EXPECT_EQ(d.extraParameterIndices, row.extras);
        EXPECT_EQ(d.options, row.options);
        EXPECT_EQ(d.colour, 0xff000000u);
        EXPECT_EQ(d.prebuilt, nullptr);
        ASSERT_EQ(d.separators.size(), 2u);
        // Threshold | ratio pairs carry ticks: thresholds at their right, ratios at their left.
        const bool threshold = row.label == std::string("ABOVE THR") || row.label == std::string("BELOW THR");
        const bool ratio = row.label == std::string("ABOVE RATIO") || row.label == std::string("BELOW RATIO");
        EXPECT_EQ(d.separators[0], ratio);
        EXPECT_EQ(d.separators[1], threshold);
        // Key 10 is the only description that carries values.
        if (row.key != 10)
        {
            EXPECT_TRUE(d.values.empty());
        }
    }
    // The crossover's three values are floats whose bits are colours, so they are compared bit for
    // bit rather than as numbers.
    const auto& crossover = map.at(10).values;
    ASSERT_EQ(crossover.size(), 3u);
    const std::uint32_t colours[] = { 0xffc44f44u, 0xffc47f00u, 0xffc49c00u };
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(crossover[i]), colours[i]);
    // These indices are reached only through other controls' extraParameterIndices.
    for (const int shownAsExtraOnly : { 11, 56, 57, 58, 59, 61 })
        EXPECT_EQ(map.count(shownAsExtraOnly), 0u);
}

TEST(MultibandCompressorDesign, RulesCategoriesAndColours)
{
    MultibandCompressorDesign design;
    const auto& rules = design.getEnableRules();
    ASSERT_EQ(rules.size(), 4u);
    // getEnableRules returns the same stored vector on each call, not a rebuilt one.
    EXPECT_EQ(&design.getEnableRules(), &rules);
    const struct
    {
        int parameter;
        std::vector<int> targets;
    } expected[] = {
        { 13, { 14, 15, 18, 19 } },
        { 25, { 26, 27, 30, 31 } },
        { 37, { 38, 39, 42, 43 } },
        { 49, { 60, 53, 54, 55, 50, 51, 52 } },
    };
    // Each rule has one condition on one parameter, with no accepted values listed, and controls
    // its list of targets in the order shown.
    for (std::size_t i = 0; i < 4; ++i)
    {
        ASSERT_EQ(rules[i]->conditions.size(), 1u);
        EXPECT_EQ(rules[i]->conditions[0].parameterIndex, expected[i].parameter);
        EXPECT_TRUE(rules[i]->conditions[0].acceptedValues.empty());
        EXPECT_FALSE(rules[i]->anyCondition);
        EXPECT_EQ(rules[i]->targetIds, expected[i].targets);
    }
    // The design's named members point to the same rule objects that the list holds.
    EXPECT_EQ(rules[0], design.bandEnableRules[0]);
    EXPECT_EQ(rules[3], design.sidechainEnableRule);

    ASSERT_EQ(design.getVisibilityRules().size(), 1u);
    const auto& visibility = *design.getVisibilityRules()[0];
    EXPECT_EQ(visibility.parameterIndex, 62);
    // Parameter 62 selects one of three groups, one per band. Groups share their order: the band
    // view, then the knobs.
    EXPECT_EQ(visibility.groups, (std::vector<std::vector<int>> { { 14, 16, 24, 15, 17, 18, 19 },
                                                                  { 26, 28, 36, 27, 29, 30, 31 },
                                                                  { 38, 40, 48, 39, 41, 42, 43 } }));
    // A fresh visibility rule has no pending change and a current value of 0, which selects the
    // first group.
    EXPECT_FALSE(visibility.pending.load());
    EXPECT_EQ(visibility.currentValue.load(), 0);

    EXPECT_EQ(design.getPresetCategories(),
              (std::vector<juce::String> { "Light", "Hard", "Mix", "Sidechain", "Distortion", "Creative", "Utils" }));
    EXPECT_EQ(design.colourForName("None"), juce::Colour(0xff1d1d1d));
    EXPECT_EQ(design.colourForName("SIDECHAIN"), juce::Colour(0xffeee2df));
    // The 60 returned here sets how often the editor refreshes its views.
    EXPECT_EQ(design.getRefreshRate(), 60);
    ASSERT_NE(design.getLogoDrawable(), nullptr);
    EXPECT_TRUE(design.getLogoDrawable()->hasTagName("svg"));
    ASSERT_EQ(design.getPages().size(), 1u);
    EXPECT_EQ(design.getPages()[0]->name, "BANDS");
    EXPECT_EQ(design.bandSection->colour, 0xffff6759u);
}

// The whole page with the product's real containers at the design size.
TEST(MultibandCompressorDesign, PageLaysOutTheFiveSections)
{
    auto processor = productProcessor();
    MultibandCompressorDesign design;
    auto map = design.createControlDescriptions();
    ContainerBuilder builder;
    std::map<int, std::unique_ptr<UIContainer>> built;
    // at() rather than operator[] so that an index outside the slot list throws instead of reading
    // past it.
    auto slot = [&](int i) { return processor->kernel->parameterList->slots.at(static_cast<std::size_t>(i)); };
    for (auto& [key, d] : map)
    {
        std::vector<ParameterBase*> extras;
        for (const int e : d.extraParameterIndices)
            extras.push_back(slot(e));
        // Extras are resolved to slots before building, since the builder takes parameter
        // pointers, not indices.
        built[key].reset(builder.build(slot(key), d.label, d.typeCode, extras, d.options, d.values));
        ASSERT_NE(built[key], nullptr) << key;
    }

    MetricsHost host;
    auto& page = *design.getPages()[0];
    Section* sections[] = { design.sidechainSection.get(), design.generalSection.get(), design.compressorSection.get(),
                            design.bandSection.get(), design.masterSection.get() };
    // Sections go onto the page in the order of the expected table, left to right.
    for (auto* section : sections)
    {
        page.addAndMakeVisible(*section);
        // Negative ids stand for unset controls and have no container.
        for (const int id : section->getControlIds())
            if (id >= 0)
            {
                // Containers are registered in the section's map as well as added as children,
                // because layout and colouring look them up by id.
                section->containers[id] = built.at(id).get();
                section->addAndMakeVisible(*built.at(id));
            }
        section->applyColour();
    }
    // The page is 451 high because it sits below a 48-pixel header in the 500-high editor.
    host.place(page, { 0, 48, 1120, 451 });

    // The x positions and widths equal the page's section shares × 1000 at this width. The last
    // section is 119 wide, so the row ends at 1119.
    const struct
    {
        const char* name;
        int x, width;
    } expected[] = { { "SIDECHAIN", 0, 200 }, { "GENERAL", 200, 160 }, { "COMPRESSOR", 360, 430 },
                     { "BAND", 790, 210 },    { "MASTER", 1000, 119 } };
    for (std::size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(sections[i]->name, expected[i].name);
        EXPECT_EQ(sections[i]->getX(), expected[i].x);
        EXPECT_EQ(sections[i]->getWidth(), expected[i].width);
    }
    // The crossover (10) and the band view (12) are stacked: one ends at y = 43 and the other
    // starts at 42.
    EXPECT_EQ(built.at(10)->getBounds(), juce::Rectangle<int>(5, 2, 421, 41));
    EXPECT_EQ(built.at(12)->getBounds(), juce::Rectangle<int>(5, 42, 421, 269));
    // The mid and high band's BAND items start hidden on the low band's bounds.
    for (const auto& [shown, alternates] : std::vector<std::pair<int, std::vector<int>>> { { 24, { 36, 48 } },
                                                                                          { 19, { 31, 43 } } })
        for (const int a : alternates)
        {
            // Alternates are laid out on the shown item's rectangle, so that switching bands only
            // changes visibility.
            EXPECT_FALSE(built.at(a)->isVisible());
            EXPECT_EQ(built.at(a)->getBounds(), built.at(shown)->getBounds());
        }
    // The low band's state switch sits right under the band views; mid and high reach the same row.
    EXPECT_EQ(built.at(13)->getY(), built.at(25)->getY());
    EXPECT_EQ(built.at(13)->getY(), built.at(37)->getY());

    const auto image = onBackground(render(page));
    savePicture(image, "design-page-1120x451");

    // The BAND section and its containers take the selected band's colour.
    design.setBandSectionColour(2);
    // Band index 2 selects the third band's colour for the section.
    EXPECT_EQ(design.bandSection->colour, 0xffffcc00u);
}

// Where the product editor opens on displays of different widths, and with which metrics.
TEST(EditorSizing, FirstOpeningFollowsTheDisplayWithinTheLimits)
{
    using D = MultibandCompressorDesign;
    // The limits are 0.7 × and 1.5 × the 1120 × 500 design: 784 × 350 up to 1680 × 750.
    const auto l = EditorSizing::limits(D::designWidth, D::designHeight, D::minimumScale, D::maximumScale);
    EXPECT_EQ(l.minWidth, 784);
    EXPECT_EQ(l.minHeight, 350);
    EXPECT_EQ(l.maxWidth, 1680);
    EXPECT_EQ(l.maxHeight, 750);

    // The opening width is 0.8 × the display width, capped at the design width. With no display
    // known, the design size is used; 1280 gives 1024 × 457, with the header 35 × 457 / 360 ≈
    // 44.44.
    const struct
    {
        std::optional<int> userAreaWidth;
        int width, height;
        float header, contentScale, font;
    } cases[] = {
        { std::nullopt, 1120, 500, 48.61111f, 0.90277779f, 25.07716f },
        { 1400, 1120, 500, 48.61111f, 0.90277779f, 25.07716f },
        { 2560, 1120, 500, 48.61111f, 0.90277779f, 25.07716f },
        { 1280, 1024, 457, 44.444443f, 0.90277779f, 22.92769f },
        // 0.8 x 900 = 720 is under the minimum width: the minimum size, metrics from 350.
        { 900, 784, 350, 34.027779f, 0.90277779f, 17.554012f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.userAreaWidth.value_or(-1));
        const auto s = EditorSizing::firstOpening(D::designWidth, D::designHeight, D::minimumScale, D::maximumScale,
                                                  c.userAreaWidth, false, false);
        EXPECT_EQ(static_cast<int>(s.width), c.width);
        EXPECT_EQ(static_cast<int>(s.height), c.height);
        // The metrics take the opening height as their reference height.
        EXPECT_FLOAT_EQ(s.metrics.referenceHeight, s.height);
        EXPECT_NEAR(s.metrics.headerHeight, c.header, 1e-4f);
        EXPECT_NEAR(s.metrics.contentFraction, c.contentScale, 1e-6f);
        // The font height scales with the size: 25.077 × 1024 / 1120 ≈ 22.93.
        EXPECT_NEAR(s.metrics.drawingScale() * s.metrics.fontUnit, c.font, 1e-3f);
        // The aspect ratio stays at 1120 / 500 = 2.24 for every opening.
        EXPECT_NEAR(s.width / s.height, 2.24f, 1e-3f);
    }
}

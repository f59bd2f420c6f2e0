#include "tests/ui/ProbeContainer.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/PageLayout.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{
// Argument order: id, height share within the column, gap before the item, width in columns,
// alternate ids.
SectionItem item(int id, float height, float gap = 0.0f, float width = 1.0f, std::vector<int> alternates = {})
{
    return SectionItem { id, height, gap, width, std::move(alternates) };
}

// The band section of the product: band selector, band view and four knobs of the low band,
// the mid and high band's as alternates.
std::vector<SectionColumn> bandColumns()
{
    // Each column's item heights sum to 1: 0.09 + 0.455 + 0.2275 + 0.2275 in the first column. The
    // second and third columns start with a gap equal to the selector and band view heights, so
    // their knobs line up with the first column's.
    return {
        { { item(62, 0.09f, 0.0f, 3.0f), item(24, 0.45499998f, 0.0f, 3.0f, { 36, 48 }),
            item(14, 0.22749999f, 0.0f, 1.0f, { 26, 38 }), item(16, 0.22749999f, 0.0f, 1.0f, { 28, 40 }) },
          1.0f },
        { { item(15, 0.22749999f, 0.09f + 0.45499998f, 1.0f, { 27, 39 }), item(17, 0.22749999f, 0.0f, 1.0f, { 29, 41 }) },
          1.0f },
        { { item(18, 0.22749999f, 0.09f + 0.45499998f, 1.0f, { 30, 42 }), item(19, 0.22749999f, 0.0f, 1.0f, { 31, 43 }) },
          1.0f },
    };
}

std::vector<SectionColumn> sidechainColumns()
{
    // The sidechain's heights are in units of another scale; a column's gap of 0.43 + 3.0 lines
    // its item up with the bottom of the 49 and 60 items in the second column.
    return {
        { { item(55, 0.43f + 3.0f + 0.75f) }, 0.8f },
        { { item(49, 0.43f, 0.0f, 6.0f), item(60, 2.0f, 0.0f, 6.0f), item(54, 1.0f, 0.0f, 3.0f),
            item(50, 0.75f, 0.0f, 2.0f) },
          1.0f },
        { {}, 1.0f },
        { { item(51, 0.75f, 0.43f + 3.0f, 2.0f) }, 1.0f },
        { { item(53, 1.0f, 0.43f + 2.0f, 3.0f) }, 1.0f },
        { { item(52, 0.75f, 3.43f, 2.0f) }, 1.0f },
        { {}, 1.0f },
    };
}

// Fails the test if f returns normally, and checks the text if it throws std::out_of_range. Any
// other exception escapes to gtest.
template <typename F>
void expectOutOfRange(F&& f, const char* text)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), text);
    }
}
} // namespace

TEST(PageLayout, FiveSectionsInOneRow)
{
    std::vector<std::unique_ptr<Section>> sections;
    std::vector<PageItem> items;
    // The shares add up to 1.12, which becomes the row's width. At 1120 pixels each share is worth
    // 1000 pixels, so 0.2 → 200 and 0.43 → 430.
    for (const float share : { 0.2f, 0.16f, 0.43f, 0.21f, 0.12f })
    {
        sections.push_back(std::make_unique<Section>(std::vector<SectionColumn> {}, "S", 0xffeee2df, true));
        items.push_back(PageItem { sections.back().get(), share, 0, 1.0f, 0 });
    }
    Page page { items, "BANDS" };
    EXPECT_FLOAT_EQ(page.maxRowWidth, 1.12f);
    EXPECT_FLOAT_EQ(page.totalHeightShare, 1.0f);
    page.setSize(1120, 451);
    const int xs[] = { 0, 200, 360, 790, 1000 };
    const int widths[] = { 200, 160, 430, 210, 119 };
    for (std::size_t i = 0; i < sections.size(); ++i)
        EXPECT_EQ(sections[i]->getBounds(), juce::Rectangle<int>(xs[i], 0, widths[i], 451)) << i;
}

TEST(PageLayout, SecondRowStartsBelowItsAnchor)
{
    Section a { {}, "A", 0, true }, b { {}, "B", 0, true }, c { {}, "C", 0, true };
    // Section a spans two height units. c lies in row 1 anchored on item 1 (b), so it starts under
    // b at half the height: 100 / 2 = 50.
    Page page { { PageItem { &a, 1.0f, 0, 2.0f, 0 }, PageItem { &b, 1.0f, 0, 1.0f, 0 },
                  PageItem { &c, 1.0f, 1, 1.0f, 1 } },
                "P" };
    EXPECT_FLOAT_EQ(page.totalHeightShare, 2.0f);
    page.setSize(200, 100);
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 0, 100, 100));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(100, 0, 100, 50));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(100, 50, 100, 50));

    // The anchor 3 points past the two items, so the layout's checked access throws when the size
    // is set.
    Page bad { { PageItem { &a, 1.0f, 0, 1.0f, 0 }, PageItem { &b, 1.0f, 1, 1.0f, 3 } }, "P" };
    expectOutOfRange([&] { bad.setSize(10, 10); }, "invalid vector subscript");
}

class SectionLayout : public ::testing::Test
{
protected:
    // Every id the section reports must have a probe, because layout looks containers up by id.
    void place(Section& section, ProbeSet& probes, int width, int height)
    {
        for (const int id : section.getControlIds())
        {
            section.addAndMakeVisible(probes[id]);
            section.containers[id] = &probes[id];
        }
        host.place(section, { 0, 0, width, height });
    }

    MetricsHost host;
};

TEST_F(SectionLayout, BandSectionWithAlternates)
{
    ProbeSet probes { 62, 24, 36, 48, 14, 26, 38, 16, 28, 40, 15, 27, 39, 17, 29, 41, 18, 30, 42, 19, 31, 43 };
    Section band { bandColumns(), "BAND", 0xffff6759, true };
    place(band, probes, 210, 451);
    EXPECT_FLOAT_EQ(band.titleHeight, 0.0f);
    // The band section has no title, so its content starts just inside the margins: 210 × 451
    // becomes 200 × 447 at (5, 2).
    EXPECT_EQ(band.contentBounds, juce::Rectangle<int>(5, 2, 200, 447));

    const std::pair<std::vector<int>, juce::Rectangle<int>> cases[] = {
        { { 62 }, { 5, 2, 201, 41 } },
        { { 24, 36, 48 }, { 5, 42, 201, 204 } },
        { { 14, 26, 38 }, { 5, 245, 67, 102 } },
    };
    // Alternates share the shown item's rectangle. Item 14 has width 1 of 3 columns, so it gets
    // 201 / 3 = 67.
    for (const auto& [ids, bounds] : cases)
        for (const int id : ids)
            EXPECT_EQ(probes[id].getBounds(), bounds) << id;

    // applyColour shows the first item of each slot and hides its alternates, but colours every
    // one of them.
    band.applyColour();
    for (const auto& column : band.columns)
        for (const auto& it : column.items)
        {
            EXPECT_TRUE(probes[it.controlId].isVisible());
            EXPECT_EQ(probes[it.controlId].colour(), juce::Colour(0xffff6759));
            for (const int alternate : it.alternateIds)
            {
                EXPECT_FALSE(probes[alternate].isVisible()) << alternate;
                EXPECT_EQ(probes[alternate].colour(), juce::Colour(0xffff6759));
            }
        }

    // Excepted items keep their colours, alternates included.
    band.setColour(0xffffa600, { 14 });
    EXPECT_EQ(probes[14].colour(), juce::Colour(0xffff6759));
    EXPECT_EQ(probes[38].colour(), juce::Colour(0xffff6759));
    EXPECT_EQ(probes[15].colour(), juce::Colour(0xffffa600));
    EXPECT_EQ(probes[39].colour(), juce::Colour(0xffffa600));
}

TEST_F(SectionLayout, SidechainSectionWithTitle)
{
    ProbeSet probes { 55, 49, 60, 54, 50, 51, 53, 52 };
    Section sidechain { sidechainColumns(), "Sidechain", 0xff54bd61, false };
    place(sidechain, probes, 200, 451);
    // A section with a title reserves its height at the top, and the title text is shown
    // upper-cased.
    EXPECT_NEAR(sidechain.titleHeight, 41.377f, 1e-3f);
    EXPECT_EQ(sidechain.titleLabel->getText(), "SIDECHAIN");
    EXPECT_EQ(sidechain.titleLabel->getBounds(), juce::Rectangle<int>(5, 2, 190, 41));

    const std::pair<int, juce::Rectangle<int>> cases[] = {
        { 55, { 5, 43, 23, 406 } },
        { 49, { 27, 43, 168, 42 } },
        { 60, { 27, 85, 168, 195 } },
        { 50, { 27, 376, 56, 73 } },
    };
    for (const auto& [id, bounds] : cases)
        EXPECT_EQ(probes[id].getBounds(), bounds) << id;

    // Header controls: squares of the title height at the left and right edges.
    ProbeContainer headerSwitch { 1 }, led { 2 };
    sidechain.headerSwitch = &headerSwitch;
    sidechain.led = &led;
    // resized must be called again for the newly set header controls to be placed.
    sidechain.resized();
    EXPECT_EQ(headerSwitch.getBounds(), juce::Rectangle<int>(0, 2, 41, 41));
    EXPECT_EQ(led.getBounds(), juce::Rectangle<int>(158, 2, 41, 41));
    // They are cleared before rendering because they point to locals.
    sidechain.headerSwitch = sidechain.led = nullptr;

    const auto image = render(sidechain);
    // The gradient: green at alpha 54 at the top, fading towards the bottom.
    EXPECT_GT(image.getPixelAt(2, 2).getAlpha(), image.getPixelAt(2, 440).getAlpha());
    // Corners stay transparent while the top is more opaque than the bottom, which shows that the
    // gradient and its rounding were drawn.
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    savePicture(onBackground(image), "section-sidechain");
}

TEST_F(SectionLayout, MissingContainerThrows)
{
    ProbeSet probes { 62 };
    // Only 62 is registered, so layout and applyColour both fail on the first missing id, through
    // the map's checked lookup.
    Section band { bandColumns(), "BAND", 0xffff6759, true };
    band.containers[62] = &probes[62];
    expectOutOfRange([&] { host.place(band, { 0, 0, 210, 451 }); }, "invalid map<K, T> key");
    expectOutOfRange([&] { band.applyColour(); }, "invalid map<K, T> key");
}

TEST_F(SectionLayout, ControlIdsListHeaderControlsThenItems)
{
    Section section { { { { item(3, 1.0f, 0.0f, 1.0f, { 4, 5 }) }, 1.0f }, { { item(6, 1.0f) }, 1.0f } }, "S", 0, false };
    section.headerSwitchId = 1;
    section.ledId = 2;
    // The LED id is listed even without a header switch, but the switch id only once
    // hasHeaderSwitch is set. Items follow, each with its alternates, in column order.
    EXPECT_EQ(section.getControlIds(), std::vector<int>({ 2, 3, 4, 5, 6 }));
    section.hasHeaderSwitch = true;
    EXPECT_EQ(section.getControlIds(), std::vector<int>({ 1, 2, 3, 4, 5, 6 }));
}

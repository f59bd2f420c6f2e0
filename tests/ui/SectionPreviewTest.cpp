/*
 * Builds the GENERAL and MASTER sections with real slider, knob, switch and radio containers, lays
 * them out as one page at 280 by 451 pixels, checks each container's bounds, and saves a picture.
 * The containers live in one owning vector, while two maps key them by parameter index. Each
 * container is added to its section, registered under its id, attached to the processor's state
 * and refreshed before the page is placed. Colours are applied after placement.
 */
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "ui/framework/PageLayout.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"
#include "ui/framework/containers/SliderContainer.h"

#include <gtest/gtest.h>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// Takes an id, a height and a width that defaults to 1. The third field is set to zero and the
// last one is left empty.
SectionItem item(int id, float height, float width = 1.0f)
{
    return SectionItem { id, height, 0.0f, width, {} };
}
} // namespace

// The product's GENERAL and MASTER sections with real containers at the design size: every
// container stays inside its section and overlaps no other by more than the one extra pixel
// of the layout. The picture is the first view of the product's controls.
TEST(SectionPreview, GeneralAndMasterWithTheirControls)
{
    auto processor = productProcessor();
    auto p = [&](int index) { return productParameter(*processor, index); };
    MetricsHost host;

    std::vector<std::unique_ptr<UIContainer>> owned;
    // Puts each raw pointer in the owning vector so the containers are deleted when the test ends.
    // It returns the same pointer so it can be used inside the map initialisers.
    auto add = [&](UIContainer* c) { owned.emplace_back(c); return c; };
    std::map<int, UIContainer*> general {
        { 1, add(new SliderContainer(p(1), "INPUT", {})) },
        { 7, add(new OnOffContainer(p(7), "Below Attack", { "x15", "x2" })) },
        { 8, add(new RadioContainer(p(8), "Look Ahead", { "0ms", "2ms", "5ms" })) },
        { 4, add(new KnobContainer(p(4), "ATT FACTOR", {})) },
        { 5, add(new KnobContainer(p(5), "REL FACTOR", {})) },
        { 6, add(new KnobContainer(p(6), "KNEE", {})) },
    };
    std::map<int, UIContainer*> master {
        { 3, add(new SliderContainer(p(3), "DRY", {})) },
        { 0, add(new KnobContainer(p(0), "DRY/WET", {})) },
        { 9, add(new OnOffContainer(p(9), "SOFT CLIP", { "ON", "OFF" })) },
        { 2, add(new SliderContainer(p(2), "WET", {})) },
    };
    // The cast holds because the container under id 8 was created as a RadioContainer just above.
    static_cast<RadioContainer*>(general[8])->horizontal = true;

    // The heights of the first column add up to about 1 (0.5855 + 0.2363 + 0.1783). Each knob in
    // the second column is exactly half the slider's height of 0.5855.
    Section generalSection { { { { item(1, 0.58549684f), item(7, 0.23625314f), item(8, 0.17825f, 2.0f) }, 0.5f },
                               { { item(4, 0.29274842f), item(5, 0.29274842f), item(6, 0.23625314f) }, 0.5f } },
                             "GENERAL", 0xff00b8f8, false };
    Section masterSection { { { { item(3, 0.58549684f), item(0, 0.23625314f, 2.0f), item(9, 0.17825f, 2.0f) }, 1.0f },
                              { { item(2, 0.58549684f) }, 1.0f } },
                            "MASTER", 0xffeee2df, false };

    // The sections are visited in the listed order, and the ids in each map are visited in
    // ascending order.
    for (auto [section, map] : { std::pair { &generalSection, &general }, std::pair { &masterSection, &master } })
        for (auto [id, container] : *map)
        {
            section->addAndMakeVisible(*container);
            section->containers[id] = container;
            container->attach(processor->valueTreeState);
            container->refresh();
        }
    Page page { { PageItem { &generalSection, 0.16f, 0, 1.0f, 0 }, PageItem { &masterSection, 0.12f, 0, 1.0f, 0 } },
                "BANDS" };
    host.place(page, { 0, 0, 280, 451 });
    generalSection.applyColour();
    masterSection.applyColour();

    for (auto [section, map] : { std::pair { &generalSection, &general }, std::pair { &masterSection, &master } })
    {
        for (auto [id, container] : *map)
        {
            EXPECT_TRUE(section->getLocalBounds().contains(container->getBounds())) << id;
            for (auto [otherId, other] : *map)
                if (otherId != id)
                {
                    const auto overlap = container->getBounds().getIntersection(other->getBounds());
                    // Taking the smaller side of the overlap allows a shared one-pixel edge. For
                    // example, neighbours sharing one column of pixels give a width of 1, which
                    // passes. Containers that do not touch give an empty intersection, whose sides
                    // are 0.
                    EXPECT_LE(std::min(overlap.getWidth(), overlap.getHeight()), 1) << id << " and " << otherId;
                }
        }
    }
    // The checks above use EXPECT, so they do not stop the test, and the picture is still saved
    // when a check fails.
    savePicture(onBackground(render(page)), "sections-general-master");
}

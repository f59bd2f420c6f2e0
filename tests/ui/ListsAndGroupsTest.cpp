#include "tests/ui/ControlFamilyFixture.h"
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/framework/containers/ButtonGroupContainers.h"
#include "ui/framework/containers/DropdownListContainer.h"
#include "ui/framework/containers/SimpleButtonContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace uitest;

namespace
{
void click(juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

// The item texts and ids of a list, and the colour each item is drawn in.
struct ShownItems
{
    std::vector<juce::String> texts;
    std::vector<int> ids;
    std::vector<juce::Colour> colours;
};

ShownItems itemsOf(juce::ComboBox& box)
{
    ShownItems shown;
    for (juce::PopupMenu::MenuItemIterator it { *box.getRootMenu() }; it.next();)
    {
        shown.texts.push_back(it.getItem().text);
        shown.ids.push_back(it.getItem().itemID);
        shown.colours.push_back(it.getItem().colour);
    }
    return shown;
}

std::unique_ptr<Parameter> wholeRecord(const std::string& id, float minimum, float maximum, TextFunction text = {})
{
    ParameterSettings s;
    s.minValue = minimum;
    s.maxValue = maximum;
    s.unitType = kUnitWhole;
    s.textFunction = std::move(text);
    return std::make_unique<Parameter>(0, id, s, minimum, 0);
}

struct Choices : ::testing::Test
{
    // Choice: 0..2 (a float parameter, so the listener sees fractions); Five: 1..5.
    RangesProcessor processor { { { "Choice", 0.0f, 2.0f, 0.0f, kUnitPlain }, { "Five", 1.0f, 5.0f, 3.0f, kUnitPlain } } };
    MetricsHost host;

    float get(const juce::String& id) { return plainValue(processor.state, id); }
    std::unique_ptr<DropdownListContainer> open(const std::string& id, std::vector<std::string> options,
                                                std::vector<float> values = {})
    {
        auto list = std::make_unique<DropdownListContainer>(processor.record(id), "List", std::move(options), std::move(values));
        host.place(*list, { 0, 0, 240, 70 });
        list->attach(processor.state);
        list->refresh();
        return list;
    }
};
} // namespace

// Items come from the parameter's text function over its whole values, or from the options
// with a blank before each inner capital; ids count from 1.
TEST(DropdownItems, TextFunctionOrSplitOptions)
{
    // Appended rather than "v" + ..., which GCC 12 at -O3 misreads as an overflowing copy.
    const auto named = [](std::int32_t v) { return std::string("v").append(std::to_string(v)); };
    const struct
    {
        std::unique_ptr<Parameter> parameter;
        std::vector<std::string> options;
        std::vector<juce::String> items;
    } cases[] = {
        { wholeRecord("Mode", 0.0f, 2.0f, named), { "ignored" }, { "v0", "v1", "v2" } },
        { wholeRecord("Half", 0.5f, 2.5f, named), {}, { "v0", "v1", "v2" } },
        { wholeRecord("Plain", 0.0f, 1.0f), { "LowPass", "BPF" }, { "Low Pass", "B P F" } },
        { nullptr, { "HighShelf", "x", "" }, { "High Shelf", "x", "" } },
    };
    for (const auto& c : cases)
    {
        DropdownListContainer list { c.parameter.get(), "List", c.options, {} };
        const auto shown = itemsOf(*list.comboBox);
        EXPECT_EQ(shown.texts, c.items);
        std::vector<int> ids;
        for (std::size_t i = 0; i < c.items.size(); ++i)
            ids.push_back(static_cast<int>(i) + 1);
        EXPECT_EQ(shown.ids, ids);
    }
    const std::pair<const char*, const char*> splits[] = { { "LowPass", "Low Pass" }, { "BPF", "B P F" },
                                                           { "lowpass", "lowpass" }, { "Notch", "Notch" },
                                                           { "A2B", "A2 B" }, { "", "" } };
    for (const auto& [option, item] : splits)
        EXPECT_EQ(DropdownListContainer::itemTextForOption(option), item) << option;
}

// The listener records; the tick shows the item of the rounded value. The arrows wrap; a
// choice from the list is an undo step of its own, the arrows' steps open none.
TEST_F(Choices, ShowsRoundedValuesAndArrowsWrap)
{
    auto list = open("Choice", { "First", "Second", "Third" });
    EXPECT_EQ(list->label->getText(), "First");
    EXPECT_EQ(list->comboBox->getSelectedId(), 1);

    setPlainValue(processor.state, "Choice", 1.6f);
    EXPECT_EQ(list->label->getText(), "First") << "before the tick";
    list->refresh();
    EXPECT_EQ(list->label->getText(), "Third");
    EXPECT_EQ(list->comboBox->getSelectedId(), 3);

    // The value tree takes parameter values over when it is read (as the host's state
    // requests do), so every step is read once to keep the undo steps apart.
    processor.state.copyState();
    processor.undoManager.clearUndoHistory();
    click(*list->nextButton);
    processor.state.copyState();
    EXPECT_EQ(get("Choice"), 0.0f) << "next on the last item selects the first";
    list->refresh();
    click(*list->previousButton);
    processor.state.copyState();
    EXPECT_EQ(get("Choice"), 2.0f) << "previous on the first item selects the last";
    list->refresh();
    list->comboBox->setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(get("Choice"), 1.0f);
    list->refresh();
    EXPECT_EQ(list->label->getText(), "Second");

    const float undone[] = { 2.0f, 1.6f };  // the choice, then both steps at once
    for (const float value : undone)
    {
        processor.state.copyState();
        ASSERT_TRUE(processor.undoManager.canUndo());
        processor.undoManager.undo();
        EXPECT_FLOAT_EQ(get("Choice"), value);
    }
}

// A range that starts at 1: item i stands for 1 + i, both when shown and when written.
TEST_F(Choices, RangeStartingAtOne)
{
    auto list = open("Five", { "One", "Two", "Three", "Four", "Five" });
    EXPECT_EQ(list->label->getText(), "Three");
    EXPECT_EQ(list->comboBox->getSelectedId(), 3);
    click(*list->nextButton);
    EXPECT_EQ(get("Five"), 4.0f);
    list->refresh();
    list->comboBox->setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(get("Five"), 1.0f);
    list->refresh();
    EXPECT_EQ(list->label->getText(), "One");
    EXPECT_EQ(list->comboBox->getSelectedId(), 1);
    click(*list->previousButton);
    EXPECT_EQ(get("Five"), 5.0f);

    // A right click on an arrow opens the control editor and steps nothing.
    RecordingDelegate delegate;
    list->delegate = &delegate;
    const auto e = mouseEvent(*list->nextButton, { 5.0f, 5.0f }, rightButton());
    list->nextButton->mouseDown(e);
    list->mouseDown(e);
    list->nextButton->mouseUp(e);
    pumpMessages();
    EXPECT_EQ(get("Five"), 5.0f);
    ASSERT_EQ(delegate.requests.size(), 1u);
    EXPECT_EQ(delegate.requests[0][0].parameter, processor.record("Five"));
}

// Items of their own colour keep it through colour changes; the others follow the accent
// colour. Inactive, the label and arrows show it at alpha 0x66; the value never changes.
TEST_F(Choices, ColoursOfItemsLabelAndArrows)
{
    const juce::Colour own[] = { juce::Colour(0xff112233), juce::Colour(0xff445566), juce::Colour(0xff778899) };
    std::vector<float> values;
    for (const auto c : own)
        values.push_back(std::bit_cast<float>(c.getARGB()));
    auto coloured = open("Choice", { "A", "B", "C" }, values);
    auto plain = open("Choice", { "A", "B", "C" });
    const juce::Colour red { 0xffff0000 };
    for (auto* list : { coloured.get(), plain.get() })
    {
        list->setColour(red);
        EXPECT_EQ(list->label->findColour(juce::Label::textColourId), red);
        EXPECT_EQ(list->nextButton->arrowColour, red);
        EXPECT_EQ(list->look.menuColour, red);
        list->setInactive(true);
        EXPECT_EQ(list->label->findColour(juce::Label::textColourId), red.withAlpha(static_cast<juce::uint8>(0x66)));
        EXPECT_EQ(list->previousButton->arrowColour, red.withAlpha(static_cast<juce::uint8>(0x66)));
        EXPECT_TRUE(list->styleDirty);
        list->setInactive(false);
        EXPECT_EQ(list->label->findColour(juce::Label::textColourId), red);
    }
    EXPECT_EQ(itemsOf(*coloured->comboBox).colours, std::vector<juce::Colour>(std::begin(own), std::end(own)));
    EXPECT_EQ(itemsOf(*plain->comboBox).colours, std::vector<juce::Colour>(3, red));
    EXPECT_EQ(plain->comboBox->getSelectedId(), 1);
    EXPECT_EQ(get("Choice"), 0.0f);

    // The editor's per-item colours: taken unless the list refuses them, then kept (an item
    // beyond them keeps the accent colour it had).
    plain->setItemColours({ own[2], own[1] });
    plain->setColour(juce::Colours::white);
    EXPECT_EQ(itemsOf(*plain->comboBox).colours, (std::vector<juce::Colour> { own[2], own[1], red }));
    DropdownListContainer refusing { processor.record("Choice"), "List", { "A", "B" }, {}, true };
    refusing.setItemColours({ own[0], own[1] });
    EXPECT_FALSE(refusing.useItemColours);
    EXPECT_EQ(itemsOf(*refusing.comboBox).colours, std::vector<juce::Colour>(2, juce::Colour(Palette::accent)));
}

// The pop-up: one column more for every 20 items; rows in the item's own colour (or the
// menu colour), full when ticked, brightened when highlighted, halved otherwise, at 178.
TEST(DropdownLook, PopupColumnsAndRowColours)
{
    ComboBoxLookAndFeel look;
    for (const auto& [items, columns] : { std::pair { 19, 1 }, std::pair { 20, 2 }, std::pair { 39, 2 }, std::pair { 40, 3 } })
    {
        juce::ComboBox box;
        juce::Label label;
        for (int i = 0; i < items; ++i)
            box.addItem("item " + juce::String(i), i + 1);
        EXPECT_EQ(look.getOptionsForComboBoxPopupMenu(box, label).getMaximumNumColumns(), columns) << items;
    }
    look.menuColour = juce::Colour(0xff40a0ff);
    const juce::Colour own { 0xff204060 };
    const struct
    {
        const juce::Colour* item;
        bool highlighted, ticked;
        juce::Colour expected;
    } rows[] = {
        { nullptr, false, true, juce::Colour(0xb240a0ff) },
        { nullptr, true, false, juce::Colour(0xb25fafff) },
        { nullptr, false, false, juce::Colour(0xb220507f) },
        { &own, false, true, juce::Colour(0xb2204060) },
        { &own, true, false, juce::Colour(0xb2455f7a) },
        { &own, false, false, juce::Colour(0xb2102030) },
    };
    for (const auto& r : rows)
        EXPECT_EQ(look.rowColour(r.item, r.highlighted, r.ticked), r.expected) << r.highlighted << r.ticked;

    // The pop-up as it draws: its tinted ground, then rows ticked, highlighted, plain and in
    // an item colour of their own.
    juce::Image image { juce::Image::ARGB, 220, 140, true };
    {
        juce::Graphics g { image };
        look.drawPopupMenuBackground(g, 220, 140);
        const std::tuple<const char*, bool, bool, const juce::Colour*> items[] = {
            { "Low Pass", false, true, nullptr }, { "Band Pass", true, false, nullptr },
            { "High Pass", false, false, nullptr }, { "Notch", false, false, &own } };
        int y = 10;
        for (const auto& [text, highlighted, ticked, colour] : items)
        {
            const juce::Graphics::ScopedSaveState saved { g };
            g.setOrigin(0, y);
            look.drawPopupMenuItem(g, { 0, 0, 220, 28 }, false, true, highlighted, ticked, false, text, {}, nullptr, colour);
            y += 30;
        }
    }
    savePicture(image, "dropdown-popup");
    EXPECT_TRUE(near(image.getPixelAt(4, 4), juce::Colour(0xff1d1d1d).interpolatedWith(look.menuColour, 0x40 / 255.0f), 4));
    // The ticked row: the full menu colour at 178 over the (slightly tinted) ground.
    EXPECT_TRUE(near(image.getPixelAt(4, 12), juce::Colour(0xff1d1d1d).interpolatedWith(juce::Colour(0xff40a0ff), 178.0f / 255.0f), 24));
    EXPECT_GT(countPixels(image, { 60, 10, 100, 28 }, [](juce::Colour c) { return c.getBrightness() > 0.95f; }), 10)
        << "white text";
}

// The arrows point where their direction says: 0 right, 0.25 down, 0.5 left.
TEST(DropdownLook, ArrowDirections)
{
    const struct
    {
        float direction;
        juce::Point<float> tip, baseCorner, outside;  // in a 30 x 30 button, 20 x 20 arrow
    } cases[] = {
        { 0.0f, { 24.0f, 15.0f }, { 6.0f, 6.0f }, { 24.0f, 6.0f } },
        { 0.25f, { 15.0f, 24.0f }, { 24.0f, 6.0f }, { 24.0f, 24.0f } },
        { 0.5f, { 6.0f, 15.0f }, { 24.0f, 24.0f }, { 6.0f, 6.0f } },
    };
    for (const auto& c : cases)
    {
        CustomArrowButton arrow { "arrow", c.direction, juce::Colours::white };
        arrow.setSize(30, 30);
        const auto shape = arrow.arrowShape(false);
        const auto near = [](juce::Rectangle<float> a, juce::Rectangle<float> b) {
            return std::abs(a.getX() - b.getX()) < 1e-3f && std::abs(a.getY() - b.getY()) < 1e-3f
                && std::abs(a.getWidth() - b.getWidth()) < 1e-3f && std::abs(a.getHeight() - b.getHeight()) < 1e-3f;
        };
        EXPECT_TRUE(near(shape.getBounds(), { 5.0f, 5.0f, 20.0f, 20.0f })) << c.direction;
        EXPECT_TRUE(shape.contains(c.tip)) << c.direction;
        EXPECT_TRUE(shape.contains(c.baseCorner)) << c.direction;
        EXPECT_FALSE(shape.contains(c.outside)) << c.direction;
        EXPECT_TRUE(near(arrow.arrowShape(true).getBounds(), { 6.0f, 6.0f, 20.0f, 20.0f }));
    }
}

//==============================================================================
// floor(log2(maximum + 1)) switches, one per bit.
TEST(BitFlags, SwitchCountFollowsTheMaximum)
{
    const std::pair<float, int> cases[] = { { 15.0f, 4 }, { 10.0f, 3 },  { 0.0f, 0 },
                                            { 255.0f, 8 }, { 7.0f, 3 }, { -1.0f, 0 },
                                            { std::numeric_limits<float>::quiet_NaN(), 0 }, { 1e9f, 24 } };
    for (const auto& [maximum, n] : cases)
        EXPECT_EQ(BitFlagsGroupContainer::bitCount(maximum), n) << maximum;

    for (const auto& [maximum, n] : { std::pair { 15.0f, 4 }, std::pair { 10.0f, 3 }, std::pair { 0.0f, 0 } })
    {
        auto record = wholeRecord("Bits", 0.0f, maximum);
        BitFlagsGroupContainer group { record.get(), "Bits", { "a", "b", "c", "d" } };
        ASSERT_EQ(group.children.size(), static_cast<std::size_t>(n)) << maximum;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(static_cast<BitFlagsContainer&>(*group.children[static_cast<std::size_t>(i)]).bitMask, 1 << i);
    }
}

// Each switch shows its bit of the rounded value; a click flips that bit of the truncated
// value in one undo step; the all/none button sets the maximum or clears it, within the
// undo step before it.
TEST(BitFlags, SwitchesShowAndFlipTheirBits)
{
    RangesProcessor processor { { { "Bits", 0.0f, 7.0f, 5.0f, kUnitPlain } } };
    MetricsHost host;
    BitFlagsGroupContainer group { processor.record("Bits"), "Bits", { "1", "2", "4" } };
    host.place(group, { 0, 0, 200, 120 });
    group.attach(processor.state);
    const auto shown = [&group] {
        group.refresh();
        std::vector<bool> on;
        for (auto& child : group.children)
            on.push_back(static_cast<OnOffContainer&>(*child).button->getToggleState());
        return on;
    };
    const auto get = [&] { return plainValue(processor.state, "Bits"); };
    const auto button = [&group](std::size_t i) -> juce::Button& { return *static_cast<OnOffContainer&>(*group.children[i]).button; };

    EXPECT_EQ(shown(), (std::vector<bool> { true, false, true }));
    processor.state.copyState();
    processor.undoManager.clearUndoHistory();
    click(button(1));
    processor.state.copyState();
    EXPECT_EQ(get(), 7.0f);
    EXPECT_EQ(shown(), (std::vector<bool> { true, true, true }));
    click(button(0));
    EXPECT_EQ(get(), 6.0f);
    EXPECT_EQ(shown(), (std::vector<bool> { false, true, true }));
    processor.state.copyState();
    processor.undoManager.undo();
    EXPECT_EQ(get(), 7.0f) << "each click one undo step";

    // 2.5 rounds to 3 for the display; a click on bit 4 flips it in the truncated 2.
    setPlainValue(processor.state, "Bits", 2.5f);
    EXPECT_EQ(shown(), (std::vector<bool> { true, true, false }));
    setPlainValue(processor.state, "Bits", 2.7f);
    shown();
    click(button(2));
    EXPECT_EQ(get(), 6.0f);

    // All, then none.
    processor.state.copyState();
    processor.undoManager.clearUndoHistory();
    processor.undoManager.beginNewTransaction();
    group.buttonClicked(nullptr);
    processor.state.copyState();
    EXPECT_EQ(get(), 7.0f);
    group.buttonClicked(nullptr);
    EXPECT_EQ(get(), 0.0f);
    processor.state.copyState();
    processor.undoManager.undo();
    EXPECT_EQ(get(), 6.0f) << "the all/none button opens no undo step of its own";
}

// Two columns filled row by row: an odd last switch spans its row, an even count fills the
// grid. Switches are unnamed, fill their cells and show their option text (the others
// "ON" / "OFF"); greying and colour reach every switch.
TEST(SwitchGroups, GridTextsAndStyle)
{
    RangesProcessor processor { { { "A", 0, 1, 0, kUnitSwitch },
                                  { "B", 0, 1, 1, kUnitSwitch },
                                  { "C", 0, 1, 0, kUnitSwitch },
                                  { "D", 0, 1, 1, kUnitSwitch } } };
    MetricsHost host;
    std::vector<Parameter*> params { processor.record("A"), processor.record("B"), processor.record("C") };
    OnOffGroupContainer three { params, "Three", { "Sync", "Loop" } };
    params.push_back(processor.record("D"));
    OnOffGroupContainer four { params, "Four", { "Sync", "Loop", "Hold", "Mute" } };
    host.place(three, { 0, 0, 200, 150 });
    host.place(four, { 200, 0, 200, 150 });

    const auto cell = [](OnOffGroupContainer& g, std::size_t i) { return g.children[i]->getBounds(); };
    EXPECT_EQ(cell(three, 0).getY(), cell(three, 1).getY());
    EXPECT_GT(cell(three, 1).getX(), cell(three, 0).getRight());
    EXPECT_EQ(cell(three, 2).getX(), cell(three, 0).getX());
    EXPECT_GT(cell(three, 2).getY(), cell(three, 0).getBottom());
    EXPECT_NEAR(cell(three, 2).getRight(), cell(three, 1).getRight(), 1);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cell(four, i).getWidth(), cell(four, 0).getWidth()) << i;
    EXPECT_EQ(cell(four, 3).getPosition(), juce::Point<int>(cell(four, 1).getX(), cell(four, 2).getY()));
    EXPECT_GT(cell(four, 0).getY(), three.titleLabel->getBottom() - 1) << "below the title row";

    const auto& third = static_cast<OnOffContainer&>(*three.children[2]);
    EXPECT_EQ(static_cast<OnOffContainer&>(*three.children[1]).look.onText, "Loop");
    EXPECT_EQ(static_cast<OnOffContainer&>(*three.children[1]).name, "");
    EXPECT_EQ(third.look.onText, "ON");
    EXPECT_EQ(third.look.offText, "OFF");
    EXPECT_EQ(third.button->getBounds(), third.getLocalBounds());
    EXPECT_FALSE(third.showTitle);

    four.attach(processor.state);
    four.refresh();
    EXPECT_TRUE(static_cast<OnOffContainer&>(*four.children[3]).button->getToggleState());
    four.setColour(juce::Colour(0xffff6759));
    four.setInactive(true);
    for (auto& child : four.children)
    {
        EXPECT_EQ(static_cast<OnOffContainer&>(*child).look.accentColour, juce::Colour(0xffff6759));
        EXPECT_TRUE(child->inactive);
    }
    EXPECT_TRUE(four.styleDirty);
}

// The push button reads its label as given, has no title row, and reports each click once.
TEST(SimpleButton, LabelClicksAndInactive)
{
    struct Counter : SimpleButtonContainerDelegate
    {
        void buttonClicked(SimpleButtonContainer* b) override { clicked.push_back(b); }
        std::vector<SimpleButtonContainer*> clicked;
    } counter;
    MetricsHost host;
    SimpleButtonContainer button { nullptr, "Reset" };
    host.place(button, { 0, 0, 120, 50 });
    EXPECT_EQ(button.button->getButtonText(), "Reset");
    EXPECT_FALSE(button.titleLabel->isVisible());
    EXPECT_EQ(button.button->getY(), static_cast<int>(button.topMargin()));

    click(*button.button);  // no delegate: nothing happens
    button.clickDelegate = &counter;
    click(*button.button);
    click(*button.button);
    EXPECT_EQ(counter.clicked, (std::vector<SimpleButtonContainer*> { &button, &button }));
    const auto right = mouseEvent(*button.button, { 5.0f, 5.0f }, rightButton());
    juce::Component& pushed = *button.button;
    pushed.mouseDown(right);
    pushed.mouseUp(right);
    pumpMessages();
    EXPECT_EQ(counter.clicked.size(), 2u) << "a right click is not a click";

    button.setInactive(true);
    EXPECT_TRUE(button.look.inactive);
    EXPECT_TRUE(button.styleDirty);
}

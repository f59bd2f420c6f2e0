/*
 * Tests ControlEditorOverlay, the panel that opens on right-click requests and lets the user type
 * a value for each requested parameter. A request pairs a value-tree parameter with a
 * ControlEditorEntry holding a title and, optionally, a custom range, unit text, default and
 * mapping. OverlayFixture sizes the overlay as it is in a 1120 × 500 editor, and its type() opens
 * the overlay, sets text in the first row and applies it. The tests cover unit texts, parsing and
 * clamping of typed text, rates shown as periods, custom ranges, undo steps, a field that keeps
 * what the user typed, buttons and outside presses, layout of zero to two rows, and rendered
 * pictures.
 */
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/editor/ControlEditorOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace uitest;

namespace
{
// Stands in for the product editor: the overlay finds the processor's history through it.
struct BareEditor : juce::AudioProcessorEditor
{
    // The editor gets the same size as the overlay, so the overlay can cover it exactly when it is
    // added as a child.
    explicit BareEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) { setSize(1120, 451); }
};

// The state parameter is looked up by the record's name, and the title falls back to that name
// when none is given.
ControlEditorRequest request(juce::AudioProcessorValueTreeState& state, Parameter* record, const char* title = nullptr)
{
    return { state.getParameter(juce::String(record->name)),
             ControlEditorEntry::create(title != nullptr ? juce::String(title) : juce::String(record->name), record) };
}

// The overlay at the size it has in an editor of 1120 x 500.
struct OverlayFixture
{
    OverlayFixture() { overlay.setSize(1120, 451); }

    // Opens the overlay on requests and types text into its first row.
    void type(std::vector<ControlEditorRequest> requests, const juce::String& text)
    {
        overlay.showRequests(std::move(requests));
        // The true argument sends the text-change message, as typing would, before applyTypedValue
        // parses the text and either sets the value or refuses it.
        overlay.rows[0]->valueField->setText(text, true);
        overlay.rows[0]->applyTypedValue();
    }

    // The row index is cast because rows is indexed by std::size_t.
    juce::String shownText(int row = 0) const { return overlay.rows[static_cast<std::size_t>(row)]->valueField->getText(); }

    ControlEditorOverlay overlay;
};

// value = minimum * (maximum / minimum)^normalised: a pitch-like scale.
void exponentialMapping(float minimum, float maximum, float& value, int direction, std::uint64_t context)
{
    // The entry's context must reach the mapping unchanged. A positive direction maps normalised
    // to plain: for 20..20000 and 0.5 this gives 20 × 1000^0.5 ≈ 632.456. Any other direction maps
    // back: 2000 gives log(100) / log(1000) = 2/3.
    EXPECT_EQ(context, 0x1122334455667788u);
    if (direction > 0)
        value = minimum * std::pow(maximum / minimum, value);
    else
        value = std::log(value / minimum) / std::log(maximum / minimum);
}
} // namespace

// Unit type 7 shows as "ms" unless flag 0x10 is set, which makes it "Hz"; flag 0x04 changes
// nothing. Type 8 is "Hz" either way. Types 6 and 11 both show the degree sign, and 12, 13 and -1
// give no text.
TEST(ControlEditor, UnitTextByUnitType)
{
    const juce::String degree = juce::String::fromUTF8("\xc2\xb0");
    const struct
    {
        std::int32_t unitType;
        std::uint32_t flags;
        juce::String text;
    } cases[] = {
        { 0, 0, "" },      { 1, 0, "" },     { 2, 0, "" },       { 3, 0, "%" },    { 4, 0, "s" },
        { 5, 0, "ms" },    { 6, 0, degree }, { 7, 0, "ms" },     { 7, 0x10, "Hz" }, { 7, 0x04, "ms" },
        { 8, 0, "Hz" },    { 8, 0x10, "Hz" }, { 9, 0, "st" },    { 10, 0, "dB" },  { 11, 0, degree },
        { 12, 0, "" },     { 13, 0, "" },    { -1, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "unit type " << c.unitType << " flags " << c.flags);
        EXPECT_EQ(controlEditorUnitText(c.unitType, c.flags), c.text);
    }
}

// Clamping shows the range: "100" sets 36 and "-1e9" sets -36. A "dB" suffix in any case,
// surrounding spaces and a leading "+" are accepted, and "1k" is accepted and clamped to 36. Other
// units, a comma decimal, text around a number, non-finite values and "1e40", which overflows a
// float, are refused.
TEST(ControlEditor, TypedValuesOnTheInputGain)
{
    auto p = productProcessor();
    auto* record = productParameter(*p, 1);
    ASSERT_EQ(record->name, "InputGain");
    // Refused texts keep the value (3) and the overlay open, showing the kept value again.
    const struct
    {
        const char* typed;
        float expected;
        bool applied;
    } cases[] = {
        { "-6", -6.0f, true },    { "-6 dB", -6.0f, true },  { "-6db ", -6.0f, true }, { "12.5", 12.5f, true },
        { "+.5", 0.5f, true },    { "100", 36.0f, true },    { "-1e9", -36.0f, true }, { " 7", 7.0f, true },
        { "1k", 36.0f, true },    { "abc", 3.0f, false },    { "", 3.0f, false },      { "dB", 3.0f, false },
        { "12abc", 3.0f, false }, { "1s", 3.0f, false },     { "1,5", 3.0f, false },   { "-", 3.0f, false },
        { "nan", 3.0f, false },   { "inf", 3.0f, false },    { "-inf", 3.0f, false },  { "1e40", 3.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // The value is reset to 3 before each case, so a refusal can be seen keeping exactly 3.
        setPlainValue(p->valueTreeState, "InputGain", 3.0f);
        OverlayFixture f;
        f.type({ request(p->valueTreeState, record, "INPUT GAIN") }, c.typed);
        EXPECT_NEAR(plainValue(p->valueTreeState, "InputGain"), c.expected, 1.0e-4f);
        // The overlay closes only when the text is applied; a refusal leaves it open for another
        // try.
        EXPECT_EQ(f.overlay.isVisible(), !c.applied);
        if (!c.applied)
        {
            EXPECT_EQ(f.shownText(), "3");
        }
    }
}

TEST(ControlEditor, ShowsTheCurrentValueTitleAndUnit)
{
    auto p = productProcessor();
    setPlainValue(p->valueTreeState, "InputGain", -6.0f);
    OverlayFixture f;
    f.overlay.showRequests({ request(p->valueTreeState, productParameter(*p, 1), "INPUT GAIN") });
    const auto& row = *f.overlay.rows[0];
    EXPECT_TRUE(f.overlay.isVisible());
    EXPECT_TRUE(row.isVisible());
    // The overlay holds a second row even for one request; it is just hidden.
    EXPECT_FALSE(f.overlay.rows[1]->isVisible());
    EXPECT_EQ(row.titleLabel->getText(), "INPUT GAIN");
    EXPECT_EQ(row.unitLabel->getText(), "dB");
    EXPECT_NEAR(row.valueField->getText().getFloatValue(), -6.0f, 1.0e-4f);
    EXPECT_EQ(row.okButton->getButtonText(), "OK");
    EXPECT_EQ(row.defaultButton->getButtonText(), "Set to default value");
}

// Typed values snap to the parameter's steps and are clamped: for Power, "0.7" gives 1 and "-3"
// gives 0; for Mode, "1.4" gives 1 and "7" is clamped to 2. The value is set to 0 first, so "nan"
// ending at 0 holds whether it is refused or applied.
TEST(ControlEditor, SwitchAndWholeNumberParameters)
{
    HostClassesProcessor p;
    HostClassParameters records;
    const struct
    {
        const char* id;
        const char* typed;
        float expected;
    } cases[] = {
        { "Power", "1", 1.0f }, { "Power", "0.7", 1.0f }, { "Power", "-3", 0.0f },
        { "Mode", "1", 1.0f },  { "Mode", "1.4", 1.0f },  { "Mode", "7", 2.0f },   { "Mode", "nan", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.typed);
        setPlainValue(p.state, c.id, 0.0f);
        OverlayFixture f;
        f.type({ request(p.state, records.get(c.id)) }, c.typed);
        EXPECT_FLOAT_EQ(p.plainValue(c.id), c.expected);
    }
}

// With default 4 Hz the field shows the period 1000 / 4 = 250 ms. Typing 500 sets 1000 / 500 = 2
// Hz, and typing "0" is refused, leaving 2.
TEST(ControlEditor, RateShownAsPeriodUnlessInHertz)
{
    RangesProcessor p({ { "Rate", 0.1f, 20.0f, 4.0f, kUnitRate } });
    auto* record = p.record("Rate");

    OverlayFixture f;
    f.overlay.showRequests({ request(p.state, record) });
    EXPECT_EQ(f.shownText(), "250");
    EXPECT_EQ(f.overlay.rows[0]->unitLabel->getText(), "ms");
    f.type({ request(p.state, record) }, "500");
    EXPECT_NEAR(plainValue(p.state, "Rate"), 2.0f, 1.0e-5f);
    // 1000 / 0 is no rate: nothing is set.
    f.type({ request(p.state, record) }, "0");
    EXPECT_NEAR(plainValue(p.state, "Rate"), 2.0f, 1.0e-5f);

    // The flag is set on the record itself; the next showRequests picks it up, and typed values
    // are then taken as Hz directly.
    record->flags |= kFlagRateInHertz;
    f.overlay.showRequests({ request(p.state, record) });
    EXPECT_EQ(f.overlay.rows[0]->unitLabel->getText(), "Hz");
    f.type({ request(p.state, record) }, "5");
    EXPECT_NEAR(plainValue(p.state, "Rate"), 5.0f, 1.0e-5f);
}

TEST(ControlEditor, CustomRanges)
{
    RangesProcessor p({ { "Amount", 0.0f, 1.0f, 0.5f, kUnitPercent } });
    auto* record = p.record("Amount");

    // The custom range -10..10 is laid over the parameter's 0..1. Plain 0.5 shows as -10 + 20 ×
    // 0.5 = 0, and a typed 5 becomes (5 + 10) / 20 = 0.75.
    auto linear = request(p.state, record, "AMOUNT");
    linear.entry.hasCustomRange = true;
    linear.entry.minimum = -10.0f;
    linear.entry.maximum = 10.0f;
    linear.entry.customDefault = 0.25f;
    // The copy keeps the title, custom range flag and customDefault, and replaces the range, unit
    // text and mapping.
    auto mapped = linear;
    mapped.entry.minimum = 20.0f;
    mapped.entry.maximum = 20000.0f;
    mapped.entry.unitText = "Hz";
    mapped.entry.mapping = exponentialMapping;
    mapped.entry.context = 0x1122334455667788u;

    OverlayFixture f;
    f.overlay.showRequests({ linear });
    EXPECT_EQ(f.shownText(), "0");
    // No unit text of its own: the parameter's.
    EXPECT_EQ(f.overlay.rows[0]->unitLabel->getText(), "%");
    f.type({ linear }, "5");
    EXPECT_NEAR(plainValue(p.state, "Amount"), 0.75f, 1.0e-6f);
    f.overlay.rows[0]->setToDefault();
    // setToDefault uses the entry's customDefault of 0.25, not the parameter's 0.5.
    EXPECT_NEAR(plainValue(p.state, "Amount"), 0.25f, 1.0e-6f);

    setPlainValue(p.state, "Amount", 0.5f);
    f.overlay.showRequests({ mapped });
    // Plain 0.5 passes through the exponential mapping: 20 × (20000 / 20)^0.5 ≈ 632.456.
    EXPECT_NEAR(f.shownText().getFloatValue(), 632.456f, 0.01f);
    EXPECT_EQ(f.overlay.rows[0]->unitLabel->getText(), "Hz");
    f.type({ mapped }, "2000");
    EXPECT_NEAR(plainValue(p.state, "Amount"), 2.0f / 3.0f, 1.0e-5f);
    // 1000000 lies above the custom maximum, so the value clamps to the top, 1.
    f.type({ mapped }, "1000000");
    EXPECT_FLOAT_EQ(plainValue(p.state, "Amount"), 1.0f);
}

// The overlay is added to an editor so it can reach the processor's undo history. Each copyState
// call writes the current parameter values into the state tree, where the undo manager records
// them.
TEST(ControlEditor, EachTypedValueIsOneUndoStep)
{
    auto p = productProcessor();
    BareEditor editor(*p);
    OverlayFixture f;
    editor.addChildComponent(f.overlay);
    auto& state = p->valueTreeState;
    auto& history = p->undoManager;

    const float initial = plainValue(state, "InputGain");
    // The user's previous edit, already in the history.
    history.beginNewTransaction();
    setPlainValue(state, "InputGain", -10.0f);
    state.copyState();

    f.type({ request(state, productParameter(*p, 1)) }, "-6");
    state.copyState();
    EXPECT_NEAR(plainValue(state, "InputGain"), -6.0f, 1.0e-4f);

    ASSERT_TRUE(history.undo());
    EXPECT_NEAR(plainValue(state, "InputGain"), -10.0f, 1.0e-4f);
    ASSERT_TRUE(history.undo());
    EXPECT_NEAR(plainValue(state, "InputGain"), initial, 1.0e-4f);

    // The default button is an edit of its own too.
    setPlainValue(state, "InputGain", -6.0f);
    state.copyState();
    f.overlay.showRequests({ request(state, productParameter(*p, 1)) });
    f.overlay.rows[0]->setToDefault();
    state.copyState();
    EXPECT_NEAR(plainValue(state, "InputGain"), 0.0f, 1.0e-4f);
    ASSERT_TRUE(history.undo());
    EXPECT_NEAR(plainValue(state, "InputGain"), -6.0f, 1.0e-4f);
}

// The open field follows its parameter (a host's change, a preset load) until the user types
// in it; from then on it keeps what was typed until it is applied, also text that reads as
// the value it showed.
TEST(ControlEditor, FieldKeepsWhatTheUserTyped)
{
    using Edit = std::function<void(ControlEditorParameter&)>;
    // retype selects the whole field and then types key by key, replacing the text as a user
    // would.
    const auto retype = [](const char* text) {
        return [text](ControlEditorParameter& row) {
            row.valueField->selectAll();
            typeKeys(*row.valueField, text);
        };
    };
    const struct
    {
        const char* name;
        Edit edit;  // the user's keys; null: none
        const char* shown;  // what the field shows after the host's change to -3
        float applied;      // what OK then sets
    } cases[] = {
        { "nothing typed", nullptr, "-3", -3.0f },
        { "another value typed", retype("-10"), "-10", -10.0f },
        { "the shown value typed again", retype("-6"), "-6", -6.0f },
        { "a digit deleted and typed again",
          [](ControlEditorParameter& row) {
              // Deleting the last digit and typing it again leaves the same "-6", but it still
              // counts as typing.
              row.valueField->moveCaretToEnd();
              row.valueField->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
              typeKeys(*row.valueField, "6");
          },
          "-6", -6.0f },
        // The refusal shows the kept value again: the user's text is gone, the field follows.
        { "a refused value",
          [retype](ControlEditorParameter& row) {
              retype("abc")(row);
              row.applyTypedValue();
          },
          "-3", -3.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = productProcessor();
        auto& state = p->valueTreeState;
        setPlainValue(state, "InputGain", -6.0f);
        OverlayFixture f;
        f.overlay.showRequests({ request(state, productParameter(*p, 1)) });
        pumpMessages();  // as a window does before the user's first key
        auto& row = *f.overlay.rows[0];
        ASSERT_EQ(f.shownText(), "-6");
        if (c.edit)
            c.edit(row);
        // The host's change arrives after the user's keys. refresh() updates only a field the user
        // has not typed in.
        setPlainValue(state, "InputGain", -3.0f);
        f.overlay.refresh();
        EXPECT_EQ(f.shownText(), juce::String(c.shown));
        row.applyTypedValue();
        EXPECT_NEAR(plainValue(state, "InputGain"), c.applied, 1.0e-4f);
        // Every case ends with text that parses, so applying closes the overlay each time.
        EXPECT_FALSE(f.overlay.isVisible());
    }
}

TEST(ControlEditor, ButtonsApplyAndCloseAPressOutsideDoesNot)
{
    auto p = productProcessor();
    auto* record = productParameter(*p, 1);
    OverlayFixture f;
    auto& row = *f.overlay.rows[0];

    setPlainValue(p->valueTreeState, "InputGain", -6.0f);
    f.overlay.showRequests({ request(p->valueTreeState, record) });
    // triggerClick delivers the click through the message queue, so messages are pumped before
    // checking its effect.
    row.defaultButton->triggerClick();
    pumpMessages();
    EXPECT_NEAR(plainValue(p->valueTreeState, "InputGain"), 0.0f, 1.0e-4f);
    EXPECT_FALSE(f.overlay.isVisible());

    f.overlay.showRequests({ request(p->valueTreeState, record) });
    row.valueField->setText("-12", true);
    row.okButton->triggerClick();
    pumpMessages();
    EXPECT_NEAR(plainValue(p->valueTreeState, "InputGain"), -12.0f, 1.0e-4f);
    EXPECT_FALSE(f.overlay.isVisible());

    f.overlay.showRequests({ request(p->valueTreeState, record) });
    row.valueField->setText("5", true);
    // (500, 200) lies inside the one-row panel (448..671 by 157..293), so the press keeps the
    // overlay open. (100, 100) lies outside, so the press closes it without applying the typed
    // "5".
    f.overlay.mouseDown(mouseEvent(f.overlay, { 500.0f, 200.0f }, leftButton()));  // on the panel
    EXPECT_TRUE(f.overlay.isVisible());
    f.overlay.mouseDown(mouseEvent(f.overlay, { 100.0f, 100.0f }, leftButton()));
    EXPECT_FALSE(f.overlay.isVisible());
    EXPECT_NEAR(plainValue(p->valueTreeState, "InputGain"), -12.0f, 1.0e-4f);
}

TEST(ControlEditor, LayoutForZeroOneAndTwoRows)
{
    auto p = productProcessor();
    OverlayFixture f;
    // Laying out before any request leaves the panel bounds empty.
    f.overlay.resized();  // before any right click
    EXPECT_TRUE(f.overlay.panelBounds.isEmpty());
    f.overlay.showRequests({});
    EXPECT_FALSE(f.overlay.isVisible());
    // A request with no parameter is not shown, just like an empty list.
    f.overlay.showRequests({ { nullptr, ControlEditorEntry::create("NOTHING", nullptr) } });
    EXPECT_FALSE(f.overlay.isVisible());

    f.overlay.showRequests({ request(p->valueTreeState, productParameter(*p, 1)) });
    const auto& row = *f.overlay.rows[0];
    // The single 224 × 137 panel is centred: (1120 − 224) / 2 = 448 and (451 − 137) / 2 = 157.
    EXPECT_EQ(f.overlay.panelBounds, juce::Rectangle<int>(448, 157, 224, 137));
    EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(448, 157, 224, 137));
    EXPECT_EQ(row.titleLabel->getBounds(), juce::Rectangle<int>(0, 0, 224, 45));
    EXPECT_EQ(row.valueField->getBounds(), juce::Rectangle<int>(4, 49, 108, 37));
    EXPECT_EQ(row.unitLabel->getBounds(), juce::Rectangle<int>(116, 49, 33, 37));
    EXPECT_EQ(row.okButton->getBounds(), juce::Rectangle<int>(153, 49, 66, 37));
    // The default button spans the row's width minus 4 px on each side: 224 − 8 = 216.
    EXPECT_EQ(row.defaultButton->getBounds(), juce::Rectangle<int>(4, 95, 216, 37));

    f.overlay.showRequests({ request(p->valueTreeState, productParameter(*p, 16), "BELOW THRESHOLD"),
                             request(p->valueTreeState, productParameter(*p, 14), "ABOVE THRESHOLD") });
    // Two rows of 336 make a 672-wide panel, centred at (1120 − 672) / 2 = 224, with the second
    // row starting at 224 + 336 = 560.
    EXPECT_EQ(f.overlay.panelBounds, juce::Rectangle<int>(224, 157, 672, 137));
    EXPECT_EQ(f.overlay.rows[0]->getBounds(), juce::Rectangle<int>(224, 157, 336, 137));
    EXPECT_EQ(f.overlay.rows[1]->getBounds(), juce::Rectangle<int>(560, 157, 336, 137));
    EXPECT_TRUE(f.overlay.rows[1]->isVisible());
    EXPECT_EQ(f.overlay.rows[1]->titleLabel->getText(), "ABOVE THRESHOLD");

    // Back to one: the second row goes.
    f.overlay.showRequests({ request(p->valueTreeState, productParameter(*p, 1)) });
    // Showing fewer requests hides the rows left over.
    EXPECT_FALSE(f.overlay.rows[1]->isVisible());
}

// The overlay is rendered onto a background and saved as pictures. Pixel (460, 170) lies inside
// the panel, and (100, 100) lies in the surround outside it.
TEST(ControlEditor, Pictures)
{
    auto p = productProcessor();
    setPlainValue(p->valueTreeState, "InputGain", -6.0f);
    OverlayFixture f;
    f.overlay.showRequests({ request(p->valueTreeState, productParameter(*p, 1), "INPUT GAIN") });
    auto one = onBackground(render(f.overlay));
    savePicture(one, "control-editor-one-row");
    // The panel is the accent darkened, opaque; the surround shows the editor.
    EXPECT_TRUE(near(one.getPixelAt(460, 170), juce::Colour(0xff003d52), 2));
    EXPECT_TRUE(near(one.getPixelAt(100, 100), juce::Colour(0xff1d1d1d), 2));

    f.overlay.showRequests({ request(p->valueTreeState, productParameter(*p, 16), "BELOW THRESHOLD"),
                             request(p->valueTreeState, productParameter(*p, 14), "ABOVE THRESHOLD") });
    // The two-row picture is only saved; no pixels are checked.
    savePicture(onBackground(render(f.overlay)), "control-editor-two-rows");
}

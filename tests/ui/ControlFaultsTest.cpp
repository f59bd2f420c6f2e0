// Faults users met with the editor's controls in a host window, one case each, shown on the
// product editor's own controls (or a small fixture where the product has no such control).

#include "tests/ui/ProbeContainer.h"
#include "tests/ui/RangesProcessor.h"
#include "tests/ui/UiTestHarness.h"

#include "engine/parameters/MultibandCompressorParameterList.h"
#include "presets/PresetManager.h"
#include "ui/editor/ControlEditorOverlay.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/framework/PageLayout.h"
#include "ui/framework/containers/DoubleFilterContainer.h"
#include "ui/framework/containers/DoubleSliderContainer.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/RadioContainer.h"
#include "ui/framework/containers/SliderContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

using namespace uitest;
using Index = MultibandCompressorParameterIndex;

namespace
{
// The product editor as a host opens it, headless.
struct ProductEditor
{
    ProductEditor()
    {
        processor->presetManager->waitForCategoryScan();
        // The test ticks by hand: a tick between a host change and a click is another case.
        static_cast<juce::Timer&>(*editor).stopTimer();
    }

    // One 16 ms tick, reached as the host's timer reaches it.
    void tick() { static_cast<juce::Timer&>(*editor).timerCallback(); }
    UIContainer& container(int index) { return *editor->containers.at(index); }
    void set(const char* id, float plain) { setPlainValue(processor->valueTreeState, id, plain); }
    float value(const char* id) { return plainValue(processor->valueTreeState, id); }
    ControlEditorParameter& controlEditorRow() { return *editor->controlEditorOverlay->rows.front(); }

    // What a right click on a one-parameter control asks of the editor.
    void openControlEditor(int index)
    {
        editor->openControlEditor({ ControlEditorEntry::create("VALUE", productParameter(*processor, index)) });
    }

    Editor::ScopedDisplayWidth noDisplay { std::nullopt };
    std::unique_ptr<MultibandCompressorProcessor> processor = productProcessor();
    std::unique_ptr<MultibandCompressorEditor> editor {
        dynamic_cast<MultibandCompressorEditor*>(processor->createEditor())
    };
};

void click(juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

// --------------------------------------------------------------------------------------------
// A click asks for the opposite of what the switch shows, even when the host changed the
// parameter since the last tick.
void switchClickAnswersWhatItShows()
{
    ProductEditor f;
    struct Case
    {
        const char* id;
        std::function<OnOffContainer&(ProductEditor&)> control;
    };
    const auto own = [](int index) {
        return [index](ProductEditor& e) -> OnOffContainer& { return dynamic_cast<OnOffContainer&>(e.container(index)); };
    };
    const Case cases[] = {
        { "LimiterOnOff", own(Index::limiterOnOff) },
        { "LowBandCompressorState", own(13) },  // a section's header switch
        { "LowBandMute", own(22) },
        { "SidechainLowPassState",
          [](ProductEditor& e) -> OnOffContainer& {
              return *dynamic_cast<DoubleFilterContainer&>(e.container(Index::sidechainLowPassFrequency)).view->onOffButtons[0];
          } },
    };
    for (const auto& c : cases)
        for (const bool shown : { false, true })
        {
            SCOPED_TRACE(testing::Message() << c.id << " showing " << (shown ? "on" : "off"));
            f.set(c.id, shown ? 1.0f : 0.0f);
            f.tick();
            auto& button = *c.control(f).button;
            ASSERT_EQ(button.getToggleState(), shown);
            f.set(c.id, shown ? 0.0f : 1.0f);  // the host, between two ticks
            click(button);
            EXPECT_EQ(f.value(c.id), shown ? 0.0f : 1.0f);
            f.tick();
            EXPECT_EQ(button.getToggleState(), !shown);
        }
}

// --------------------------------------------------------------------------------------------
// Buttons made from the parameter's own texts over 1..3: the button of value v is on at v.
void radioShowsTheButtonOfTheValue()
{
    RangesProcessor p({ { "Slope", 1.0f, 3.0f, 1.0f, kUnitWhole } });
    p.record("Slope")->textFunction = [](std::int32_t i) { return std::to_string(6 * i) + " dB"; };
    MetricsHost host;
    RadioContainer radio { p.record("Slope"), "Slope", {} };
    host.place(radio, { 0, 0, 100, 150 });
    radio.attach(p.state);
    ASSERT_EQ(radio.buttons.size(), 3u);
    const std::pair<float, const char*> cases[] = { { 1.0f, "6 dB" }, { 3.0f, "18 dB" }, { 2.0f, "12 dB" } };
    for (const auto& [value, text] : cases)
    {
        SCOPED_TRACE(value);
        setPlainValue(p.state, "Slope", value);
        radio.refresh();
        for (const auto& b : radio.buttons)
            EXPECT_EQ(b->getToggleState(), b->getButtonText() == text) << b->getButtonText();
    }
    click(*radio.buttons[2]);
    EXPECT_EQ(plainValue(p.state, "Slope"), 3.0f);
    radio.refresh();
    EXPECT_TRUE(radio.buttons[2]->getToggleState());
    EXPECT_FALSE(radio.buttons[1]->getToggleState());
}

// --------------------------------------------------------------------------------------------
// The header switch and LED take the section's colour once, whatever items the section has.
class CountingProbe : public ProbeContainer
{
public:
    using ProbeContainer::ProbeContainer;
    void setColour(juce::Colour c) override
    {
        ++colourCalls;
        ProbeContainer::setColour(c);
    }
    int colourCalls = 0;
};

void sectionHeaderControlsTakeTheSectionColour()
{
    ProbeSet items { 3, 4 };
    const std::vector<SectionColumn> twoItems { { { SectionItem { 3, 1.0f }, SectionItem { 4, 1.0f } }, 1.0f } };
    const struct
    {
        const char* name;
        std::vector<SectionColumn> columns;
        std::vector<int> excepted;
    } cases[] = {
        { "no items", {}, {} },
        { "two items", twoItems, {} },
        { "every item excepted", twoItems, { 3, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Section section { c.columns, "S", 0xff54bd61, false };
        section.containers = items.map;
        CountingProbe headerSwitch { 1 }, led { 2 };
        section.headerSwitch = &headerSwitch;
        section.led = &led;
        section.applyColour();
        for (auto* probe : { &headerSwitch, &led })
        {
            EXPECT_EQ(probe->colour().getARGB(), 0xff54bd61u);
            EXPECT_EQ(probe->colourCalls, 1);
        }
        section.setColour(0xffffa600, c.excepted);
        for (auto* probe : { &headerSwitch, &led })
        {
            EXPECT_EQ(probe->colour().getARGB(), 0xffffa600u);
            EXPECT_EQ(probe->colourCalls, 2);
        }
    }
}

// --------------------------------------------------------------------------------------------
// A thumb dragged past an end stays on the bar and, released, sits where its parameter is,
// at the smallest and the largest editor size. Pictures of the first two drags.
void crossoverThumbsStayOnTheBar()
{
    for (const auto& [width, height] : { std::pair { 784, 350 }, std::pair { 1680, 750 } })
    {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        ProductEditor f;
        f.editor->setSize(width, height);
        auto& slider = dynamic_cast<DoubleSliderContainer&>(f.container(Index::lowBandFrequency));
        auto& view = *slider.view;
        const struct
        {
            const char* name;
            bool low;
            float to;  // in bar widths
        } cases[] = {
            { "low-past-left", true, -0.2f },
            { "high-past-right", false, 1.3f },
            { "low-past-right", true, 1.3f },
            { "high-past-left", false, -0.2f },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            f.set("LowBandFrequency", 250.0f);
            f.set("HighBandFrequency", 2500.0f);
            f.tick();
            const float w = static_cast<float>(view.getWidth());
            const float y = static_cast<float>(view.getHeight()) * 0.5f;
            const float from = (c.low ? view.lowPosition : view.highPosition) * w;
            view.mouseDown(mouseEvent(view, { from, y }, leftButton()));
            ASSERT_EQ(view.dragMode, c.low ? DoubleSliderView::dragLow : DoubleSliderView::dragHigh);
            // Ticks go on while the user drags: the parameter reaches its limit, then the
            // pointer goes on past the end.
            view.mouseDrag(mouseEvent(view, { (c.to < 0.0f ? -0.05f : 1.05f) * w, y }, leftButton()));
            f.tick();
            view.mouseDrag(mouseEvent(view, { c.to * w, y }, leftButton()));
            f.tick();
            for (const float position : { view.lowPosition, view.highPosition })
            {
                EXPECT_GE(position, 0.0f);
                EXPECT_LE(position, 1.0f);
            }
            view.mouseUp(mouseEvent(view, { c.to * w, y }, leftButton()));
            f.tick();
            EXPECT_NEAR(view.lowPosition,
                        DoubleSliderView::frequencyToPosition(f.value("LowBandFrequency"), *view.lowRange), 1e-5f);
            EXPECT_NEAR(view.highPosition,
                        DoubleSliderView::frequencyToPosition(f.value("HighBandFrequency"), *view.highRange), 1e-5f);
            // The dragged thumb shows at its end of the bar, inside the outline.
            const auto bar = f.editor->getLocalArea(&view, view.getLocalBounds());
            const auto image = f.editor->createComponentSnapshot(bar.expanded(12), true, 1.0f);
            const int inside = c.to < 0.0f ? 12 + 3 : 12 + bar.getWidth() - 4;
            EXPECT_TRUE(near(image.getPixelAt(inside, 12 + bar.getHeight() / 2), juce::Colours::white, 24));
            if (c.to < 0.0f ? c.low : !c.low)
                savePicture(image, juce::String("crossover-") + c.name + "-" + juce::String(width) + "x" + juce::String(height));
        }
    }
}

// --------------------------------------------------------------------------------------------
// The dragged handle stays under the pointer wherever the parameter can follow it, and stops
// at the parameter's limits beyond.
void filterHandleStaysUnderThePointer()
{
    ProductEditor f;
    f.set("SidechainLowPassState", 1.0f);
    f.tick();
    auto& view = *dynamic_cast<DoubleFilterContainer&>(f.container(Index::sidechainLowPassFrequency)).view;
    const float w = static_cast<float>(view.getWidth()), h = static_cast<float>(view.getHeight());
    const struct
    {
        float x, y;  // in view sizes
        float frequency, resonance;  // expected beyond the parameter's range; 0: under the pointer
    } cases[] = {
        { 0.5f, 0.5f, 0, 0 },   { 0.3f, 0.25f, 0, 0 },        { 0.8f, 0.75f, 0, 0 },
        { 0.9f, 0.1f, 0, 0 },   { -0.1f, -0.1f, 20.0f, 24.0f }, { 1.1f, 1.1f, 20000.0f, -24.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const auto handle = view.handlePosition[0].toFloat();
        view.mouseDown(mouseEvent(view, handle, leftButton()));
        ASSERT_TRUE(view.dragging);
        view.mouseDrag(mouseEvent(view, { c.x * w, c.y * h }, leftButton()));
        view.mouseUp(mouseEvent(view, { c.x * w, c.y * h }, leftButton()));
        f.tick();
        const float frequency = f.value("SidechainLowPassFrequency");
        const float resonance = f.value("SidechainLowPassResonance");
        if (c.frequency == 0.0f)
        {
            EXPECT_NEAR(view.xForFrequency(frequency), c.x * w, 1.0f);
            EXPECT_NEAR(view.yForLevel(resonance), c.y * h, 1.0f);
        }
        else
        {
            EXPECT_NEAR(frequency, c.frequency, 0.01f * c.frequency);
            EXPECT_NEAR(resonance, c.resonance, 1e-3f);
        }
        // The handle is hit where it is drawn.
        EXPECT_NEAR(static_cast<float>(view.handlePosition[0].x), view.xForFrequency(frequency), 1.0f);
        EXPECT_NEAR(static_cast<float>(view.handlePosition[0].y), view.yForLevel(resonance), 1.0f);
    }
}

// --------------------------------------------------------------------------------------------
// Typed text without a number is refused and the value kept; a number followed by k means
// thousands. The same in the control editor and in the texts hosts hand the parameters.
void typedTextNeedsANumber()
{
    ProductEditor f;
    const struct
    {
        const char* id;
        int index;
        const char* typed;
        float before;
        std::optional<float> applied;  // nothing: refused
    } cases[] = {
        { "InputGain", Index::inputGain, "abc", -6.0f, std::nullopt },
        { "InputGain", Index::inputGain, "", -6.0f, std::nullopt },
        { "InputGain", Index::inputGain, "dB", -6.0f, std::nullopt },
        { "InputGain", Index::inputGain, "-12 dB", -6.0f, -12.0f },
        { "HighBandFrequency", 11, "20k", 2500.0f, 20000.0f },
        { "HighBandFrequency", 11, "2.5 kHz", 5000.0f, 2500.0f },
        { "HighBandFrequency", 11, "k", 5000.0f, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " '" << c.typed << "'");
        f.set(c.id, c.before);
        const float before = f.value(c.id);
        f.openControlEditor(c.index);
        auto& row = f.controlEditorRow();
        row.valueField->setText(c.typed, true);
        row.applyTypedValue();
        EXPECT_NEAR(f.value(c.id), c.applied.value_or(before), 0.002f * std::abs(c.applied.value_or(before)) + 1e-4f);
        EXPECT_EQ(f.editor->controlEditorOverlay->isVisible(), !c.applied.has_value());
        f.editor->controlEditorOverlay->setVisible(false);

        // A host's own value field.
        f.set(c.id, c.before);
        auto* p = f.processor->valueTreeState.getParameter(c.id);
        EXPECT_NEAR(p->convertFrom0to1(p->getValueForText(c.typed)), c.applied.value_or(before),
                    0.002f * std::abs(c.applied.value_or(before)) + 1e-4f);
    }
    // A named step: its own texts, and the value kept for text that names none.
    f.set("SidechainMode", 2.0f);
    auto* mode = f.processor->valueTreeState.getParameter("SidechainMode");
    EXPECT_EQ(mode->convertFrom0to1(mode->getValueForText("Internal")), 1.0f);
    EXPECT_EQ(mode->convertFrom0to1(mode->getValueForText("abc")), 2.0f);
}

// --------------------------------------------------------------------------------------------
// The open control editor follows the parameter until the user types; OK writes what the
// field shows.
void controlEditorFollowsTheParameter()
{
    const struct
    {
        const char* name;
        const char* typed;  // null: the user types nothing
        std::function<void(ProductEditor&)> change;
        std::function<float(ProductEditor&)> written;  // what OK leaves in the parameter
    } cases[] = {
        { "host change", nullptr, [](ProductEditor& e) { e.set("OutputGain", -3.0f); },
          [](ProductEditor&) { return -3.0f; } },
        { "preset load", nullptr, [](ProductEditor& e) { e.processor->presetManager->selectPresetByName("BRICKWALL", true); },
          [](ProductEditor& e) { return e.value("OutputGain"); } },
        { "host change while the user types", "-10", [](ProductEditor& e) { e.set("OutputGain", -3.0f); },
          [](ProductEditor&) { return -10.0f; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProductEditor f;
        f.set("OutputGain", -6.0f);
        f.tick();
        f.openControlEditor(Index::outputGain);
        pumpMessages();  // as a window does before the user's first key
        auto& row = f.controlEditorRow();
        ASSERT_NEAR(row.valueField->getText().getFloatValue(), -6.0f, 1e-4f);
        if (c.typed != nullptr)
        {
            row.valueField->selectAll();
            typeKeys(*row.valueField, c.typed);
        }
        c.change(f);
        const float now = f.value("OutputGain");
        f.tick();
        EXPECT_NEAR(row.valueField->getText().getFloatValue(), c.typed != nullptr ? juce::String(c.typed).getFloatValue() : now,
                    1e-4f);
        click(*row.okButton);
        EXPECT_FALSE(f.editor->controlEditorOverlay->isVisible());
        EXPECT_NEAR(f.value("OutputGain"), c.written(f), 1e-4f);
    }
}

// --------------------------------------------------------------------------------------------
// Values that round to zero read without a minus, in parameter texts and views' read-outs.
void readoutsShowNoNegativeZero()
{
    ProductEditor f;
    f.processor->presetManager->selectPresetByName("BRICKWALL", true);
    f.tick();
    auto& wet = dynamic_cast<SliderContainer&>(f.container(Index::outputGain));
    ASSERT_LT(f.value("OutputGain"), 0.0f);
    EXPECT_EQ(juce::String(wet.look.getValueText(*wet.slider)), "0dB");
    auto* output = f.processor->valueTreeState.getParameter("OutputGain");
    EXPECT_EQ(output->getText(output->getValue(), 64), "0dB");

    f.set("SidechainLowPassState", 1.0f);
    f.set("SidechainLowPassResonance", -0.04f);
    f.tick();
    auto& filter = *dynamic_cast<DoubleFilterContainer&>(f.container(Index::sidechainLowPassFrequency)).view;
    render(filter);
    EXPECT_EQ(filter.readouts[0]->getText().fromFirstOccurrenceOf("\n", false, false), "0.0 dB");

    // Every unit's text of a value just under zero.
    const struct
    {
        float minimum, maximum;
        std::int32_t unitType;
        float value;
        const char* text;
    } cases[] = {
        { -36.0f, 36.0f, kUnitDecibels, -0.3f, "0dB" },      { -36.0f, 36.0f, kUnitDecibels, -0.0f, "0dB" },
        { -0.5f, 0.5f, kUnitPlain, -0.001f, ".00" },         { -10.0f, 10.0f, kUnitPlain, -0.04f, "0.0" },
        { -10.0f, 10.0f, kUnitWhole, -0.4f, "0" },           { -100.0f, 100.0f, kUnitPercent, -0.4f, "0%" },
        { -10.0f, 10.0f, kUnitSeconds, -0.04f, "0.0s" },     { -10.0f, 10.0f, kUnitMilliseconds, -0.4f, "0ms" },
        { -10.0f, 10.0f, kUnitFrequency, -0.04f, "0.0Hz" },  { -90.0f, 90.0f, kUnitDegrees, -0.4f, "0\xc2\xb0" },
        { -36.0f, 36.0f, kUnitDecibels, -0.6f, "-1dB" },
    };
    for (const auto& c : cases)
    {
        ParameterSettings settings;
        settings.minValue = c.minimum;
        settings.maxValue = c.maximum;
        settings.unitType = c.unitType;
        const Parameter parameter { 0, "X", settings, 0.0f, 0 };
        EXPECT_EQ(parameter.getText(c.value), c.text) << c.unitType << " " << c.value;
    }

    // The control editor's field: a control whose own scale gives a negative zero.
    auto entry = ControlEditorEntry::create("AMOUNT", productParameter(*f.processor, Index::inputGain));
    entry.hasCustomRange = true;
    entry.minimum = -1.0f;
    entry.maximum = 1.0f;
    entry.mapping = [](float, float, float& v, int, std::uint64_t) { v = -0.0f; };
    f.editor->openControlEditor({ entry });
    EXPECT_EQ(f.controlEditorRow().valueField->getText(), "0");
}

struct FaultCase
{
    const char* name;
    void (*check)();
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class ControlFaults : public ::testing::TestWithParam<FaultCase>
{
};
} // namespace

TEST_P(ControlFaults, Mended) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(HostWindow, ControlFaults,
                         ::testing::Values(FaultCase { "SwitchClickAnswersWhatItShows", switchClickAnswersWhatItShows },
                                           FaultCase { "RadioShowsTheButtonOfTheValue", radioShowsTheButtonOfTheValue },
                                           FaultCase { "SectionHeaderControlsTakeTheSectionColour",
                                                       sectionHeaderControlsTakeTheSectionColour },
                                           FaultCase { "CrossoverThumbsStayOnTheBar", crossoverThumbsStayOnTheBar },
                                           FaultCase { "FilterHandleStaysUnderThePointer", filterHandleStaysUnderThePointer },
                                           FaultCase { "TypedTextNeedsANumber", typedTextNeedsANumber },
                                           FaultCase { "ControlEditorFollowsTheParameter", controlEditorFollowsTheParameter },
                                           FaultCase { "ReadoutsShowNoNegativeZero", readoutsShowNoNegativeZero }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The views these faults touched, in the whole editor at its smallest and largest sizes: the
// crossover after a drag past its left end, the filter handle dragged, the control editor
// open on the wet gain after a preset load.
TEST(ControlFaultPictures, EditorAtTheSmallestAndLargestSizes)
{
    for (const auto& [width, height] : { std::pair { 784, 350 }, std::pair { 1680, 750 } })
    {
        ProductEditor f;
        f.editor->setSize(width, height);
        f.processor->presetManager->selectPresetByName("BRICKWALL", true);
        f.set("SidechainMode", 1.0f);
        f.set("SidechainLowPassState", 1.0f);
        f.tick();

        auto& crossover = *dynamic_cast<DoubleSliderContainer&>(f.container(Index::lowBandFrequency)).view;
        const float y = static_cast<float>(crossover.getHeight()) * 0.5f;
        crossover.mouseDown(mouseEvent(crossover, { crossover.lowPosition * static_cast<float>(crossover.getWidth()), y }, leftButton()));
        crossover.mouseDrag(mouseEvent(crossover, { -40.0f, y }, leftButton()));
        crossover.mouseUp(mouseEvent(crossover, { -40.0f, y }, leftButton()));

        auto& filter = *dynamic_cast<DoubleFilterContainer&>(f.container(Index::sidechainLowPassFrequency)).view;
        const auto handle = filter.handlePosition[0].toFloat();
        const juce::Point<float> to { static_cast<float>(filter.getWidth()) * 0.6f, static_cast<float>(filter.getHeight()) * 0.3f };
        filter.mouseDown(mouseEvent(filter, handle, leftButton()));
        filter.mouseDrag(mouseEvent(filter, to, leftButton()));
        filter.mouseUp(mouseEvent(filter, to, leftButton()));
        f.tick();
        EXPECT_NEAR(static_cast<float>(filter.handlePosition[0].x), to.x, 1.0f);
        EXPECT_EQ(crossover.lowPosition, 0.0f);
        const auto size = juce::String(width) + "x" + juce::String(height);
        savePicture(f.editor->createComponentSnapshot(f.editor->getLocalBounds(), true, 1.0f), "control-faults-editor-" + size);

        f.openControlEditor(Index::outputGain);
        f.tick();
        EXPECT_NEAR(f.controlEditorRow().valueField->getText().getFloatValue(), f.value("OutputGain"), 1e-5f);
        savePicture(f.editor->createComponentSnapshot(f.editor->getLocalBounds(), true, 1.0f), "control-faults-overlay-" + size);
    }
}

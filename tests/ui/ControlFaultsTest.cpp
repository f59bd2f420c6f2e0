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
                                           FaultCase { "SectionHeaderControlsTakeTheSectionColour", sectionHeaderControlsTakeTheSectionColour }),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

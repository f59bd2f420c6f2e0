// Every component of every control the builder makes, walked for the keyboard and the mouse
// buttons: in the in-house family's fixture editor, in the product editor, and for the kinds
// neither shows in a host of their own. No button takes the keyboard or is pressed by a
// click that lands on it, no part but a text field takes the keyboard, a middle-button drag
// changes nothing, and a right-button drag changes nothing but opens the control editor.

#include "tests/ui/ControlFamilyFixture.h"
#include "tests/ui/UiTestHarness.h"

#include "ui/editor/ControlEditorOverlay.h"
#include "ui/editor/MultibandCompressorEditor.h"
#include "ui/framework/ContainerBuilder.h"
#include "ui/editor/PresetBrowser.h"
#include "ui/framework/containers/PhaserViewContainer.h"
#include "ui/framework/containers/SequencerContainers.h"
#include "ui/framework/containers/TessivoContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <typeinfo>

using namespace uitest;

namespace
{
bool shownWithin(juce::Component& c, juce::Component& root)
{
    for (auto* p = &c; p != &root; p = p->getParentComponent())
        if (p == nullptr || !p->isVisible())
            return false;
    return !c.getLocalBounds().isEmpty();
}

juce::ModifierKeys middleButton() { return juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier); }

// A press at the centre, drags a quarter of the size up-left and down-right, then (after
// whileDown) the release there, each event delivered to target and then to every container
// at or above it.
void dragAcross(juce::Component& target, juce::ModifierKeys mods, const std::function<void()>& whileDown)
{
    static juce::int64 clock = juce::Time::currentTimeMillis() + 2000000;
    const auto b = target.getLocalBounds().toFloat();
    const auto from = b.getCentre();
    const juce::Point<float> quarter { 0.25f * b.getWidth(), 0.25f * b.getHeight() };
    const juce::Time pressTime { ++clock };
    const auto event = [&](juce::Point<float> p) {
        const juce::Time when { ++clock };
        return juce::MouseEvent { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &target, &target, when, from, pressTime, 1, p != from };
    };
    const juce::Component::SafePointer<juce::Component> alive { &target };
    const auto deliver = [&](void (juce::Component::*handler)(const juce::MouseEvent&), const juce::MouseEvent& e) {
        if (alive == nullptr)
            return;
        (target.*handler)(e);
        for (auto* c = &target; c != nullptr; c = c->getParentComponent())
            if (auto* container = dynamic_cast<UIContainer*>(c))
                (container->*handler)(e);
    };
    deliver(&juce::Component::mouseDown, event(from));
    deliver(&juce::Component::mouseDrag, event(from - quarter));
    deliver(&juce::Component::mouseDrag, event(from + quarter));
    whileDown();
    deliver(&juce::Component::mouseUp, event(from + quarter));
}

// Counts the clicks of every button it listens to.
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked(juce::Button* b) override { clicked.add(b); }
    juce::Array<juce::Button*> clicked;
};

// What the walk found, one line per offence.
struct Findings
{
    juce::StringArray keyboard, mouse;
};

// Keys: buttons never take them, not even through a click; nothing else but text fields and
// what the editor lets hold them (the preset list, whose arrows step through the presets,
// and the browser's question, which Return answers).
void walkKeyboard(juce::Component& root, Findings& findings, std::vector<const juce::Component*> keyHolders = {})
{
    forEachComponent(root, [&](juce::Component& c) {
        if (dynamic_cast<juce::Button*>(&c) != nullptr)
        {
            if (c.getWantsKeyboardFocus() || c.getMouseClickGrabsKeyboardFocus())
                findings.keyboard.add(describe(c));
        }
        else if (c.getWantsKeyboardFocus() && dynamic_cast<juce::TextEditor*>(&c) == nullptr
                 && std::find(keyHolders.begin(), keyHolders.end(), &c) == keyHolders.end())
        {
            findings.keyboard.add(describe(c));
        }
    });
}

// Whether a right click on a part of a control opens the control editor: it does on every
// control over a parameter, except where the kind's own rules say it opens nothing (a step
// sequencer opens it on its steps only).
using OffersControlEditor = std::function<bool(UIContainer& control, juce::Component& part)>;
bool overAParameter(UIContainer& control, juce::Component& part)
{
    if (dynamic_cast<StepSequencerContainer*>(&control) != nullptr)
        return dynamic_cast<StepSequencerStep*>(&part) != nullptr || part.findParentComponentOfClass<StepSequencerStep>() != nullptr;
    return dynamic_cast<Parameter*>(control.parameter) != nullptr;
}

// The mouse over every shown part of each control: a middle-button click or drag changes
// no parameter (not even until the release), presses no button and opens no list; a
// right-button one neither, and opens the control editor where offers() says so (opened()
// tells, reset() closes it).
void walkMouse(juce::AudioProcessor& processor, const std::vector<UIContainer*>& controls, juce::Component& root,
               const OffersControlEditor& offers, const std::function<bool()>& opened, const std::function<void()>& reset,
               Findings& findings)
{
    const auto values = [&processor] {
        std::vector<float> v;
        for (auto* p : processor.getParameters())
            v.push_back(p->getValue());
        return v;
    };
    ClickCounter clicks;
    forEachComponent(root, [&](juce::Component& c) {
        if (auto* b = dynamic_cast<juce::Button*>(&c))
            b->addListener(&clicks);
    });
    for (auto* control : controls)
    {
        std::vector<juce::Component*> parts;
        forEachComponent(*control, [&](juce::Component& c) {
            if (shownWithin(c, root))
                parts.push_back(&c);
        });
        for (auto* part : parts)
            for (const auto& mods : { middleButton(), rightButton() })
            {
                const char* button = mods.isRightButtonDown() ? "right" : "middle";
                for (const bool drag : { false, true })
                {
                    const auto what = juce::String(button) + (drag ? " drag " : " click ");
                    reset();
                    const auto before = values();
                    clicks.clicked.clear();
                    bool changedWhileDown = false;
                    if (drag)
                        dragAcross(*part, mods, [&] { changedWhileDown = values() != before; });
                    else
                        press(*part, mods);
                    if (changedWhileDown || values() != before)
                        findings.mouse.add(what + "changes a parameter: " + describe(*part));
                    if (!clicks.clicked.isEmpty())
                        findings.mouse.add(what + "presses " + describe(*clicks.clicked.getFirst()));
                    if (auto* box = dynamic_cast<juce::ComboBox*>(part); box != nullptr && box->isPopupActive())
                    {
                        findings.mouse.add(what + "opens the list " + describe(*part));
                        box->hidePopup();
                    }
                    if (mods.isRightButtonDown() && offers(*control, *part) && !opened())
                        findings.mouse.add(what + "opens no control editor: " + describe(*part));
                }
            }
    }
    reset();
    forEachComponent(root, [&](juce::Component& c) {
        if (auto* b = dynamic_cast<juce::Button*>(&c))
            b->removeListener(&clicks);
    });
}

std::vector<UIContainer*> containersOf(Editor& editor)
{
    std::vector<UIContainer*> list;
    for (auto& [index, container] : editor.containers)
        list.push_back(container);
    return list;
}

void expectNothingFound(const Findings& f)
{
    EXPECT_TRUE(f.keyboard.isEmpty()) << f.keyboard.joinIntoString("\n");
    EXPECT_TRUE(f.mouse.isEmpty()) << f.mouse.joinIntoString("\n");
}
} // namespace

// The fixture editor of the in-house family: every part of every control.
TEST(ControlInputWalk, FamilyEditor)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    family::FamilyProcessor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*>(processor.createEditor()) };
    static_cast<juce::Timer&>(*editor).stopTimer();
    editor->setVisible(true);

    Findings found;
    const auto& browser = *editor->header->presetBrowser;
    walkKeyboard(*editor, found, { browser.presetList.get(), browser.confirmDialog.get() });
    auto& overlay = *editor->controlEditorOverlay;
    walkMouse(
        processor, containersOf(*editor), *editor, overAParameter, [&] { return overlay.isVisible(); },
        [&] { overlay.setVisible(false); }, found);
    expectNothingFound(found);
}

// The product editor's controls (its header and browser are walked by the editor input tests).
TEST(ControlInputWalk, ProductEditorControls)
{
    const Editor::ScopedDisplayWidth display { std::nullopt };
    auto processor = productProcessor();
    std::unique_ptr<MultibandCompressorEditor> editor { dynamic_cast<MultibandCompressorEditor*>(processor->createEditor()) };
    static_cast<juce::Timer&>(*editor).stopTimer();
    editor->setVisible(true);
    // Both side-chain filters on, so that the filter display has handles to drag.
    for (const auto* id : { "SidechainLowPassState", "SidechainHighPassState" })
        setPlainValue(processor->valueTreeState, id, 1.0f);
    static_cast<juce::Timer&>(*editor).timerCallback();

    Findings found;
    for (auto* c : containersOf(*editor))
        walkKeyboard(*c, found);
    auto& overlay = *editor->controlEditorOverlay;
    walkMouse(
        *processor, containersOf(*editor), *editor, overAParameter, [&] { return overlay.isVisible(); },
        [&] { overlay.setVisible(false); }, found);
    expectNothingFound(found);
}

// The kinds the builder makes that neither editor shows, over the product's parameters.
TEST(ControlInputWalk, KindsNeitherEditorShows)
{
    struct Description
    {
        int code, parameter;
        std::vector<int> extras;
    };
    const Description kinds[] = {
        { 17, 55, {} },     { 18, 55, {} },    { 21, 0, { 1, 2 } },   { 22, 0, { 60 } },    { 23, 1, { 2, 3 } },
        { 25, 12, {} },     { 26, 0, { 1 } },  { 27, 0, { 1, 9 } },   { 29, 12, { 14, 16 } }, { 32, 12, { 9, 1, 0, 3, 2, 8, 54, 4 } },
    };
    auto processor = productProcessor();
    const auto slot = [&](int i) { return processor->kernel->parameterList->slots.at(static_cast<std::size_t>(i)); };
    MetricsHost host;
    RecordingDelegate delegate;
    ContainerBuilder builder;
    std::vector<std::unique_ptr<UIContainer>> built;
    std::vector<UIContainer*> controls;
    int x = 0;
    for (const auto& k : kinds)
    {
        std::vector<ParameterBase*> extras;
        for (const int e : k.extras)
            extras.push_back(slot(e));
        auto& c = *built.emplace_back(builder.build(slot(k.parameter), "Kind", k.code, extras, {}, {}));
        host.place(c, { x % 1000, 250 * (x / 1000), 240, 240 });
        x += 250;
        c.delegate = &delegate;
        c.attach(processor->valueTreeState);
        if (auto* tessivo = dynamic_cast<TessivoContainer*>(&c))
            tessivo->setRows({ { tessivo->slider1.get(), 1 }, { tessivo->knob2.get(), 1 }, { tessivo->radio.get(), 1 },
                               { tessivo->onOff.get(), 1 } });
        c.refresh();
        controls.push_back(&c);
    }

    Findings found;
    walkKeyboard(host, found);
    // The phaser opens nothing on a right click; the scale palette offers only the rows of
    // a scale table, which nothing here supplies.
    const auto offers = [](UIContainer& c, juce::Component& part) {
        return overAParameter(c, part) && dynamic_cast<PhaserViewContainer*>(&c) == nullptr
            && dynamic_cast<TessivoContainer*>(&c) == nullptr;
    };
    walkMouse(
        *processor, controls, host, offers, [&] { return !delegate.requests.empty(); }, [&] { delegate.requests.clear(); },
        found);
    expectNothingFound(found);
}

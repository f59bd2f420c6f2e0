#pragma once

// Test harness for the editor's components, headless: pinned metrics, render-to-image with
// pixel probes and PNG output, mouse events, a recording container delegate, a processor
// with one host parameter of each class, and the product processor.

#include "engine/parameters/Parameter.h"
#include "engine/processor/MultibandCompressorProcessor.h"
#include "ui/editor/EditorMetrics.h"
#include "ui/framework/UIContainer.h"
#include "ui/lookandfeel/Metrics.h"

#include "tests/ui/SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace juce
{
// JUCE's own message pump step on Linux (no modal loops in the shared code).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace uitest
{
// The metrics of an editor first laid out at 1120 x 500 (one page, no bottom strip),
// shown at currentHeight.
inline EditorMetrics designMetrics(float currentHeight = 500.0f)
{
    auto m = EditorMetrics::forReferenceHeight(500.0f, false, false);
    m.currentHeight = currentHeight;
    return m;
}

// Stands in for an editor: components placed inside it lay out and draw with its metrics.
class MetricsHost : public juce::Component, public EditorMetricsSource
{
public:
    explicit MetricsHost(EditorMetrics m = designMetrics()) : metrics(m) { setSize(1120, 500); }
    const EditorMetrics& getEditorMetrics() const override { return metrics; }

    // Adds child at bounds (which lays it out with these metrics).
    template <typename C>
    C& place(C& child, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible(child);
        child.setBounds(bounds);
        return child;
    }

    EditorMetrics metrics;
};

// Delivers every message already posted (button clicks, async updates).
inline void pumpMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// A mouse event at pos (in target's coordinates) from the main mouse source; every event
// gets its own time stamp.
inline juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods)
{
    static juce::int64 clock = juce::Time::currentTimeMillis();
    const juce::Time when { ++clock };
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
             &target, when, pos, when, 1, false };
}

inline juce::ModifierKeys rightButton() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }
inline juce::ModifierKeys leftButton() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }

// A press and release of one mouse button at the centre of target, each event delivered as
// JUCE's dispatch delivers it: to target itself, then to every container at or above it,
// which listens to the mouse events of itself and all its nested children (so a container
// pressed directly hears each event twice). The release carries the buttons that were down,
// as JUCE's does.
inline void press(juce::Component& target, juce::ModifierKeys mods)
{
    const auto deliver = [&target](void (juce::Component::*handler)(const juce::MouseEvent&), const juce::MouseEvent& e) {
        (target.*handler)(e);
        if (auto* container = dynamic_cast<UIContainer*>(&target))
            (container->*handler)(e);
        for (auto* c = target.getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (auto* container = dynamic_cast<UIContainer*>(c))
                (container->*handler)(e);
    };
    const juce::Component::SafePointer<juce::Component> alive { &target };
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    deliver(&juce::Component::mouseDown, mouseEvent(target, centre, mods));
    if (alive != nullptr)
        deliver(&juce::Component::mouseUp, mouseEvent(target, centre, mods));
}

// Text typed as the keyboard delivers it to the component that holds it: one key press a
// character.
inline void typeKeys(juce::Component& target, const juce::String& text)
{
    for (const auto c : text)
        target.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
}

// Records what containers ask of the editor.
class RecordingDelegate : public UIContainerDelegate
{
public:
    void openControlEditor(std::vector<ControlEditorEntry> entries) override { requests.push_back(std::move(entries)); }
    std::vector<std::vector<ControlEditorEntry>> requests;
};

// The component drawn into an image of its own size (background transparent).
inline juce::Image render(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

// Writes image as <build>/ui-pictures/<name>.png for a person to look at.
inline juce::File savePicture(const juce::Image& image, const juce::String& name)
{
    const juce::File folder { VANTOR_UI_PICTURES_DIR };
    folder.createDirectory();
    auto file = folder.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out { file };
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}

// The image over an opaque ground, as the editor shows it.
inline juce::Image onBackground(const juce::Image& image, juce::Colour ground = juce::Colour(0xff1d1d1d))
{
    juce::Image result { juce::Image::ARGB, image.getWidth(), image.getHeight(), true };
    juce::Graphics g { result };
    g.fillAll(ground);
    g.drawImageAt(image, 0, 0);
    return result;
}

inline bool near(juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Pixels in area whose colour satisfies test.
inline int countPixels(const juce::Image& image, juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& test)
{
    int count = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test(image.getPixelAt(x, y)))
                ++count;
    return count;
}

// Host parameters of every class, over kernel-style parameter records of the same ids.
struct HostClassParameters
{
    HostClassParameters()
    {
        ParameterSettings level;
        level.minValue = -1.0f;
        level.maxValue = 1.0f;
        ParameterSettings power;
        power.unitType = kUnitSwitch;
        ParameterSettings mode;
        mode.maxValue = 2.0f;
        mode.unitType = kUnitWhole;
        mode.textFunction = [](std::int32_t i) { return std::string(i == 0 ? "Low" : i == 1 ? "Mid" : "High"); };
        ParameterSettings shape;
        shape.maxValue = 3.0f;
        shape.unitType = kUnitWhole;
        shape.choiceLabels = { "Sine", "Triangle", "Saw", "Square" };
        records.push_back(std::make_unique<Parameter>(0, "Level", level, 0.0f, 0));
        records.push_back(std::make_unique<Parameter>(1, "Power", power, 0.0f, 0));
        records.push_back(std::make_unique<Parameter>(2, "Mode", mode, 0.0f, 0));
        records.push_back(std::make_unique<Parameter>(3, "Shape", shape, 0.0f, 0));
    }

    Parameter* get(const std::string& id) const
    {
        for (auto& r : records)
            if (r->name == id)
                return r.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<Parameter>> records;
};

// A processor whose value tree state holds one parameter of each host class:
// Level (float -1..1), Power (bool), Mode (int 0..2), Shape (choice of four).
class HostClassesProcessor : public SilentProcessor
{
public:
    HostClassesProcessor() : SilentProcessor("HostClasses"), state(*this, &undoManager, "Parameters", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "Level", 1 }, "Level",
                                                          juce::NormalisableRange<float>(-1.0f, 1.0f), 0.0f));
        l.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID { "Power", 1 }, "Power", false));
        l.add(std::make_unique<juce::AudioParameterInt>(juce::ParameterID { "Mode", 1 }, "Mode", 0, 2, 0));
        l.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { "Shape", 1 }, "Shape",
                                                           juce::StringArray { "Sine", "Triangle", "Saw", "Square" }, 0));
        return l;
    }

    float plainValue(const juce::String& id) const
    {
        auto* p = state.getParameter(id);
        return p->convertFrom0to1(p->getValue());
    }


    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState state;
};

// The product processor (the test main keeps it in a temporary home without update
// server) with the kernel's display values switched on.
inline std::unique_ptr<MultibandCompressorProcessor> productProcessor()
{
    auto p = std::make_unique<MultibandCompressorProcessor>();
    p->kernel->displayEnabled.store(true);
    return p;
}

inline Parameter* productParameter(MultibandCompressorProcessor& p, int index)
{
    return dynamic_cast<Parameter*>(p.kernel->parameterList->slots.at(static_cast<std::size_t>(index)));
}

inline float plainValue(juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* p = state.getParameter(id);
    return p->convertFrom0to1(p->getValue());
}

inline void setPlainValue(juce::AudioProcessorValueTreeState& state, const juce::String& id, float plain)
{
    auto* p = state.getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

// root and everything under it, parents before children.
inline void forEachComponent(juce::Component& root, const std::function<void(juce::Component&)>& visit)
{
    visit(root);
    for (auto* child : root.getChildren())
        forEachComponent(*child, visit);
}

// The component's class and text, after its parent's class.
inline juce::String describe(juce::Component& c)
{
    const auto classOf = [](juce::Component* p) { return juce::String(typeid(*p).name()); };
    juce::String text = classOf(&c);
    if (auto* parent = c.getParentComponent())
        text = classOf(parent) + " > " + text;
    if (auto* button = dynamic_cast<juce::Button*>(&c))
        text << " \"" << button->getButtonText() << "\"";
    return text;
}
} // namespace uitest

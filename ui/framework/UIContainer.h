#pragma once

#include "ui/framework/SliderAttachment.h"
#include "ui/lookandfeel/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Parameter;
class ParameterBase;

// One row of the control editor: the parameter a container hands over on a right click.
struct ControlEditorEntry
{
    // Converts a value between the normalised and the shown form in place; direction 1
    // turns a normalised value into the shown one, -1 the other way.
    using Mapping = void (*)(float minimum, float maximum, float& value, int direction, std::uint64_t context);

    ControlEditorEntry(juce::String title, Parameter* parameter);
    static ControlEditorEntry create(const juce::String& title, Parameter* parameter);

    juce::String title;
    Parameter* parameter = nullptr;  // null when the container's parameter is not a Parameter
    bool hasCustomRange = false;
    float customDefault = 0.0f;
    juce::String unitText;
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::uint64_t context = 0;  // handed to mapping unchanged
    Mapping mapping = nullptr;
};

// The editor's side of a container: a right click asks it to open the control editor.
class UIContainerDelegate
{
public:
    virtual ~UIContainerDelegate() = default;
    virtual void openControlEditor(std::vector<ControlEditorEntry> entries) = 0;
};

// "InputGain" -> "INPUT GAIN": a blank before every capital but the first, upper-cased.
std::string camelCaseToTitle(const std::string& id);

// Base of every control block of the editor: pairs one parameter with a title row and the
// widget or view a concrete container adds; owns the layout rules shared by all containers
// (title row, margins, separator ticks, accent colour, inactive state). Message thread.
// A right click on the container or on any widget inside it reaches mouseDown.
// A container that listens to the value tree state removes every listener first thing in
// the destructor of its most derived class, before any of its members goes: host threads
// may call a listener until it is removed.
class UIContainer : public juce::Component
{
public:
    UIContainer(ParameterBase* parameter, std::string name);
    ~UIContainer() override;

    virtual void setParameter(ParameterBase* p);
    // Binds to the processor's value tree state and picks up the kernel's display values.
    virtual void attach(juce::AudioProcessorValueTreeState& state) = 0;
    virtual void setColour(juce::Colour colour);
    virtual void setInactive(bool flag);
    // Periodic update from the editor's timer while hasDisplayValue is set.
    virtual void refresh();

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    void setTitle(const std::string& title);
    // Title row height at the current editor size; 0 while the title is hidden.
    float titleHeight() const;
    float leftMargin() const;
    float rightMargin() const;
    float topMargin() const;
    float bottomMargin() const;
    // The rectangle a container with one widget gives it (margins, below the title row).
    juce::Rectangle<int> bodyBounds() const;
    // The rectangle inside the margins with the title row included, for views that lie over it.
    juce::Rectangle<int> marginBounds() const;
    // Hides the title row for good (embedded containers, section switches) and lays out again.
    void hideTitle();

    UIContainerDelegate* delegate = nullptr;
    std::vector<bool> separators { false, false };
    bool hasDisplayValue = false;
    ParameterBase* parameter = nullptr;
    bool inactive = false;
    bool displayEnabled = true;
    juce::Colour accentColour { Palette::accent };
    float defaultTitleHeight = 24.0f;
    float currentTitleHeight = 24.0f;
    bool showTitle = true;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<SliderAttachment> attachment;  // kinds bound through one
    std::string name;
    struct MarginFlags
    {
        bool left = true, right = true, top = true, bottom = true;
    } marginFlags;
    bool styleDirty = false;

protected:
    // Sends the entries to the delegate for a right press; false when it is not one.
    bool sendControlEditorRequest(const juce::MouseEvent& e, std::vector<ControlEditorEntry> entries);

private:
    // Presses on the container itself arrive twice (directly and as its own listener).
    juce::Time lastPressTime;
    const juce::Component* lastPressComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UIContainer)
};

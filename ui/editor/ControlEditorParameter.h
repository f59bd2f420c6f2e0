#pragma once

#include "engine/parameters/Parameter.h"
#include "ui/framework/UIContainer.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>

struct ControlEditorRequest;

// What a control editor row tells its owner.
class ControlEditorParameterDelegate
{
public:
    virtual ~ControlEditorParameterDelegate() = default;
    // The row has applied a typed value or the default.
    virtual void rowDone() = 0;
};

// The unit shown next to the value field when the control gives none: by unit type; a rate
// (type 7) reads "Hz" with kFlagRateInHertz, else it is shown as a period in "ms".
juce::String controlEditorUnitText(std::int32_t unitType, std::uint32_t flags);

// One row of the control editor: the title, a field for the exact value with its unit, "OK"
// and "Set to default value". Message thread.
class ControlEditorParameter : public juce::Component
{
public:
    explicit ControlEditorParameter(ControlEditorParameterDelegate& owner);
    ~ControlEditorParameter() override;

    // Shows request's parameter: its current value in display units, its title and unit;
    // the value field takes the keyboard focus with its text selected.
    void setEntry(const ControlEditorRequest& request);
    // Reads the field, converts it back to a plain value and assigns it; then rowDone.
    // Accepted: a number, optionally with k for thousands and the unit shown ("2.5 kHz").
    // Anything else is refused: nothing is assigned, the field shows the kept value again
    // and the row stays open.
    void applyTypedValue();
    // Assigns the control's or the parameter's default; then rowDone.
    void setToDefault();
    // The editor's tick: until the user types, the field follows the parameter (host
    // changes, preset loads). Any typing counts, also text retyped as it was shown.
    void refresh();

    void resized() override;

    ControlEditorParameterDelegate* delegate;
    juce::RangedAudioParameter* hostParameter = nullptr;
    Parameter* parameter = nullptr;
    bool hasCustomRange = false;
    float customDefault = 0.0f;
    juce::String unitText;
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::uint64_t context = 0;
    ControlEditorEntry::Mapping mapping = nullptr;
    // Each applied value starts its own undo step in this state's history; may be null.
    juce::AudioProcessorValueTreeState* history = nullptr;

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TextEditor> valueField;
    std::unique_ptr<juce::Label> unitLabel;
    std::unique_ptr<juce::TextButton> okButton;
    std::unique_ptr<juce::TextButton> defaultButton;
    PresetButtonLookAndFeel look;

private:
    bool showsPeriod() const;
    float currentPlainValue() const;
    // The plain value in the field's units: period, control range, never "-0".
    juce::String displayText(float plainValue) const;
    void showValue(float plainValue);
    std::optional<float> typedPlainValue() const;
    void assign(float plainValue);

    // Notes every edit the user makes in the field (typing, deleting, pasting): all of
    // them reach the text through the field's input filter, the row's own texts never do.
    class TypingWatch : public juce::TextEditor::InputFilter
    {
    public:
        juce::String filterNewText(juce::TextEditor&, const juce::String& newInput) override
        {
            typed = true;
            return newInput;
        }

        bool typed = false;
    };

    float shownPlainValue = 0.0f;
    TypingWatch typingWatch;
};

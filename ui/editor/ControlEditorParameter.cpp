/*
 * Converts between a host parameter's plain value and the text of one row's field, in both
 * directions. setEntry stores the parameter, its optional custom range and mapping, and shows the
 * value; refresh keeps the field in step until the input filter notes a user edit. OK or Return
 * parses the text, undoes the display conversions in reverse order and assigns the result in a new
 * undo step when a history is set; the default button assigns a default, and both then report
 * rowDone.
 */
#include "ui/editor/ControlEditorParameter.h"

#include "engine/parameters/TypedNumber.h"
#include "engine/processor/UndoSteps.h"
#include "ui/editor/ControlEditorOverlay.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/KeyboardTarget.h"
#include "ui/framework/LeftClickButton.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace
{
void styleButton(juce::TextButton& button, const juce::String& text, juce::Colour onText, juce::LookAndFeel& look)
{
    const juce::Colour background { Palette::background };
    button.setLookAndFeel(&look);
    button.setButtonText(text);
    button.setColour(juce::TextButton::buttonColourId, background.brighter(0.04f));
    button.setColour(juce::TextButton::buttonOnColourId, background);
    button.setColour(juce::TextButton::textColourOnId, onText);
}
} // namespace

// A unit type without a case gives an empty string, which leaves the unit label blank; a rate
// without the hertz flag reads "ms" because it is shown as a period.
juce::String controlEditorUnitText(std::int32_t unitType, std::uint32_t flags)
{
    switch (unitType)
    {
    case kUnitPercent: return "%";
    case kUnitSeconds: return "s";
    case kUnitMilliseconds: return "ms";
    case kUnitDegrees:
    case 11: return juce::String::fromUTF8("\xc2\xb0");
    case kUnitRate: return (flags & kFlagRateInHertz) != 0 ? "Hz" : "ms";
    case kUnitFrequency: return "Hz";
    case 9: return "st";
    case kUnitDecibels: return "dB";
    default: return {};
    }
}

ControlEditorParameter::ControlEditorParameter(ControlEditorParameterDelegate& owner)
    : delegate(&owner),
      titleLabel(std::make_unique<juce::Label>()),
      valueField(std::make_unique<KeyboardTarget<juce::TextEditor>>()),
      unitLabel(std::make_unique<juce::Label>()),
      okButton(std::make_unique<LeftClickButton<juce::TextButton>>()),
      defaultButton(std::make_unique<LeftClickButton<juce::TextButton>>())
{
    const juce::Colour background { Palette::background };
    const juce::Colour white { Palette::white };
    const juce::Colour accent { Palette::accent };

    titleLabel->setColour(juce::Label::textColourId, white);
    titleLabel->setJustificationType(juce::Justification::centred);
    unitLabel->setColour(juce::Label::textColourId, white);
    unitLabel->setJustificationType(juce::Justification::centredLeft);

    valueField->setLookAndFeel(&look);
    valueField->setColour(juce::TextEditor::backgroundColourId, background.brighter(0.04f));
    valueField->setColour(juce::TextEditor::outlineColourId, white);
    valueField->setColour(juce::TextEditor::focusedOutlineColourId, accent);
    // Selecting all on focus lets typing replace the shown value instead of adding to it.
    valueField->setSelectAllWhenFocused(true);
    valueField->setInputFilter(&typingWatch, false);
    valueField->onReturnKey = [this] { applyTypedValue(); };

    styleButton(*okButton, "OK", accent, look);
    styleButton(*defaultButton, "Set to default value", juce::Colour(Palette::grey), look);
    okButton->onClick = [this] { applyTypedValue(); };
    defaultButton->onClick = [this] { setToDefault(); };

    addAndMakeVisible(*titleLabel);
    addAndMakeVisible(*valueField);
    addAndMakeVisible(*unitLabel);
    addAndMakeVisible(*okButton);
    addAndMakeVisible(*defaultButton);
}

ControlEditorParameter::~ControlEditorParameter()
{
    // The look and the watch are destroyed before the children; no child may refer to them.
    valueField->setInputFilter(nullptr, false);
    valueField->setLookAndFeel(nullptr);
    okButton->setLookAndFeel(nullptr);
    defaultButton->setLookAndFeel(nullptr);
}

bool ControlEditorParameter::showsPeriod() const
{
    // Only a rate without the hertz flag is shown as a period: a rate of 4 reads 1000 / 4 = 250.
    return parameter != nullptr && parameter->unitType == kUnitRate && (parameter->flags & kFlagRateInHertz) == 0;
}

void ControlEditorParameter::setEntry(const ControlEditorRequest& request)
{
    const auto& entry = request.entry;
    hostParameter = request.hostParameter;
    parameter = entry.parameter;

    hasCustomRange = entry.hasCustomRange;
    // Without a custom range the previous range fields stay, but they are not read, since each use
    // checks hasCustomRange first.
    if (hasCustomRange)
    {
        customDefault = entry.customDefault;
        unitText = entry.unitText;
        minimum = entry.minimum;
        maximum = entry.maximum;
        mapping = entry.mapping;
        context = entry.context;
    }

    showValue(currentPlainValue());
    titleLabel->setText(entry.title, juce::dontSendNotification);

    // The control's unit text wins when set; otherwise the parameter's unit type decides, and with
    // neither the label is empty.
    const auto unit = hasCustomRange && unitText.isNotEmpty()
                        ? unitText
                        : (parameter != nullptr ? controlEditorUnitText(parameter->unitType, parameter->flags) : juce::String());
    unitLabel->setText(unit, juce::dontSendNotification);

    valueField->toFront(false);
    valueField->grabKeyboardFocus();
}

float ControlEditorParameter::currentPlainValue() const
{
    return hostParameter != nullptr ? hostParameter->convertFrom0to1(hostParameter->getValue()) : 0.0f;
}

juce::String ControlEditorParameter::displayText(float plainValue) const
{
    float v = plainValue;
    if (showsPeriod())
        v = 1000.0f / v;
    // The period comes first, then the custom range; without a mapping, a plain value from 0 to 1
    // scales linearly, so 0.5 in a range of 20 to 20000 reads 10010.
    if (hasCustomRange)
    {
        // The mapping gets direction 1 here and -1 when a typed value is read back.
        if (mapping != nullptr)
            mapping(minimum, maximum, v, 1, context);
        else
            v = (maximum - minimum) * v + minimum;
    }
    // A value that is zero reads "0", never "-0".
    if (v == 0.0f)
        v = 0.0f;
    return juce::String(v);
}

void ControlEditorParameter::showValue(float plainValue)
{
    shownPlainValue = plainValue;
    // The flag is cleared so that refresh follows the parameter again from this value on.
    typingWatch.typed = false;
    const int length = valueField->getTotalNumChars();
    const bool allSelected = length > 0 && valueField->getHighlightedRegion().getLength() == length;
    valueField->setText(displayText(plainValue), true);
    // Typing then replaces the new value as it would have replaced the old one.
    if (allSelected)
        valueField->selectAll();
}

void ControlEditorParameter::refresh()
{
    // Once the user has typed, the text is the user's until applied, even when it reads
    // as the value shown before.
    if (hostParameter == nullptr || typingWatch.typed)
        return;
    // Only an exact change rewrites the field, so an unchanged value leaves the caret and
    // selection alone.
    if (const float plain = currentPlainValue(); plain != shownPlainValue)
        showValue(plain);
}

std::optional<float> ControlEditorParameter::typedPlainValue() const
{
    // The unit label's text goes along, so a number followed by that unit is accepted.
    const auto typed = readTypedValue(valueField->getText().toStdString(), unitLabel->getText().toStdString());
    if (!typed)
        return std::nullopt;
    auto v = static_cast<float>(*typed);
    // The exact reverse of displayText: display units to the control's range, then period to rate.
    if (hasCustomRange)
    {
        // This is the inverse of displayText's linear scaling: 10010 in a range of 20 to 20000
        // gives back 0.5.
        if (mapping != nullptr)
            mapping(minimum, maximum, v, -1, context);
        else
            v = (v - minimum) / (maximum - minimum);
    }
    // A period of 250 ms gives back 1000 / 250 = 4.
    if (showsPeriod())
        v = 1000.0f / v;
    // Beyond float range, or a period of 0: no value anyone means to set.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

void ControlEditorParameter::applyTypedValue()
{
    const auto v = typedPlainValue();
    if (!v)
    {
        // Refused: the value is kept and shown again, selected for the next try.
        showValue(currentPlainValue());
        // showValue has cleared the typing flag, so refresh follows the parameter again until the
        // next edit.
        valueField->selectAll();
        return;
    }
    assign(*v);
    delegate->rowDone();
}

void ControlEditorParameter::setToDefault()
{
    // Order of preference: the control's custom default, then the parameter's own default, then
    // the host parameter's default converted from its 0 to 1 form.
    if (hasCustomRange)
        assign(customDefault);
    else if (parameter != nullptr)
        assign(parameter->defaultValue);
    else if (hostParameter != nullptr)
        assign(hostParameter->convertFrom0to1(hostParameter->getDefaultValue()));
    delegate->rowDone();
}

void ControlEditorParameter::assign(float plainValue)
{
    if (hostParameter == nullptr || !std::isfinite(plainValue))
        return;
    // A typed value is an edit of its own: one undo takes back exactly this value.
    if (history != nullptr)
        UndoSteps::beginNew(*history);
    // beginNew comes before the write, so the write lands in the fresh step and not in an earlier
    // one.
    writePlainValue(*hostParameter, plainValue);
}

void ControlEditorParameter::resized()
{
    // Three bands of a third each: the title; the field, unit and OK at a half, a sixth and two
    // sixths of the width; and the default button across. At 300 by 90 the field is 146 by 22 at
    // (4, 34), the unit 46 wide at x 154, OK 92 wide at x 204, and the default 292 wide at y 64.
    const int w = getWidth();
    const int h = getHeight();
    const auto hf = static_cast<float>(h);

    titleLabel->setBounds(0, 0, w, h / 3);
    titleLabel->setFont(customFontAt(0.25f * hf));

    valueField->setBounds(4, h / 3 + 4, 3 * w / 6 - 4, h / 3 - 8);
    valueField->setFont(customFontAt(0.2f * hf));
    // setFont only affects text added later, so applyFontToAllText restyles the text already in
    // the field.
    valueField->applyFontToAllText(customFontAt(0.2f * hf));

    unitLabel->setBounds(3 * w / 6 + 4, h / 3 + 4, w / 6 - 4, h / 3 - 8);
    unitLabel->setFont(customFontAt(0.2f * hf));

    okButton->setBounds(4 * w / 6 + 4, h / 3 + 4, 2 * w / 6 - 8, h / 3 - 8);
    defaultButton->setBounds(4, 2 * h / 3 + 4, w - 8, h / 3 - 8);
}

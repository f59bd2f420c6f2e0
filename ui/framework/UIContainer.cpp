/*
 * Implements the shared base of the editor's control blocks: a title label over a body, margins in
 * editor margin units, optional separator ticks, and the right-click path to the control editor.
 * The container listens to its own mouse events and to its children's, so mouseDown sees a right
 * press anywhere inside. It forwards one entry for its parameter through sendControlEditorRequest
 * to the delegate. The layout helpers read the editor metrics through ScopedEditorMetrics, while
 * bodyBounds uses the title height saved by the last resized.
 */
#include "ui/framework/UIContainer.h"

#include "engine/parameters/Parameter.h"
#include "engine/text/TextCase.h"
#include "ui/lookandfeel/CustomFont.h"
#include "ui/lookandfeel/Metrics.h"

ControlEditorEntry::ControlEditorEntry(juce::String t, Parameter* p) : title(std::move(t)), parameter(p) {}

ControlEditorEntry ControlEditorEntry::create(const juce::String& title, Parameter* parameter)
{
    return ControlEditorEntry(title, parameter);
}

std::string camelCaseToTitle(const std::string& id)
{
    // Ids are ASCII: a word starts at each ASCII capital, whatever the locale calls a capital.
    std::string spaced;
    // At most one blank is added per character, so twice the length always suffices.
    spaced.reserve(id.size() * 2);
    for (std::size_t i = 0; i < id.size(); ++i)
    {
        // Index 0 never gets a blank: "InputGain" becomes "Input Gain", and then "INPUT GAIN".
        if (i > 0 && id[i] >= 'A' && id[i] <= 'Z')
            spaced.push_back(' ');
        spaced.push_back(id[i]);
    }
    return TextCase::upper(spaced);
}

UIContainer::UIContainer(ParameterBase* p, std::string n) : titleLabel(std::make_unique<juce::Label>()), name(TextCase::upper(n))
{
    titleLabel->setText(juce::String(name), juce::dontSendNotification);
    titleLabel->setJustificationType(juce::Justification::centred);
    titleLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    titleLabel->setBorderSize({});
    addAndMakeVisible(*titleLabel);
    // Listening to itself with children included brings right clicks on inner widgets to
    // mouseDown.
    addMouseListener(this, true);
    parameter = p;
}

UIContainer::~UIContainer()
{
    removeMouseListener(this);
}

void UIContainer::setParameter(ParameterBase* p)
{
    parameter = p;
}

void UIContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
}

void UIContainer::setInactive(bool flag)
{
    inactive = flag;
    // This only flags the change; nothing is repainted here.
    styleDirty = true;
}

void UIContainer::refresh()
{
    repaint();
}

void UIContainer::setTitle(const std::string& title)
{
    name = TextCase::upper(title);
    titleLabel->setText(juce::String(name), juce::dontSendNotification);
}

float UIContainer::titleHeight() const
{
    if (!showTitle)
        return 0.0f;
    const ScopedEditorMetrics metrics { *this };
    // JUCE's fonts always report a positive height (at least 0.1).
    return getCustomFont().getHeight() * 1.2f;
}

float UIContainer::leftMargin() const
{
    const ScopedEditorMetrics metrics { *this };
    return marginFlags.left ? getMarginUnit() : 0.0f;
}

float UIContainer::rightMargin() const
{
    const ScopedEditorMetrics metrics { *this };
    return marginFlags.right ? getMarginUnit() : 0.0f;
}

// Top and bottom margins are two units, while left and right are one.
float UIContainer::topMargin() const
{
    const ScopedEditorMetrics metrics { *this };
    return marginFlags.top ? 2.0f * getMarginUnit() : 0.0f;
}

float UIContainer::bottomMargin() const
{
    const ScopedEditorMetrics metrics { *this };
    return marginFlags.bottom ? 2.0f * getMarginUnit() : 0.0f;
}

juce::Rectangle<int> UIContainer::bodyBounds() const
{
    const float l = leftMargin(), r = rightMargin(), t = topMargin(), b = bottomMargin();
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // Example: 100 by 80 pixels, margin unit 4 and a title row of 24 give (4, 32, 92, 40), and
    // marginBounds gives (4, 8, 92, 64).
    return { static_cast<int>(l), static_cast<int>(t + currentTitleHeight), static_cast<int>(w - l - r),
             static_cast<int>(h - currentTitleHeight - t - b) };
}

juce::Rectangle<int> UIContainer::marginBounds() const
{
    const float l = leftMargin(), r = rightMargin(), t = topMargin(), b = bottomMargin();
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    return { static_cast<int>(l), static_cast<int>(t), static_cast<int>(w - l - r), static_cast<int>(h - t - b) };
}

void UIContainer::hideTitle()
{
    showTitle = false;
    currentTitleHeight = 0.0f;
    titleLabel->setVisible(false);
    // The virtual call reaches the derived container's layout. The base part returns at once now
    // that the title is hidden.
    resized();
}

void UIContainer::resized()
{
    if (!showTitle)
        return;
    const ScopedEditorMetrics metrics { *this };
    currentTitleHeight = titleHeight();
    titleLabel->setBounds(0, 0, getWidth(), static_cast<int>(currentTitleHeight));
    // A long title is squeezed to fit; the inset keeps it apart from its neighbour's.
    const int inset = juce::roundToInt(getMarginUnit());
    titleLabel->setBorderSize({ 0, inset, 0, inset });
    auto font = fontFromTypeface(getCustomFontBase().getTypefacePtr());
    // The label font is 0.8 of the row height, so the rest of the row is space around the text.
    font.setHeight(juce::jlimit(0.1f, 10000.0f, 0.8f * currentTitleHeight));
    titleLabel->setFont(font);
}

void UIContainer::paint(juce::Graphics& g)
{
    const bool left = separators.size() > 0 && separators[0];
    const bool right = separators.size() > 1 && separators[1];
    if (!left && !right)
        return;
    const ScopedEditorMetrics metrics { *this };
    const float th = titleHeight();
    const float w = static_cast<float>(getWidth());
    // The ticks sit halfway down the part below the title: height 100 with a title row of 24 gives
    // y = 62. Each tick is 0.8 margin units long, drawn inward from its edge.
    const float y = th + (static_cast<float>(getHeight()) - th) * 0.5f;
    const float t = 0.8f * getMarginUnit();
    juce::Path ticks;
    if (left)
    {
        ticks.startNewSubPath(0.0f, y);
        ticks.lineTo(t, y);
    }
    if (right)
    {
        ticks.startNewSubPath(w, y);
        ticks.lineTo(w - t, y);
    }
    g.setColour(accentColour);
    g.strokePath(ticks, juce::PathStrokeType(1.5f * getLineThickness(), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
}

bool UIContainer::sendControlEditorRequest(const juce::MouseEvent& e, std::vector<ControlEditorEntry> entries)
{
    if (!e.mods.isRightButtonDown())
        return false;
    // The same press arrives once directly and once through the container's own listener. A repeat
    // with the same time and source is swallowed but still counts as handled.
    if (e.eventTime == lastPressTime && e.originalComponent == lastPressComponent)
        return true;
    lastPressTime = e.eventTime;
    lastPressComponent = e.originalComponent;
    // A right press returns true even with no delegate or no entries, so callers treat it as
    // consumed.
    if (delegate != nullptr && !entries.empty())
        delegate->openControlEditor(std::move(entries));
    return true;
}

void UIContainer::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || delegate == nullptr || parameter == nullptr)
        return;
    // An empty name falls back to the parameter's own name in title form. A parameter that is not
    // a Parameter goes out as an entry with a null parameter.
    const std::string title = name.empty() ? camelCaseToTitle(parameter->name) : name;
    sendControlEditorRequest(e, { ControlEditorEntry::create(juce::String(title), dynamic_cast<Parameter*>(parameter)) });
}

/*
 * Builds envelope editors out of existing containers. ADSRContainer makes one SliderContainer per
 * parameter, the first parameter leading. It copies the first four sliders' proportional positions
 * into its ADSRShape whenever one of them moves and after attach. SimpleCurveContainer drives a
 * SimpleCurveView: attach wires the view to the curve parameter, its display and point slots and
 * an optional RadioContainer switch. The parameter listener only sets atomics. refresh, on the
 * editor's tick, copies whatever changed into the view, marks it dirty and repaints it at most
 * once per tick.
 */
#include "ui/framework/containers/EnvelopeContainers.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/ParameterRange.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

ADSRContainer::ADSRContainer(Parameter* first, std::vector<Parameter*> extras, std::string label)
    : UIContainer(first, std::move(label)), shape(std::make_unique<ADSRShape>())
{
    // The container draws no title of its own; with a title height of 0, resized starts the
    // sliders at the top margin.
    showTitle = false;
    currentTitleHeight = 0.0f;
    titleLabel->setVisible(false);
    parameters = std::move(extras);
    // Putting first at the front keeps parameters[i] paired with sliders[i], which mouseDown
    // relies on when it maps columns.
    parameters.insert(parameters.begin(), first);
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters[i];
        auto slider = std::make_unique<SliderContainer>(p, "", std::vector<std::string> {});
        slider->marginFlags.left = false;
        slider->resized();
        // Sliders from index 4 on keep their own title, which is replaced by "VELOCITY" for a name
        // containing "Velocity". Only the first four move the outline.
        if (i >= 4)
        {
            if (p != nullptr && p->name.find("Velocity") != std::string::npos)
                slider->setTitle("VELOCITY");
        }
        else
        {
            slider->hideTitle();
            slider->slider->onValueChange = [this] { updateShape(); };
        }
        addAndMakeVisible(*slider);
        sliders.push_back(std::move(slider));
    }
    addAndMakeVisible(*shape);
}

ADSRContainer::~ADSRContainer()
{
    // The callbacks capture this, so they are cleared before the sliders are destroyed.
    for (auto& slider : sliders)
        slider->slider->onValueChange = nullptr;
    sliders.clear();
}

// Each value is the slider's proportion of its length, clamped to 0..1; e.g. a linear 0..10 slider
// at 2.5 gives 0.25. With fewer than four parameters, the missing values stay 0.
void ADSRContainer::updateShape()
{
    float* values[] = { &shape->attack, &shape->decay, &shape->sustain, &shape->release };
    for (std::size_t k = 0; k < 4; ++k)
    {
        if (k >= sliders.size())
        {
            *values[k] = 0.0f;
            continue;
        }
        auto& s = *sliders[k]->slider;
        *values[k] = std::clamp(static_cast<float>(s.valueToProportionOfLength(s.getValue())), 0.0f, 1.0f);
    }
    shape->repaint();
}

void ADSRContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    // hasDisplayValue is set only when a display slot exists for the first parameter.
    if (displayValuesFor(state, parameter) != nullptr)
        hasDisplayValue = true;
    for (auto& slider : sliders)
        slider->attach(state);
    // Reads the sliders again after they are attached, so the outline matches the values they now
    // hold.
    updateShape();
}

void ADSRContainer::setColour(juce::Colour colour)
{
    for (auto& slider : sliders)
        slider->setColour(colour);
}

void ADSRContainer::refresh()
{
    for (auto& slider : sliders)
        slider->refresh();
}

void ADSRContainer::resized()
{
    const ScopedEditorMetrics metrics { *this };
    UIContainer::resized();
    const float t0 = topMargin() + (showTitle ? currentTitleHeight : 0.0f);
    const float L = leftMargin(), R = rightMargin();
    const float width = static_cast<float>(getWidth());
    const float W = width - L - R;
    const float B = static_cast<float>(getHeight()) - bottomMargin();
    const float n = static_cast<float>(sliders.size());
    // Returning here keeps the later divisions by n from running with no sliders.
    if (sliders.empty())
        return;
    for (std::size_t i = 0; i < sliders.size(); ++i)
    {
        const bool envelope = i < 4;
        const float y = envelope ? t0 : (marginFlags.top ? 2.0f * getMarginUnit() : 0.0f);
        const float inset = envelope ? 0.0f : 0.15f * width / n;
        // Columns are W/n wide. Sliders past the fourth are narrowed by an inset of 0.15·width/n
        // and shifted right by half of it. For example, width 400, no margins and 5 sliders give
        // 80-wide columns, and the fifth slider lands at x 326 with width 74.
        sliders[i]->setBounds(static_cast<int>(static_cast<float>(i) * W / n + L + 0.5f * inset), static_cast<int>(y),
                              static_cast<int>(W / n - 0.5f * inset), static_cast<int>(B - y));
    }
    const float line = getLineThickness();
    // The outline spans exactly the first four columns and starts one line thickness below their
    // top.
    shape->setBounds(static_cast<int>(L), static_cast<int>(t0 + line), static_cast<int>(4.0f * W / n),
                     static_cast<int>(B - (t0 + line)));
}

void ADSRContainer::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || delegate == nullptr || parameters.empty())
        return;
    const float x = e.getEventRelativeTo(this).position.x;
    const float width = static_cast<float>(getWidth());
    const auto n = parameters.size();
    // The width is split into equal columns, one per parameter. For example, width 500, five
    // parameters and x=230: i=3 is the first with 230 < 300, so parameters[2] is offered. A click
    // past the width or on a null parameter offers nothing.
    for (std::size_t i = 1; i <= n; ++i)
        if (x < width * static_cast<float>(i) / static_cast<float>(n))
        {
            auto* p = parameters[i - 1];
            if (p != nullptr)
                sendControlEditorRequest(e, { ControlEditorEntry::create(juce::String(p->name), p) });
            return;
        }
}

//==============================================================================
SimpleCurveContainer::SimpleCurveContainer(Parameter* curveParameter, std::string label, ParameterUI* points,
                                           Parameter* switchParameter)
    : UIContainer(curveParameter, label), view(std::make_unique<SimpleCurveView>()), pointsParameter(points)
{
    hasDisplayValue = true;
    addAndMakeVisible(*view);
    if (curveParameter != nullptr)
        curveId = juce::String(curveParameter->name);
    if (switchParameter != nullptr)
    {
        switchId = juce::String(switchParameter->name);
        switchContainer = std::make_unique<RadioContainer>(switchParameter, label, std::vector<std::string> {});
        switchContainer->look.maxTextLength = 3;
        switchContainer->hideTitle();
        addAndMakeVisible(*switchContainer);
    }
}

SimpleCurveContainer::~SimpleCurveContainer()
{
    if (state == nullptr)
        return;
    // Only the listeners attach actually added are removed, as tracked by the two flags.
    if (listeningToCurve)
        state->removeParameterListener(curveId, this);
    if (listeningToSwitch)
        state->removeParameterListener(switchId, this);
}

void SimpleCurveContainer::attach(juce::AudioProcessorValueTreeState& s)
{
    state = &s;
    view->valueTreeState = &s;
    view->parameter = curveId.isNotEmpty() ? s.getParameter(curveId) : nullptr;
    if (auto* p = view->parameter)
    {
        s.addParameterListener(curveId, this);
        listeningToCurve = true;
        const auto& range = p->getNormalisableRange();
        // The normalised default is clamped to 0..1, mapped to the plain range and snapped to a
        // legal value.
        view->defaultValue = range.snapToLegalValue(range.convertFrom0to1(std::clamp(p->getDefaultValue(), 0.0f, 1.0f)));
    }
    view->displayValueSource = displayValuesFor(s, parameter);
    view->pointSource = pointsParameter != nullptr ? displayValuesFor(s, pointsParameter) : nullptr;
    if (switchContainer != nullptr)
    {
        switchContainer->attach(s);
        if (auto* mode = s.getParameter(switchId))
        {
            s.addParameterListener(switchId, this);
            listeningToSwitch = true;
            // A mode value that rounds to anything but 0 draws the curve over -1..1.
            view->bipolar = std::lround(plainValueOf(*mode)) != 0;
        }
    }
    // Forces the first tick to repaint the freshly wired view.
    view->dirty = true;
}

void SimpleCurveContainer::parameterChanged(const juce::String& parameterId, float newValue)
{
    if (parameterId == curveId)
    {
        // A curve change needs only a repaint, because the view reads the parameter itself; the
        // mode value, by contrast, is recorded.
        curveChanged.store(true, std::memory_order_release);
    }
    else if (switchId.isNotEmpty() && parameterId == switchId)
    {
        recordedMode.store(newValue, std::memory_order_relaxed);
        modePending.store(true, std::memory_order_release);
    }
}

void SimpleCurveContainer::refresh()
{
    auto& v = *view;
    if (curveChanged.exchange(false, std::memory_order_acq_rel))
        v.dirty = true;
    if (modePending.exchange(false, std::memory_order_acq_rel))
    {
        v.bipolar = std::lround(recordedMode.load(std::memory_order_relaxed)) != 0;
        v.dirty = true;
    }
    if (v.pointSource != nullptr)
    {
        // Never reads more points than there are snapshots to compare with.
        const std::size_t n = std::min(v.pointCount, v.pointSnapshots.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            const float value = loadShared(v.pointSource + i);
            // Written as !(==) so that a NaN reading always counts as a change.
            if (!(value == v.pointSnapshots[i]))
            {
                v.pointSnapshots[i] = value;
                v.dirty = true;
            }
        }
    }
    if (v.displayValueSource != nullptr)
    {
        const float value = loadShared(v.displayValueSource);
        if (!(value == v.displaySnapshot))
        {
            v.displaySnapshot = value;
            if (v.parameter != nullptr)
            {
                const auto& range = v.parameter->getNormalisableRange();
                // A NaN display value maps to the bottom of the range; other values are clamped to
                // 0..1 before being mapped and snapped.
                v.displayValue = range.snapToLegalValue(range.convertFrom0to1(std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f)));
            }
            v.dirty = true;
        }
    }
    // Everything above only marks the view dirty, so several changes in one tick cost a single
    // repaint.
    if (v.dirty)
    {
        v.repaint();
        v.dirty = false;
    }
    if (switchContainer != nullptr)
        switchContainer->refresh();
}

void SimpleCurveContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    view->colour = colour;
    view->dirty = true;
    if (switchContainer != nullptr)
        switchContainer->setColour(colour);
}

void SimpleCurveContainer::setInactive(bool flag)
{
    inactive = flag;
    styleDirty = true;
    view->inactive = flag;
    view->dirty = true;
    if (switchContainer != nullptr)
        switchContainer->setInactive(flag);
}

void SimpleCurveContainer::resized()
{
    UIContainer::resized();
    const float x0 = leftMargin(), y0 = topMargin() + currentTitleHeight;
    const float W = static_cast<float>(getWidth()) - leftMargin() - rightMargin();
    const float H = static_cast<float>(getHeight()) - currentTitleHeight - topMargin() - bottomMargin();
    view->setBounds(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(W), static_cast<int>(H));
    if (switchContainer == nullptr)
        return;
    const float k = static_cast<float>(switchContainer->buttons.size());
    // The switch sits in the view's bottom-right corner, a fifth of the view's width wide and a
    // quarter of its height per button. For example, W=200, H=100 and 2 buttons give 40×50 at
    // x0+160, y0+50.
    switchContainer->setBounds(static_cast<int>(W + x0 - 0.2f * W), static_cast<int>(H + y0 - k * 0.25f * H),
                               static_cast<int>(0.2f * W), static_cast<int>(k * 0.25f * H));
}

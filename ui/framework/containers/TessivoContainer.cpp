/*
 * Hosts a palette of eight controls over the first three parameters and shows only the ones an
 * owner picks with setRows, stacked by weight. attach binds every palette control and registers
 * the container as listener for each parameter the state knows. parameterChanged, on any thread,
 * only stores the value into a per-parameter atomic slot; refresh, when the owner polls, applies
 * pending values through the current scale's row ranges and then refreshes every row. Row i,
 * parameter i and the scale's i-th description share a position, and mouseDown relies on this to
 * offer a row's range to the control editor.
 */
#include "ui/framework/containers/TessivoContainer.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/ParameterRange.h"
#include "ui/views/ReadoutText.h"

#include <algorithm>
#include <numeric>
#include <typeinfo>

namespace
{
// The palette is built over the first three parameters; a shorter list leaves the rest null.
Parameter* nth(const std::vector<Parameter*>& list, std::size_t i) { return i < list.size() ? list[i] : nullptr; }
} // namespace

TessivoContainer::TessivoContainer(std::vector<Parameter*> list, std::string label)
    : UIContainer(nth(list, 0), std::move(label)),
      slider1(std::make_unique<SliderContainer>(nth(list, 0), "1", std::vector<std::string> {})),
      slider2(std::make_unique<SliderContainer>(nth(list, 1), "2", std::vector<std::string> {})),
      slider3(std::make_unique<SliderContainer>(nth(list, 2), "3", std::vector<std::string> {})),
      knob1(std::make_unique<KnobContainer>(nth(list, 0), "1", std::vector<std::string> {})),
      knob2(std::make_unique<KnobContainer>(nth(list, 1), "2", std::vector<std::string> {})),
      knob3(std::make_unique<KnobContainer>(nth(list, 2), "3", std::vector<std::string> {})),
      radio(std::make_unique<RadioContainer>(nth(list, 1), "", std::vector<std::string> { "Chrom", "Major", "Minor" })),
      onOff(std::make_unique<OnOffContainer>(nth(list, 1), "", std::vector<std::string> { "ON", "OFF" })),
      parameters(std::move(list))
{
    // The radio and the switch share the second parameter; the radio is told its values are
    // normalised.
    radio->normalisedValues = true;
    // controls is the palette in a fixed order; only these pointers are accepted as rows.
    controls = { slider1.get(), slider2.get(), slider3.get(), knob1.get(), knob2.get(), knob3.get(), radio.get(), onOff.get() };
    showTitle = false;
    currentTitleHeight = 0.0f;
    titleLabel->setVisible(false);
    for (auto* c : controls)
    {
        // addChildComponent leaves each control hidden until setRows shows it.
        addChildComponent(*c);
        c->setColour(accentColour);
    }
    for (auto* p : parameters)
        parameterIds.push_back(p == nullptr ? juce::String() : juce::String(p->name));
    pendingValues = std::make_unique<PendingValue[]>(parameters.size());
}

TessivoContainer::~TessivoContainer()
{
    // The listener goes first: host threads may call it until it is removed.
    if (valueTreeState != nullptr)
        for (const auto& id : parameterIds)
            if (id.isNotEmpty())
                valueTreeState->removeParameterListener(id, this);
    // Rows and the palette list are cleared before the controls they point to are freed, which
    // then go in reverse order of creation.
    rows.clear();
    controls.clear();
    onOff.reset();
    radio.reset();
    knob3.reset();
    knob2.reset();
    knob1.reset();
    slider3.reset();
    slider2.reset();
    slider1.reset();
}

void TessivoContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    valueTreeState = &state;
    for (auto* c : { static_cast<UIContainer*>(slider1.get()), static_cast<UIContainer*>(slider2.get()),
                     static_cast<UIContainer*>(slider3.get()), static_cast<UIContainer*>(knob1.get()),
                     static_cast<UIContainer*>(knob2.get()), static_cast<UIContainer*>(knob3.get()),
                     static_cast<UIContainer*>(onOff.get()), static_cast<UIContainer*>(radio.get()) })
        c->attach(state);
    // stateParameters is rebuilt in step with parameterIds, null where the id is empty or unknown;
    // only found ids get the listener.
    stateParameters.clear();
    for (const auto& id : parameterIds)
    {
        auto* hostParameter = id.isEmpty() ? nullptr : state.getParameter(id);
        stateParameters.push_back(hostParameter);
        if (hostParameter != nullptr)
            state.addParameterListener(id, this);
    }
}

void TessivoContainer::parameterChanged(const juce::String& parameterId, float newValue)
{
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        if (parameterIds[i] == parameterId)
        {
            // The value is stored before the flag, and this release pairs with the exchange in
            // refresh so a seen flag comes with its value; the first matching id wins, an unknown
            // id is ignored, and a second change before refresh overwrites the first.
            pendingValues[i].value.store(newValue, std::memory_order_relaxed);
            pendingValues[i].pending.store(true, std::memory_order_release);
            return;
        }
}

const TessivoRowDescription* TessivoContainer::rowDescription(std::size_t i) const
{
    if (scaleTable == nullptr)
        return nullptr;
    // Rows are looked up under currentScale; an unknown scale, a position past its rows, or a
    // description without a range gives null.
    const auto scale = scaleTable->find(currentScale);
    if (scale == scaleTable->end() || i >= scale->second.size())
        return nullptr;
    const auto* d = scale->second[i];
    return d != nullptr && d->range != nullptr ? d : nullptr;
}

void TessivoContainer::apply(std::size_t i, float v)
{
    // A change whose position has no row, or whose row the scale does not describe, is dropped.
    const auto* d = i < rows.size() ? rowDescription(i) : nullptr;
    if (d == nullptr)
        return;
    const auto& r = *d->range;
    // Without a mapping the normalised value is spread linearly: minimum 20, maximum 200 and v 0.5
    // show 20 + 180 * 0.5 = 110.
    if (r.mapping != nullptr)
        r.mapping(r.minimum, r.maximum, v, 1, r.context);
    else
        v = r.minimum + (r.maximum - r.minimum) * v;
    // The dependent row is greyed out when this position's host parameter reads exactly 0 in plain
    // units, judged from the host parameter, not from v; a missing host parameter makes it active,
    // and an out-of-range dependent row is left alone.
    if (r.dependentRow >= 0 && static_cast<std::size_t>(r.dependentRow) < rows.size() && i < stateParameters.size())
        if (auto* dependent = rows[static_cast<std::size_t>(r.dependentRow)].control; dependent != nullptr)
        {
            const auto* source = stateParameters[i];
            dependent->setInactive(source != nullptr && plainValueOf(*source) == 0.0f);
        }
    auto* control = rows[i].control;
    if (control == nullptr)
        return;
    // typeid matches the exact type, so only plain sliders and knobs get the value text; derived
    // knobs such as WaveformKnobContainer, the radio and the switch keep theirs.
    if (typeid(*control) == typeid(SliderContainer) || typeid(*control) == typeid(KnobContainer))
    {
        static_cast<SliderContainer*>(control)->look.labelOverride = fixedPointText(v, 1) + r.unitText;
        control->repaint();
    }
}

void TessivoContainer::refresh()
{
    // exchange reads and clears the flag in one step, so each recorded change is applied here or
    // in a later refresh.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (pendingValues[i].pending.exchange(false, std::memory_order_acq_rel))
            apply(i, pendingValues[i].value.load(std::memory_order_relaxed));
    // Every row then refreshes, whether or not a value changed.
    for (auto& row : rows)
        if (row.control != nullptr)
            row.control->refresh();
}

void TessivoContainer::setRows(std::vector<TessivoRow> newRows)
{
    rows.clear();
    // Pointers outside the palette are dropped; a control listed twice stays twice and keeps the
    // bounds of its last row.
    for (auto& row : newRows)
        // Only this container's palette controls can be rows.
        if (std::find(controls.begin(), controls.end(), row.control) != controls.end())
            rows.push_back(row);
    for (auto* c : controls)
        c->setVisible(std::any_of(rows.begin(), rows.end(), [c](const TessivoRow& r) { return r.control == c; }));
    layoutRows();
}

void TessivoContainer::layoutRows()
{
    // Negative weights count as 0; with no positive weight the rows keep their old bounds.
    const int total = std::accumulate(rows.begin(), rows.end(), 0, [](int s, const TessivoRow& r) { return s + std::max(r.weight, 0); });
    if (total <= 0)
        return;
    const float S = static_cast<float>(total);
    const int H = getHeight(), W = getWidth();
    int above = 0;
    for (auto& row : rows)
    {
        const int weight = std::max(row.weight, 0);
        // Tops come from the running weight sum, so rounding does not add up: weights 1 and 2 in a
        // height of 100 give row 0 at y 0 with height 33 and row 1 at y 33 with height 66.
        const int y = static_cast<int>(static_cast<float>(H) * static_cast<float>(above) / S);
        const int h = std::max(static_cast<int>(static_cast<float>(H * weight) / S), 0);
        // A zero weight gives a zero-height row, and the width is never negative.
        row.control->setBounds(0, y, std::max(W, 0), h);
        above += weight;
    }
}

std::size_t TessivoContainer::rowAt(float y) const noexcept
{
    const int total = std::accumulate(rows.begin(), rows.end(), 0, [](int s, const TessivoRow& r) { return s + std::max(r.weight, 0); });
    // No positive weight means no row, reported as rows.size().
    if (total <= 0)
        return rows.size();
    const float S = static_cast<float>(total);
    const float H = static_cast<float>(getHeight());
    int sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        sum += std::max(rows[i].weight, 0);
        // The first row whose bottom edge lies below y wins: with weights 1 and 2 in a height of
        // 100, y 40 passes 33.3 and stops at 100, giving row 1.
        if (H * static_cast<float>(sum) / S > y)
            return i;
    }
    return rows.size();
}

void TessivoContainer::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown() || delegate == nullptr)
        return;
    // The click is measured in this container's coordinates; the row index is then used as both
    // the scale row and the parameter index.
    const std::size_t i = rowAt(e.getEventRelativeTo(this).position.y);
    const auto* d = rowDescription(i);
    // A row the scale describes but the container has no parameter for offers nothing.
    if (d == nullptr || i >= parameters.size())
        return;
    const auto& r = *d->range;
    // The entry carries the row's default, unit, range, mapping and context with the parameter at
    // the same position.
    ControlEditorEntry entry { juce::String(d->name), parameters[i] };
    entry.hasCustomRange = true;
    entry.customDefault = r.defaultValue;
    entry.unitText = r.unitText;
    entry.minimum = r.minimum;
    entry.maximum = r.maximum;
    entry.context = r.context;
    entry.mapping = r.mapping;
    sendControlEditorRequest(e, { entry });
}

void TessivoContainer::setColour(juce::Colour colour)
{
    // Only the colour is stored here; every palette control gets it, shown or hidden.
    accentColour = colour;
    for (auto* c : controls)
        c->setColour(colour);
}

/*
 * Holds two sequencer containers. In the step sequencer, each step is a bar over one parameter:
 * its listener only sets a flag, refresh repaints and decays a flash, and a press, drag and
 * release write the parameter inside one undo step. The container lays out the first
 * visibleStepCount steps and forwards attach, colour and refresh to them. The curve sequencer
 * builds sixteen steps and a grid that shares raw pointers to them. Its refresh moves the playhead
 * from two shared floats, repaints dirty steps and passes each step's value to its predecessor's
 * end point.
 */
#include "ui/framework/containers/SequencerContainers.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

StepSequencerStep::StepSequencerStep(Parameter* p, std::string stepName) : UIContainer(p, std::move(stepName))
{
    // A step has no widget of its own: its presses arrive once, directly.
    removeMouseListener(this);
}

StepSequencerStep::~StepSequencerStep()
{
    // Both pointers are set only by a successful attach, so this removes exactly the listener that
    // attach added, under the same name.
    if (valueTreeState != nullptr && hostParameter != nullptr)
        valueTreeState->removeParameterListener(juce::String(parameter->name), this);
}

void StepSequencerStep::attach(juce::AudioProcessorValueTreeState& state)
{
    // A step without a parameter, or whose id the state lacks, stays unbound: it shows 0 and
    // ignores presses.
    if (parameter == nullptr)
        return;
    const juce::String id { parameter->name };
    hostParameter = state.getParameter(id);
    if (hostParameter == nullptr)
        return;
    valueTreeState = &state;
    state.addParameterListener(id, this);
    // Flagged so that the first refresh paints the current value.
    changed.store(true, std::memory_order_release);
}

void StepSequencerStep::parameterChanged(const juce::String&, float)
{
    changed.store(true, std::memory_order_release);
}

void StepSequencerStep::refresh()
{
    bool repaintDue = changed.exchange(false, std::memory_order_acq_rel);
    if (flashActive)
    {
        const float left = flashLength - static_cast<float>(flashFrame);
        // With flashLength 10: frame 0 gives 0.8, frame 5 gives 0.4, frame 10 gives 0; at frame 11
        // left is -1 and the flash ends with frame reset to 0.
        flashAlpha = std::clamp(left * 0.8f / flashLength, 0.0f, 0.8f);
        if (left < 0.0f)
        {
            flashAlpha = 0.0f;
            flashActive = false;
            flashFrame = 0;
        }
        else
        {
            ++flashFrame;
        }
        repaintDue = true;
    }
    if (repaintDue)
        repaint();
}

void StepSequencerStep::setColour(juce::Colour colour)
{
    accentColour = colour;
    stepColour = colour;
    repaint();
}

float StepSequencerStep::shownValue() const
{
    return hostParameter != nullptr ? hostParameter->getValue() : 0.0f;
}

void StepSequencerStep::mouseDown(const juce::MouseEvent& e)
{
    // The container's own handling runs first; the step proceeds only when bound and the gesture
    // accepts the press.
    UIContainer::mouseDown(e);
    if (hostParameter == nullptr || !gesture.begin(e))
        return;
    // Opens a fresh undo step before any write, so the whole press and drag undo together.
    UndoSteps::beginNew(*valueTreeState);
    moved = false;
    pressY = e.getEventRelativeTo(this).getPosition().y;
    // The step counts as on when its plain value lies above the range start; mouseUp toggles from
    // this.
    wasOn = plainValueOf(*hostParameter) > hostParameter->getNormalisableRange().start;
}

void StepSequencerStep::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesture.continues(e) || getHeight() <= 0)
        return;
    const int y = e.getEventRelativeTo(this).getPosition().y;
    const float h = static_cast<float>(getHeight());
    // A dead zone: until the first move, drags of at most 0.5 % of the height are ignored (1 px on
    // a 200 px step), so a slightly shaky click still toggles.
    if (!moved && std::abs(static_cast<float>(y - pressY)) / h <= 0.005f)
        return;
    moved = true;
    // Top is 1 and bottom 0: y 50 of height 200 gives 0.75. The clamp holds pointers dragged
    // outside the step.
    const float normalised = std::clamp(1.0f - static_cast<float>(y) / h, 0.0f, 1.0f);
    writePlainValue(*hostParameter, hostParameter->convertFrom0to1(normalised));
}

void StepSequencerStep::mouseUp(const juce::MouseEvent&)
{
    if (!gesture.end() || moved)
        return;
    // A press without movement toggles: on writes the range start, off writes the range end.
    writePlainValue(*hostParameter, hostParameter->convertFrom0to1(wasOn ? 0.0f : 1.0f));
}

void StepSequencerStep::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float v = shownValue();
    g.setColour(stepColour.withAlpha(static_cast<juce::uint8>(0x66)));
    // The fill grows from the bottom: v 0.25 at height 100 fills y 75 to 100.
    g.fillRect(juce::Rectangle<float>(0.0f, (1.0f - v) * h, w, v * h));
    g.setColour(stepColour);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), getLineThickness());
    // The white flash covers the whole step; at alpha 0 it leaves no visible trace.
    g.setColour(juce::Colours::white.withAlpha(flashAlpha));
    g.fillAll();
}

//==============================================================================
StepSequencerContainer::StepSequencerContainer(Parameter* first, std::vector<Parameter*> extras, std::string label)
    : UIContainer(first, std::move(label))
{
    hasDisplayValue = true;
    // The container takes no clicks itself; its steps do.
    setInterceptsMouseClicks(false, true);
    // Putting first in front makes step 0 the first parameter. Null entries still get a step, with
    // an empty name, that stays unbound.
    extras.insert(extras.begin(), first);
    for (auto* p : extras)
    {
        auto step = std::make_unique<StepSequencerStep>(p, p != nullptr ? p->name : std::string());
        step->hideTitle();
        addAndMakeVisible(*step);
        steps.push_back(std::move(step));
    }
}

StepSequencerContainer::~StepSequencerContainer() = default;

void StepSequencerContainer::resized()
{
    UIContainer::resized();
    const float x0 = leftMargin(), y0 = topMargin() + currentTitleHeight;
    const float W = static_cast<float>(getWidth()) - leftMargin() - rightMargin();
    const float H = static_cast<float>(getHeight()) - currentTitleHeight - topMargin() - bottomMargin();
    for (auto& step : steps)
        step->setVisible(false);
    if (visibleStepCount <= 0)
        return;
    // The width is shared by visibleStepCount even when fewer steps exist, so 8 steps with a count
    // of 16 fill half the width.
    const float w = W / static_cast<float>(visibleStepCount);
    const std::size_t shown = std::min(steps.size(), static_cast<std::size_t>(visibleStepCount));
    for (std::size_t i = 0; i < shown; ++i)
    {
        steps[i]->setBounds(static_cast<int>(static_cast<float>(i) * w + x0), static_cast<int>(y0), static_cast<int>(w),
                            static_cast<int>(H));
        steps[i]->setVisible(true);
    }
}

void StepSequencerContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    for (auto& step : steps)
    {
        step->attach(state);
        // The delegate is copied at attach time; one set on the container later does not reach the
        // steps.
        step->delegate = delegate;
    }
}

void StepSequencerContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    for (auto& step : steps)
        step->setColour(colour);
}

void StepSequencerContainer::refresh()
{
    for (auto& step : steps)
        step->refresh();
}

//==============================================================================
CurveSequencerContainer::CurveSequencerContainer(Parameter* first, std::vector<Parameter*> extras, std::string label)
    : UIContainer(first, std::move(label)), grid(std::make_unique<CurveSequencerGrid>())
{
    hasDisplayValue = true;
    extras.insert(extras.begin(), first);
    // Shapes are used only with exactly 32 parameters in all, first included, and then indices 16
    // to 31 are the shapes. Fewer than 16 give steps without a level, and any other count leaves
    // entries past 16 unused.
    const bool withShapes = extras.size() == 32;
    stepAreaFraction = withShapes ? 0.88f : 1.0f;
    for (int i = 0; i < stepCount; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        auto* level = k < extras.size() ? extras[k] : nullptr;
        auto* shape = withShapes ? extras[k + 16] : nullptr;
        auto step = std::make_unique<CurveSequencerStep>(i, level, shape);
        step->delegate = this;
        step->curveFraction = stepAreaFraction;
        // The grid holds raw pointers; the steps vector owns the steps.
        grid->steps.push_back(step.get());
        addAndMakeVisible(*step);
        steps.push_back(std::move(step));
    }
    grid->curveFraction = stepAreaFraction;
    grid->stepCount = stepCount;
    addAndMakeVisible(*grid);
}

CurveSequencerContainer::~CurveSequencerContainer()
{
    // The grid drops its raw pointers and is destroyed before the steps, so it never holds a
    // deleted step.
    grid->steps.clear();
    grid.reset();
    steps.clear();
}

juce::Colour CurveSequencerContainer::groupShade(juce::Colour c) noexcept
{
    // Each channel is scaled down and truncated: red 200 becomes 153.
    const auto down = [](juce::uint8 v) { return static_cast<juce::uint8>(static_cast<float>(v) * 0.7692308f); };
    return juce::Colour(down(c.getRed()), down(c.getGreen()), down(c.getBlue()), c.getAlpha());
}

void CurveSequencerContainer::attach(juce::AudioProcessorValueTreeState& s)
{
    grid->valueTreeState = &s;
    for (auto& step : steps)
    {
        step->valueTreeState = &s;
        if (step->valueRange != nullptr)
        {
            const juce::String id { step->valueRange->parameterId };
            step->valueParameter = listenToHostParameter(s, id, *step);
        }
        if (step->shapeRange != nullptr)
        {
            const juce::String id { step->shapeRange->parameterId };
            step->shapeParameter = listenToHostParameter(s, id, *step);
        }
        // Marked dirty so that the first refresh copies each shape to its footer and sets each
        // predecessor's end point.
        step->dirty.store(true, std::memory_order_release);
    }
}

void CurveSequencerContainer::movePlayhead()
{
    // playSource[0] is the position in steps and playSource[1] the value.
    const float position = loadShared(playSource);
    const float value = loadShared(playSource + 1);
    const float column = std::floor(position);
    CurveSequencerStep* step = nullptr;
    // Position 5.3 with value 0.6 selects step 5 with play point (about 0.3, 0.6); a negative
    // position, or one at or past the step count, selects none.
    if (column >= 0.0f && column < static_cast<float>(std::min(stepCount, static_cast<int>(steps.size()))))
        step = steps[static_cast<std::size_t>(column)].get();
    if (currentStep != nullptr && currentStep != step)
    {
        // The step the playhead left is cleared to (-1, -1) and repainted.
        currentStep->playPosition = { -1.0f, -1.0f };
        currentStep->dirty.store(true, std::memory_order_release);
    }
    currentStep = step;
    if (step == nullptr)
        return;
    const juce::Point<float> shown { position - column, value };
    // A step is marked dirty only when its point really changes, so a still playhead causes no
    // repaints.
    if (step->playPosition != shown)
    {
        step->playPosition = shown;
        step->dirty.store(true, std::memory_order_release);
    }
}

void CurveSequencerContainer::refresh()
{
    // While inactive the playhead does not move.
    if (playSource != nullptr && !inactive)
        movePlayhead();
    for (auto& step : steps)
    {
        if (step->dirty.exchange(false, std::memory_order_acq_rel))
        {
            step->footer->shape = step->shape.load(std::memory_order_relaxed);
            step->repaint();
            step->footer->repaint();
            stepValueChanged(step->stepIndex, step->value.load(std::memory_order_relaxed));
        }
        else if (!inactive && step->flashing)
        {
            const float left = step->flashLength - static_cast<float>(step->flashCounter);
            step->highlight = std::clamp(left * 0.8f / step->flashLength, 0.0f, 0.8f);
            if (left < 0.0f)
            {
                step->highlight = 0.0f;
                step->flashing = false;
                step->flashCounter = 0;
            }
            else
            {
                ++step->flashCounter;
            }
            step->repaint();
        }
    }
}

void CurveSequencerContainer::stepValueChanged(int stepIndex, float value)
{
    if (steps.empty() || stepIndex < 0 || stepIndex >= static_cast<int>(steps.size()))
        return;
    // Indices wrap: step 0's predecessor is the last step.
    auto& previous = *steps[static_cast<std::size_t>(stepIndex == 0 ? static_cast<int>(steps.size()) - 1 : stepIndex - 1)];
    const bool fromTop = steps[static_cast<std::size_t>(stepIndex)]->shape.load(std::memory_order_relaxed) == 3;
    // Shape 3 makes the predecessor end at 1 rather than at this step's value: step 4 at 0.2 with
    // shape 3 sets step 3's end to 1.
    previous.nextValue = fromTop ? 1.0f : value;
    previous.repaint();
}

void CurveSequencerContainer::setColour(juce::Colour c)
{
    accentColour = c;
    const juce::Colour pair[] = { c, groupShade(c) };
    // The group size in steps: groupLength 2.5 gives 2, 0.5 gives floor(2) = 2, 0.1 gives
    // floor(1.6) = 1, and 0.01 or a negative length falls back to 16.
    int d = static_cast<int>(std::floor(groupLength));
    if (d == 0)
        d = static_cast<int>(std::floor(4.0f * groupLength));
    if (d == 0)
        d = static_cast<int>(std::floor(16.0f * groupLength));
    if (d <= 0)
        d = 16;
    int which = 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        auto& step = *steps[i];
        step.colour = pair[which];
        step.footer->colour = pair[which];
        step.repaint();
        step.footer->repaint();
        // The colour flips after every d steps: with d 4, steps 0 to 3 take the accent and 4 to 7
        // the shade.
        if ((static_cast<int>(i) + 1) % d == 0)
            which ^= 1;
    }
}

void CurveSequencerContainer::setInactive(bool flag)
{
    styleDirty = true;
    inactive = flag;
    for (auto& step : steps)
    {
        step->inactive = flag;
        step->footer->inactive = flag;
        step->repaint();
        step->footer->repaint();
    }
    grid->inactive = flag;
    grid->repaint();
}

void CurveSequencerContainer::resized()
{
    UIContainer::resized();
    const int H = static_cast<int>(static_cast<float>(getHeight()) - currentTitleHeight - topMargin() - bottomMargin());
    const int W = static_cast<int>(static_cast<float>(getWidth()) - leftMargin() - rightMargin());
    const int y0 = static_cast<int>(topMargin() + currentTitleHeight);
    const int x0 = static_cast<int>(leftMargin());
    grid->setBounds(x0, y0, W, H);
    const float w = static_cast<float>(W) / static_cast<float>(stepCount);
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        // Positions are floored and widths rounded up so that neighbours overlap rather than leave
        // gaps: with W 100, w is 6.25 and step 1 starts at 6, 7 wide.
        steps[i]->setBounds(static_cast<int>(std::floor(w * static_cast<float>(i))) + x0, y0, static_cast<int>(std::ceil(w)), H);
        steps[i]->setVisible(static_cast<int>(i) < stepCount);
    }
}

void CurveSequencerContainer::mouseDown(const juce::MouseEvent& e)
{
    // Only right clicks are handled, and only with a delegate and a laid-out grid.
    if (!e.mods.isRightButtonDown() || delegate == nullptr || grid->getWidth() <= 0)
        return;
    const auto p = e.getEventRelativeTo(grid.get()).position;
    auto& step = *steps[static_cast<std::size_t>(grid->stepIndexAt(p.x))];
    // Below the curve area lies the footer: with height 100 and fraction 0.88, y above 88 picks
    // the shape parameter, else the value parameter.
    const bool inFooter = p.y > static_cast<float>(grid->getHeight()) * grid->curveFraction;
    Parameter* chosen = inFooter ? step.shapeRecord : step.valueRecord;
    if (chosen == nullptr)
        return;
    sendControlEditorRequest(e, { ControlEditorEntry::create(juce::String(chosen->name), chosen) });
}

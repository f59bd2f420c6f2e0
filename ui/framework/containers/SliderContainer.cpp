/*
 * Builds the fader and knob widgets that wrap a CustomSlider styled by a SliderLookAndFeel. attach
 * binds the slider to the host parameter of the same name and finds the kernel's display value and
 * flag slots by the parameter's id. refresh, polled by the owner, copies a changed display value
 * into the look and repaints. KnobContainer switches to a rotary style and adds an activity dot
 * fed from a second kernel slot, which each refresh consumes and fades. WaveformKnobContainer only
 * switches the look to an icon.
 */
#include "ui/framework/containers/SliderContainer.h"

#include "engine/parameters/Parameter.h"
#include "engine/processor/PluginProcessor.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

SliderContainer::SliderContainer(Parameter* p, std::string label, std::vector<std::string> options)
    : UIContainer(p, std::move(label)), slider(std::make_unique<CustomSlider>())
{
    // Vertical by default; subclasses restyle after this constructor has run, and resized keys the
    // margins off the style.
    slider->setSliderStyle(juce::Slider::LinearVertical);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 78, 30);
    // The accent goes into the look before the look is installed, so the first paint already uses
    // it.
    look.accentColour = accentColour;
    slider->setLookAndFeel(&look);
    addAndMakeVisible(*slider);
    look.choiceLabels = std::move(options);
    look.parameter = p;
}

SliderContainer::~SliderContainer()
{
    // The look is a member destroyed before the slider it styles, and the attachment refers to the
    // slider, so the look is detached and the attachment dropped before the slider goes.
    slider->setLookAndFeel(nullptr);
    attachment.reset();
    slider.reset();
}

void SliderContainer::setParameter(ParameterBase* p)
{
    UIContainer::setParameter(p);
    // A base that is not a Parameter leaves the look without one.
    look.parameter = dynamic_cast<Parameter*>(p);
}

void SliderContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    if (parameter == nullptr)
        return;
    // A name the state does not know leaves the slider unbound, but the display sources below are
    // still looked up.
    if (auto* hostParameter = state.getParameter(juce::String(parameter->name)))
        attachment = std::make_unique<SliderAttachment>(*hostParameter, *slider, &state);

    processor = dynamic_cast<PluginProcessor*>(&state.processor);
    if (processor == nullptr)
        return;
    // The parameter's id indexes the kernel's per-parameter slots; an id past either vector's end
    // gives a null source.
    const auto index = static_cast<std::size_t>(parameter->id);
    const auto& kernel = *processor->kernel;
    displayValueSource = index < kernel.uiValues.size() ? kernel.uiValues[index] : nullptr;
    displayFlagSource = index < kernel.uiFlags.size() ? kernel.uiFlags[index] : nullptr;
    // hasDisplayValue is only ever raised here, never cleared.
    if (displayValueSource != nullptr)
        hasDisplayValue = true;
}

void SliderContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    look.accentColour = colour;
    repaint();
}

void SliderContainer::setInactive(bool flag)
{
    inactive = flag;
    look.inactive = flag;
    styleDirty = true;
    repaint();
}

void SliderContainer::refresh()
{
    refreshDisplayValue();
}

void SliderContainer::refreshDisplayValue()
{
    if (!displayEnabled || processor == nullptr || parameter == nullptr)
        return;
    const auto index = static_cast<std::size_t>(parameter->id);
    const auto& kernel = *processor->kernel;
    // The sources are looked up again on every call rather than taken from attach; both must exist
    // for anything to be shown.
    displayValueSource = index < kernel.uiValues.size() ? kernel.uiValues[index] : nullptr;
    displayFlagSource = index < kernel.uiFlags.size() ? kernel.uiFlags[index] : nullptr;
    if (displayValueSource == nullptr || displayFlagSource == nullptr)
        return;
    const float value = loadShared(displayValueSource);
    // Unchanged values cost nothing; as the snapshot starts at 0, a first published 0 draws
    // nothing new.
    if (value == displayValueSnapshot)
        return;
    displayValueSnapshot = value;
    // The flag is read through the kernel's readUiFlag, not through the pointer found above.
    look.hasDisplayValue = processor->kernel->readUiFlag(index) != 0;
    look.displayValue = value;
    // Cached paths would still show the old value, so they are cleared before the repaint.
    look.clearCachedPaths();
    repaint();
}

void SliderContainer::resized()
{
    const ScopedEditorMetrics metrics { *this };
    UIContainer::resized();
    // A rotary knob fills the whole area below the title; other styles keep the four margins.
    const bool rotary = slider->getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag;
    const float l = rotary ? 0.0f : leftMargin();
    const float r = rotary ? 0.0f : rightMargin();
    const float t = rotary ? 0.0f : topMargin();
    const float b = rotary ? 0.0f : bottomMargin();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float title = titleHeight();
    const int w = static_cast<int>(width - l - r);
    // Height is truncated once after the margins and again after the title: a 200-high box with
    // margins 5 and title 20 gives int(190) - 20 = 170 at y = int(20 + 5) = 25; width 100 with
    // side margins 5 gives 90 at x = (100 - 90) / 2 = 5.
    const int h = static_cast<int>(static_cast<float>(static_cast<int>(height - t - b)) - title);
    slider->setBounds((getWidth() - w) / 2, static_cast<int>(title + t), w, h);
}

KnobContainer::KnobContainer(Parameter* p, std::string label, std::vector<std::string> options)
    : SliderContainer(p, std::move(label), std::move(options))
{
    // The base constructor leaves the slider vertical; switching here also makes resized drop the
    // margins.
    slider->setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
}

void KnobContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    SliderContainer::attach(state);
    if (activityParameter != nullptr && processor != nullptr)
    {
        const auto index = static_cast<std::size_t>(activityParameter->id);
        const auto& kernel = *processor->kernel;
        // The activity slot sits at the activity parameter's own id in the same uiValues vector;
        // without an activity parameter or processor, activitySource stays as it was.
        activitySource = index < kernel.uiValues.size() ? kernel.uiValues[index] : nullptr;
    }
}

void KnobContainer::refresh()
{
    refreshDisplayValue();
    if (activitySource == nullptr)
        return;
    // The slot is written elsewhere and read through an atomic_ref; storing 0 after taking a value
    // marks it consumed, so each pulse restarts the dot once.
    std::atomic_ref<float> published(*activitySource);
    const float a = published.load(std::memory_order_relaxed);
    float level = activityLevel;
    if (level > 0.0f)
    {
        if (a > 0.0f)
        {
            level = a;
            published.store(0.0f, std::memory_order_relaxed);
        }
        else
        {
            // The fade speeds up as the dot dims: from 1 the step is (1.2 - 1) * 0.2 = 0.04,
            // giving 0.96; from 0.5 it is (1.2 - 0.0625) * 0.2 = 0.2275, giving 0.2725.
            level = level - (1.2f - level * level * level * level) * 0.2f;
            // Here a is at most 0, so with a = 0 a small level lands on 0 and the fade ends on the
            // next call.
            level = std::max(level, a);
        }
        activityLevel = level;
        repaint();
    }
    else if (a > 0.0f)
    {
        // A new pulse while idle starts at the published value.
        activityLevel = a;
        published.store(0.0f, std::memory_order_relaxed);
        repaint();
    }
}

void KnobContainer::paint(juce::Graphics& g)
{
    SliderContainer::paint(g);
    if (activitySource == nullptr)
        return;
    const ScopedEditorMetrics metrics { *this };
    const float m = getMarginUnit();
    const auto sb = slider->getBounds();
    // The radius is half the slider's shorter side less two margin units: a 100 x 80 slider with
    // unit 2 gives r = 40 - 4 = 36 and d = 8.64.
    const float r = static_cast<float>(std::min(sb.getWidth() / 2, sb.getHeight() / 2)) - 2.0f * m;
    const float d = 0.24f * r;
    // At level 0 the dot still shows at alpha 0.4 (byte 102); full activity gives 1.
    const float alpha = juce::jlimit(0.0f, 1.0f, 0.4f + 0.6f * activityLevel);
    g.setColour(accentColour.withAlpha(static_cast<juce::uint8>(std::lround(alpha * 255.0f))));
    // The dot's square has its right edge at the centre plus r and its top at the centre minus r,
    // so it sits inside the top right corner of the knob's circle bound.
    g.fillEllipse(static_cast<float>(sb.getX() + sb.getWidth() / 2) + r - d,
                  static_cast<float>(sb.getY() + sb.getHeight() / 2) - r, d, d);
}

WaveformKnobContainer::WaveformKnobContainer(Parameter* p, std::string label, std::string iconKind)
    : KnobContainer(p, std::move(label), {})
{
    // The icon kind goes to the look, which draws it in place of the value text.
    look.showIcon = true;
    look.iconKind = std::move(iconKind);
    slider->setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
}

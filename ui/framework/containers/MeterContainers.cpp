/*
 * Three containers show values published into display slots rather than host parameters. attach
 * finds the slot with displayValuesFor and bounds how many values may be read from it. refresh, on
 * the editor's tick, reads the values through loadShared, compares them with the view's snapshots
 * and repaints when something changed. In decay mode the LED container also consumes triggers with
 * exchangeShared and fades its lamps itself. The oscilloscope container only lays out its view and
 * repaints when its own flag is set.
 */
#include "ui/framework/containers/MeterContainers.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/ParameterRange.h"
#include "ui/framework/containers/CompressorContainers.h"

#include <algorithm>
#include <cmath>

PeakMeterContainer::PeakMeterContainer(ParameterUI* p, std::string label)
    : UIContainer(p, std::move(label)), view(std::make_unique<PeakMeterView>())
{
    hasDisplayValue = true;
    addAndMakeVisible(*view);
}

void PeakMeterContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    view->values = displayValuesFor(state, parameter);
    // A count of 0, when there is no slot or no parameter, makes refresh read nothing.
    view->valueCount = view->values != nullptr && parameter != nullptr ? parameter->uiValueCount : 0;
}

void PeakMeterContainer::refresh()
{
    auto& v = *view;
    bool changed = false;
    // A channel-count change repaints even when the values are unchanged.
    if (v.stereo != v.stereoShown)
    {
        v.stereoShown = v.stereo;
        changed = true;
    }
    // A mono slot publishes one value: never read a second one from it.
    const int n = std::min(v.stereo ? 2 : 1, v.valueCount);
    for (int i = 0; i < n && v.values != nullptr; ++i)
    {
        const float value = loadShared(v.values + i);
        if (!(value == v.valueSnapshots[i]))
        {
            v.valueSnapshots[i] = value;
            changed = true;
        }
    }
    // While pulse is set, the meter repaints on every tick, and pulseCounter counts those
    // repaints.
    if (changed || v.pulse)
    {
        v.repaint();
        ++v.pulseCounter;
    }
}

void PeakMeterContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    view->colour = colour;
}

void PeakMeterContainer::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

// ---------------------------------------------------------------------------------------

LEDContainer::LEDContainer(ParameterUI* p, std::string label) : UIContainer(p, std::move(label)), view(std::make_unique<LEDView>())
{
    hasDisplayValue = true;
    addAndMakeVisible(*view);
}

void LEDContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    view->levelSource = displayValuesFor(state, parameter);
    // Never read past what the slot publishes.
    if (view->levelSource != nullptr && parameter != nullptr && parameter->uiValueCount < view->count)
        view->setLampCount(parameter->uiValueCount);
}

void LEDContainer::refresh()
{
    auto& v = *view;
    // A slot that publishes nothing has nothing to show.
    if (v.count <= 0 || v.levelSource == nullptr)
        return;
    // The levels grow to the lamp count, with new lamps starting dark.
    if (v.levels.size() < static_cast<std::size_t>(v.count))
        v.levels.resize(static_cast<std::size_t>(v.count), 0.0f);
    bool changed = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(v.count); ++i)
    {
        float& level = v.levels[i];
        float* published = v.levelSource + i;
        const float s = loadShared(published);
        if (!v.decay)
        {
            changed |= !(level == s);
            level = s;
        }
        else if (level > 0.0f || s > 0.0f)
        {
            // The slot is exchanged only when a trigger is seen, so a trigger written after the
            // read survives to the next tick.
            const float trigger = s > 0.0f ? exchangeShared(published, 0.0f) : 0.0f;
            if (trigger > 0.0f)
                level = trigger;
            else
                level = std::max(0.0f, level - (1.2f - level * level * level * level) * 0.6f);
            changed = true;
        }
    }
    if (changed)
        v.repaint();
}

void LEDContainer::setColour(juce::Colour colour)
{
    accentColour = colour;
    view->colour = colour;
}

void LEDContainer::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

// ---------------------------------------------------------------------------------------

MultiOscilloscopeContainer::MultiOscilloscopeContainer(ParameterUI* p, std::string label)
    : UIContainer(p, std::move(label)), view(std::make_unique<MultiCurvesComponent>())
{
    hasDisplayValue = true;
    addAndMakeVisible(*view);
}

void MultiOscilloscopeContainer::refresh()
{
    // std::exchange clears the flag and yields its old value, so each request repaints once.
    if (std::exchange(repaintPending, false))
        repaint();
}

void MultiOscilloscopeContainer::resized()
{
    UIContainer::resized();
    view->setBounds(bodyBounds());
}

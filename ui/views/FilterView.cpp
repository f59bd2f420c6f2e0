/*
 * Draws a low-pass biquad's magnitude response for the frequency and resonance parameters and lets
 * the pad set them. paint rebuilds the cached paths through buildCache whenever responseCurve is
 * empty; repaintIfDirty and resized empty both paths to force that rebuild. The second curve is
 * built from displaySnapshotX/Y, which repaintIfDirty copies from the shared display values, not
 * from the live sources.
 */
#include "ui/views/FilterView.h"

#include "engine/dsp/blocks/BiquadCoefficients.h"
#include "engine/parameters/ParameterCurves.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/views/DoubleFilterView.h"
#include "ui/views/ReadoutText.h"

#include <algorithm>
#include <cmath>

namespace
{
// A zero of the response would give -inf dB; far below the view's bottom edge is as good.
constexpr double lowestDrawnLevel = -240.0;
} // namespace

FilterView::FilterView() : readout(std::make_unique<juce::Label>())
{
    hold = true;  // a release leaves the filter where the user put it
    readout->setJustificationType(juce::Justification::centredLeft);
    readout->setBorderSize({});
    addAndMakeVisible(*readout);
}

FilterView::~FilterView() = default;

juce::String FilterView::readoutText(float frequency, float resonance)
{
    // Limits to the drawn span, so a value outside 12 Hz .. highestFrequency or ±24 dB reads as
    // the edge value the curve shows.
    const float f = std::clamp(frequency, lowestFrequency, highestFrequency);
    const float r = std::clamp(resonance, -levelHalfRange, levelHalfRange);
    return "F: " + fixedPointText(f, 0) + "Hz / Q: " + fixedPointText(r, 2) + "dB";
}

void FilterView::repaintIfDirty()
{
    const std::pair<const float*, float*> sources[] = { { displaySourceX, &displaySnapshotX },
                                                        { displaySourceY, &displaySnapshotY } };
    for (const auto& [source, snapshot] : sources)
    {
        if (source == nullptr)
            continue;
        const float value = loadShared(source);
        if (!(value == *snapshot))
        {
            *snapshot = value;
            dirty = true;
        }
    }
    if (!dirty)
        return;
    // Emptying both paths makes the next paint call buildCache, which picks up the new snapshots.
    responseCurve.clear();
    displayCurve.clear();
    repaint();
    dirty = false;
}

void FilterView::setParameterValue(float n, juce::RangedAudioParameter* parameter, const ParameterRange* range)
{
    if (parameter == nullptr || range == nullptr)
        return;
    float value;
    // The frequency is interpolated in pitch between the range ends, so n = 0.5 lands midway in
    // octaves rather than midway in Hz.
    if (parameter == parameterObjectX)
    {
        const float pMin = frequencyToPitch(range->minimum);
        const float pMax = frequencyToPitch(range->maximum);
        value = pitchToFrequency(pMin + n * (pMax - pMin));
    }
    else
    {
        // Any other parameter is linear; for example, a -24..24 range at n = 0.25 gives -12.
        value = range->minimum + n * (range->maximum - range->minimum);
    }
    writePlainValue(*parameter, value);
}

juce::Path FilterView::responsePath(float frequency, float resonance) const
{
    BiquadCoefficients c;
    // The response is always computed at 44.1 kHz, so the 22050 below is its Nyquist frequency.
    c.sampleRate = 44100.0f;
    computeBiquadCoefficients(c, std::clamp(frequency, lowestFrequency, highestFrequency),
                              std::clamp(resonance, -levelHalfRange, levelHalfRange), 0.0f, filterType);

    const int w = getWidth();
    const float h = static_cast<float>(getHeight());
    // Maps dB to y: +24 dB is the top edge, 0 dB is mid-height and -24 dB is the bottom; lower
    // levels fall below the view.
    const auto yFor = [h](double level) {
        return static_cast<float>(h - (level + levelHalfRange) * h / (2.0 * levelHalfRange));
    };
    juce::Path path;
    // The path starts and ends on the bottom edge and is closed, so it can be filled as well as
    // stroked.
    path.startNewSubPath(0.0f, h);
    for (int i = 0; i < w; ++i)
    {
        // Column i is 12 Hz × 2^(11·i / w): 12 Hz at the left, approaching 24576 Hz at the right,
        // then limited to highestFrequency, so the rightmost columns share that frequency.
        const double f = std::clamp(12.0 * std::exp2(static_cast<double>(i) * static_cast<double>(octaveCount) / w),
                                    static_cast<double>(lowestFrequency), static_cast<double>(highestFrequency));
        const double magnitude = DoubleFilterView::biquadMagnitude(c, f / 22050.0);
        // A zero magnitude gives -inf, which clamp turns into lowestDrawnLevel; a NaN passes clamp
        // unchanged and is caught by isfinite below.
        const double level = std::clamp(20.0 * std::log10(magnitude), lowestDrawnLevel, 24.0);
        path.lineTo(static_cast<float>(i), yFor(std::isfinite(level) ? level : lowestDrawnLevel));
    }
    path.lineTo(static_cast<float>(w), h);
    path.closeSubPath();
    return path;
}

void FilterView::buildCache()
{
    const float frequency = parameterObjectX != nullptr ? plainValueOf(*parameterObjectX) : 1000.0f;
    const float resonance = parameterObjectY != nullptr ? plainValueOf(*parameterObjectY) : 0.0f;
    readout->setText(readoutText(frequency, resonance), juce::dontSendNotification);
    responseCurve = responsePath(frequency, resonance);
    // The same condition as paint's showDisplay, so the display curve is built only when it will
    // be drawn.
    if (!inactive && displaySourceX != nullptr)
        displayCurve = responsePath(pitchToFrequency(displaySnapshotX), displaySnapshotY);
}

void FilterView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    if (responseCurve.isEmpty())
        buildCache();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const bool showDisplay = !inactive && displaySourceX != nullptr;
    const juce::PathStrokeType stroke { getLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt };

    // The display curve is filled first, at half brightness, so the parameter curve and both
    // strokes lie on top of it.
    if (showDisplay)
    {
        g.setColour(juce::Colour(static_cast<juce::uint8>(colour.getRed() / 2), static_cast<juce::uint8>(colour.getGreen() / 2),
                                 static_cast<juce::uint8>(colour.getBlue() / 2), static_cast<juce::uint8>(0x66)));
        g.fillPath(displayCurve);
    }
    const auto top = inactive ? colour.withAlpha(static_cast<juce::uint8>(0x66)) : colour;
    const auto bottom = colour.withAlpha(inactive ? static_cast<juce::uint8>(0x1a) : static_cast<juce::uint8>(0x66));
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 0.5f * h, bottom, 0.0f, h, false));
    g.fillPath(responseCurve);
    if (showDisplay)
    {
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x80)));
        g.strokePath(displayCurve, stroke);
    }
    g.setColour(juce::Colours::white);
    g.strokePath(responseCurve, stroke);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), getHalfLineThickness());
}

void FilterView::resized()
{
    const ScopedEditorMetrics metrics { *this };
    // A new size invalidates both paths; the next paint rebuilds them at the new width and height.
    responseCurve.clear();
    displayCurve.clear();
    const float h = getCustomFont().getHeight();
    auto font = getCustomFont();
    font.setHeight(0.8f * h);
    readout->setFont(font);
    // The text keeps clear of the frame.
    readout->setBorderSize({ 0, juce::roundToInt(getThickLineThickness()), 0, 0 });
    // The read-out sits a third of a font height down, in a line one font height tall, at 0.8 of
    // the font size.
    readout->setBounds(0, static_cast<int>(h / 3.0f), getWidth(), static_cast<int>(h));
}

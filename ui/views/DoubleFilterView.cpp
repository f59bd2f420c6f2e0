/*
 * Draws and edits two biquad filters in series. The combined magnitude is traced once per pixel
 * column into a filled path, which is cached in responseCurve, and in displayCurve for the
 * kernel's display values. The cache is rebuilt lazily in paint whenever refresh or resized clears
 * it. Parameter changes from any thread are only recorded per slot in atomics; refresh applies
 * them to the handles and switch states and polls the display sources. A drag picks one
 * switched-on filter at press and writes its frequency and resonance through the inverse axis
 * mappings; the handle is then placed from the values read back.
 */
#include "ui/views/DoubleFilterView.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/Parameter.h"
#include "engine/parameters/ParameterCurves.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/ReadoutText.h"

#include <algorithm>
#include <cmath>
#include <complex>

// Each filter's four parameters fill slots f * 4 + k in the order frequency, resonance, gain,
// state, matching Slot: the second filter's gain lands in 1 * 4 + 2 = 6, secondGain. A slot
// without a range keeps an empty id, which parameterChanged skips; hostParameters and
// displaySources are left null here.
DoubleFilterView::DoubleFilterView(FilterParameters first, FilterParameters second) : groups { first, second }
{
    for (int f = 0; f < 2; ++f)
    {
        const auto& group = groups[static_cast<std::size_t>(f)];
        const std::array<Parameter*, 4> members { group.frequency, group.resonance, group.gain, group.state };
        for (int k = 0; k < 4; ++k)
        {
            const auto slot = static_cast<std::size_t>(f * 4 + k);
            ranges[slot] = ParameterRange::from(members[static_cast<std::size_t>(k)]);
            if (ranges[slot] != nullptr)
                ids[slot] = juce::String(ranges[slot]->parameterId);
        }

        auto& readout = readouts[static_cast<std::size_t>(f)];
        readout = std::make_unique<juce::Label>();
        readout->setInterceptsMouseClicks(false, false);
        readout->setJustificationType(f == 0 ? juce::Justification::topRight : juce::Justification::topLeft);
        readout->setBorderSize({});
        readout->setColour(juce::Label::textColourId, juce::Colour(Palette::grey));
        addAndMakeVisible(*readout);

        if (group.state != nullptr)
        {
            const std::string text = f == 0 ? "LP" : "HP";
            auto& button = onOffButtons[static_cast<std::size_t>(f)];
            // The switch shows the same text in both states; a filter without a state parameter
            // gets none, so onOffButtons entries may stay null.
            button = std::make_unique<OnOffContainer>(group.state, "", std::vector<std::string> { text, text });
            button->marginFlags = { false, false, false, false };
            button->hideTitle();
            addAndMakeVisible(*button);
        }
    }
}

// Defined here because the unique_ptr members hold OnOffContainer, which the header only
// forward-declares.
DoubleFilterView::~DoubleFilterView() = default;

float DoubleFilterView::xForFrequency(float hertz) const noexcept
{
    // Logarithmic axis with octaveCount octaves from lowestFrequency across the width: on an 1100
    // pixel view, 24 Hz maps to x = 100.
    return std::log2(hertz / lowestFrequency) * static_cast<float>(getWidth()) / static_cast<float>(octaveCount);
}

float DoubleFilterView::yForLevel(float db) const noexcept
{
    const float h = static_cast<float>(getHeight());
    // Linear dB axis with +levelHalfRange at the top: with h = 200, 0 dB gives 200 - 24 * 200 / 48
    // = 100, the middle.
    return h - (db + levelHalfRange) * h / (2.0f * levelHalfRange);
}

float DoubleFilterView::frequencyAt(float x) const noexcept
{
    return lowestFrequency * std::exp2(x * static_cast<float>(octaveCount) / static_cast<float>(getWidth()));
}

float DoubleFilterView::levelAt(float y) const noexcept
{
    const float h = static_cast<float>(getHeight());
    // Inverse of yForLevel: with h = 200, y = 50 gives 150 * 48 / 200 - 24 = 12 dB.
    return (h - y) * (2.0f * levelHalfRange) / h - levelHalfRange;
}

void DoubleFilterView::writeLimited(juce::RangedAudioParameter* parameter, const ParameterRange* range, float value)
{
    // Nothing is written when either pointer is null. The bounds pass through min and max, so a
    // range stored high-to-low still limits correctly.
    if (parameter != nullptr && range != nullptr)
        writePlainValue(*parameter, std::clamp(value, std::min(range->minimum, range->maximum),
                                               std::max(range->minimum, range->maximum)));
}

double DoubleFilterView::biquadMagnitude(const BiquadCoefficients& c, double normalisedFrequency) noexcept
{
    // Evaluates the transfer function on the unit circle with numerator and denominator multiplied
    // by z squared, taking the leading denominator coefficient as 1. A normalised frequency of 1
    // is Nyquist (w = pi).
    const double w = juce::MathConstants<double>::pi * normalisedFrequency;
    const std::complex<double> z1 = std::polar(1.0, w), z2 = std::polar(1.0, 2.0 * w);
    const auto numerator = static_cast<double>(c.b0) * z2 + static_cast<double>(c.b1) * z1 + static_cast<double>(c.b2);
    const auto denominator = z2 + static_cast<double>(c.a1) * z1 + static_cast<double>(c.a2);
    return std::abs(numerator) / std::abs(denominator);
}

void DoubleFilterView::parameterChanged(const juce::String& parameterId, float newValue)
{
    // Every matching slot is recorded. The value is stored before its flags are released, so
    // refresh, which acquires them, reads it. Several changes between refreshes leave only the
    // latest.
    for (std::size_t slot = 0; slot < ids.size(); ++slot)
        if (ids[slot].isNotEmpty() && parameterId == ids[slot])
        {
            recordedValues[slot].store(newValue, std::memory_order_relaxed);
            recordedPending[slot].store(true, std::memory_order_release);
            anyRecorded.store(true, std::memory_order_release);
        }
}

void DoubleFilterView::applyRecorded(int slot, float value)
{
    const int filter = slot / 4;
    auto& handle = handlePosition[static_cast<std::size_t>(filter)];
    // The remainder picks the frequency (0), the resonance (1) or the state (3). Gain only sets
    // dirty, so the curve is rebuilt.
    switch (slot % 4)
    {
        case 0: handle.x = static_cast<int>(xForFrequency(value)); break;
        case 1: handle.y = static_cast<int>(yForLevel(value)); break;
        case 3: on[static_cast<std::size_t>(filter)] = value != 0.0f; break;
        default: break;  // the gain only reaches the curve
    }
    dirty = true;
}

void DoubleFilterView::refresh()
{
    // The summary flag lets a refresh skip the slot scan when nothing was recorded.
    if (anyRecorded.exchange(false, std::memory_order_acq_rel))
        for (std::size_t slot = 0; slot < recordedPending.size(); ++slot)
            if (recordedPending[slot].exchange(false, std::memory_order_acq_rel))
                applyRecorded(static_cast<int>(slot), recordedValues[slot].load(std::memory_order_relaxed));

    for (std::size_t i = 0; i < displaySources.size(); ++i)
    {
        if (displaySources[i] == nullptr)
            continue;
        const float value = loadShared(displaySources[i]);
        // Written as a negated equality so a NaN counts as a change. Clearing the curves makes
        // paint rebuild them.
        if (!(value == displaySnapshots[i]))
        {
            dirty = true;
            displayCurve.clear();
            responseCurve.clear();
            displaySnapshots[i] = value;
        }
    }
    if (dirty)
    {
        // An empty responseCurve is the signal for paint to call buildCache, which also redraws
        // the handles after hover or switch changes.
        responseCurve.clear();
        repaint();
        dirty = false;
    }
}

void DoubleFilterView::setParameterValue(float n, juce::RangedAudioParameter* parameter, const ParameterRange* range)
{
    if (parameter == nullptr || range == nullptr)
        return;
    // Frequency parameters map n linearly in pitch between the range ends. Every other parameter
    // maps linearly in its plain value: over -24 .. 24, n = 0.25 writes -12.
    const bool isFrequency = parameter == hostParameters[firstFrequency] || parameter == hostParameters[secondFrequency];
    float value;
    if (isFrequency)
    {
        const float pMin = frequencyToPitch(range->minimum);
        const float pMax = frequencyToPitch(range->maximum);
        value = pitchToFrequency(pMin + n * (pMax - pMin));
    }
    else
    {
        value = range->minimum + n * (range->maximum - range->minimum);
    }
    writePlainValue(*parameter, value);
}

void DoubleFilterView::normaliseValue(float value, float& normalised, const ParameterRange& range) const
{
    // Linear inverse of setParameterValue's non-frequency case: over -24 .. 24, a value of 12
    // gives 0.75.
    normalised = (value - range.minimum) / (range.maximum - range.minimum);
}

float DoubleFilterView::currentValue(int slot, float fallback) const
{
    const auto* p = hostParameters[static_cast<std::size_t>(slot)];
    return p != nullptr ? plainValueOf(*p) : fallback;
}

DoubleFilterView::FilterValues DoubleFilterView::currentValues(int filter) const
{
    const int base = filter * 4;
    // A filter without host parameters reads as 1000 Hz with 0 dB resonance and gain.
    return { currentValue(base + 0, 1000.0f), currentValue(base + 1, 0.0f), currentValue(base + 2, 0.0f) };
}

void DoubleFilterView::updateReadout(int filter, float frequency, float resonance)
{
    const auto text = fixedPointText(frequency, 0) + " Hz\n" + fixedPointText(resonance, 1) + " dB";
    auto& readout = *readouts[static_cast<std::size_t>(filter)];
    const bool lit = !inactive && on[static_cast<std::size_t>(filter)];
    readout.setColour(juce::Label::textColourId, lit ? juce::Colours::white : juce::Colour(Palette::grey));
    readout.setText(text, juce::dontSendNotification);
}

juce::Path DoubleFilterView::responsePath(const std::array<FilterValues, 2>& values)
{
    // Coefficients use a fixed 44100 Hz rate, matching the 22050 Hz Nyquist used for normalising
    // below.
    std::array<BiquadCoefficients, 2> sections;
    for (int f = 0; f < 2; ++f)
    {
        const auto& v = values[static_cast<std::size_t>(f)];
        const float frequency = std::clamp(v.frequency, lowestFrequency, highestFrequency);
        const float resonance = std::clamp(v.resonance, -levelHalfRange, levelHalfRange);
        // The read-outs follow the last values drawn. When buildCache draws the display curve
        // second, they end on the display values.
        updateReadout(f, frequency, resonance);
        auto& c = sections[static_cast<std::size_t>(f)];
        c.sampleRate = 44100.0f;
        computeBiquadCoefficients(c, frequency, resonance, v.gain, filterType[static_cast<std::size_t>(f)]);
    }

    const int w = getWidth();
    const float h = static_cast<float>(getHeight());
    juce::Path path;
    // Starting and ending on the bottom edge makes the closed path enclose the area under the
    // curve.
    path.startNewSubPath(0.0f, h);
    for (int i = 0; i < w; ++i)
    {
        // One point per pixel column on xForFrequency's axis. The top octave would reach 12 * 2^11
        // = 24576 Hz, so the last columns are held at highestFrequency.
        const double f = std::clamp(12.0 * std::exp2(static_cast<double>(i) * static_cast<double>(octaveCount) / w),
                                    static_cast<double>(lowestFrequency), static_cast<double>(highestFrequency));
        double magnitude = 1.0;
        for (std::size_t k = 0; k < 2; ++k)
            if (on[k])
                magnitude *= biquadMagnitude(sections[k], f / 22050.0);
        // Clamping keeps the curve inside the view and turns a zero magnitude, whose logarithm is
        // minus infinity, into -24 dB.
        const double level = std::clamp(20.0 * std::log10(magnitude), -24.0, 24.0);
        path.lineTo(static_cast<float>(i), yForLevel(static_cast<float>(level)));
    }
    path.lineTo(static_cast<float>(w), h);
    path.closeSubPath();
    return path;
}

void DoubleFilterView::buildCache()
{
    const ScopedEditorMetrics metrics { *this };
    // Values are limited to the drawable axes so the handles stay inside the view.
    std::array<FilterValues, 2> values { currentValues(0), currentValues(1) };
    for (auto& v : values)
    {
        v.frequency = std::clamp(v.frequency, lowestFrequency, highestFrequency);
        v.resonance = std::clamp(v.resonance, -levelHalfRange, levelHalfRange);
        v.gain = std::clamp(v.gain, -levelHalfRange, levelHalfRange);
    }

    const float d = 6.0f * getLineThickness();
    std::array<float, 2> size { d, d };
    // While hovered, one handle grows by 15%: the nearest one when both filters are on, otherwise
    // the only one switched on.
    if (mouseInside)
    {
        if (on[0] && on[1])
            size[nearestIsFirst ? 0 : 1] = 1.15f * d;
        else if (on[0] || on[1])
            size[on[0] ? 0 : 1] = 1.15f * d;
    }
    for (std::size_t k = 0; k < 2; ++k)
    {
        handleShapes[k].clear();
        if (on[k])
            handleShapes[k].addEllipse(xForFrequency(values[k].frequency) - size[k] * 0.5f,
                                       yForLevel(values[k].resonance) - size[k] * 0.5f, size[k], size[k]);
    }

    responseCurve = responsePath(values);
    if (!inactive && displaySources[0] != nullptr)
    {
        // Snapshots 0..2 hold the first filter and 3..5 the second, frequency first and stored as
        // pitch.
        std::array<FilterValues, 2> shown {
            FilterValues { pitchToFrequency(displaySnapshots[0]), displaySnapshots[1], displaySnapshots[2] },
            FilterValues { pitchToFrequency(displaySnapshots[3]), displaySnapshots[4], displaySnapshots[5] } };
        displayCurve = responsePath(shown);
    }
}

void DoubleFilterView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    if (responseCurve.isEmpty())
        buildCache();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const bool showDisplay = !inactive && displaySources[0] != nullptr;
    const juce::PathStrokeType stroke { getLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    const auto white = juce::Colours::white.withAlpha(inactive ? static_cast<juce::uint8>(0x66) : static_cast<juce::uint8>(0xff));

    // Fills come before outlines and the response curve after the display curve, so the response
    // curve sits on top.
    if (showDisplay)
    {
        g.setColour(juce::Colour(static_cast<juce::uint8>(colour.getRed() / 2), static_cast<juce::uint8>(colour.getGreen() / 2),
                                 static_cast<juce::uint8>(colour.getBlue() / 2), static_cast<juce::uint8>(0x66)));
        g.fillPath(displayCurve);
    }
    const bool lit = !inactive && (on[0] || on[1]);
    const auto top = lit ? colour : colour.withAlpha(static_cast<juce::uint8>(0x66));
    const auto bottom = colour.withAlpha(lit ? static_cast<juce::uint8>(0x66) : static_cast<juce::uint8>(0x1a));
    // The gradient runs from the vertical middle (0 dB) to the bottom edge, dimmer when inactive
    // or both filters are off.
    g.setGradientFill(juce::ColourGradient(top, 0.0f, h * 0.5f, bottom, 0.0f, h, false));
    g.fillPath(responseCurve);
    if (showDisplay)
    {
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x80)));
        g.strokePath(displayCurve, stroke);
    }
    g.setColour(white);
    g.strokePath(responseCurve, stroke);
    g.setColour(lightShade);
    g.fillPath(handleShapes[0]);
    g.setColour(darkShade);
    g.fillPath(handleShapes[1]);
    g.setColour(white);
    for (const auto& shape : handleShapes)
        if (!shape.isEmpty())
            g.strokePath(shape, stroke);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), getHalfLineThickness());
}

void DoubleFilterView::resized()
{
    const ScopedEditorMetrics metrics { *this };
    // Curve and handle pixels depend on the size, so the cache is dropped and the handle centres
    // are recomputed below.
    responseCurve.clear();
    const float h = getCustomFont().getHeight();
    const float m = getThickLineThickness();
    const float w = static_cast<float>(getWidth());
    auto bounds = [](float x, float y, float width, float height) {
        return juce::Rectangle<int>(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
    };
    // With the second switch present, each switch takes one text row in its top corner, second
    // left and first right, with its read-out below. Otherwise the read-outs take the switch rows.
    if (onOffButtons[1] != nullptr)
    {
        onOffButtons[1]->setBounds(bounds(m, m, 2.5f * h, h));
        readouts[1]->setBounds(bounds(m, m + h, 5.0f * h, 2.0f * h));
        if (onOffButtons[0] != nullptr)
            onOffButtons[0]->setBounds(bounds(w - 2.5f * h - m, m, 2.5f * h, h));
        readouts[0]->setBounds(bounds(w - 5.0f * h - m, m + h, 5.0f * h, 2.0f * h));
    }
    else
    {
        readouts[1]->setBounds(bounds(m, m, 2.5f * h, h));
        readouts[0]->setBounds(bounds(w - 2.5f * h - m, m, 2.5f * h, h));
    }
    updateHandlePositions();
    auto font = getCustomFont();
    font.setHeight(0.8f * h);
    for (auto& readout : readouts)
        readout->setFont(font);
}

void DoubleFilterView::updateHandlePositions()
{
    for (int f = 0; f < 2; ++f)
    {
        const auto v = currentValues(f);
        handlePosition[static_cast<std::size_t>(f)] = { static_cast<int>(xForFrequency(v.frequency)),
                                                        static_cast<int>(yForLevel(v.resonance)) };
    }
}

void DoubleFilterView::mouseDown(const juce::MouseEvent& e)
{
    // Ignores presses on child components and presses the gesture does not begin.
    if (e.eventComponent != this || !gesture.begin(e))
        return;
    dragging = true;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    if (!on[0] && !on[1])
    {
        dragging = false;
        return;
    }
    // With one filter on, that one is dragged wherever the press lands. With both on, the nearer
    // handle wins, and a tie picks the second.
    if (on[0] != on[1])
    {
        draggingFirst = on[0];
    }
    else
    {
        const auto p = e.getPosition();
        draggingFirst = p.getDistanceSquaredFrom(handlePosition[0]) < p.getDistanceSquaredFrom(handlePosition[1]);
    }
    mouseDrag(e);
}

void DoubleFilterView::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesture.continues(e) || !dragging || getWidth() <= 0 || getHeight() <= 0)
        return;
    // The pointer is read on the axes the display draws with, then limited to each
    // parameter's range: the handle stays under the pointer wherever the parameters can
    // follow it, and stops at their limits beyond.
    const int filter = draggingFirst ? 0 : 1;
    const auto base = static_cast<std::size_t>(filter * 4);
    // Gain is never dragged. On an 1100 pixel view, x = 100 writes 12 * 2^(100 * 11 / 1100) = 24
    // Hz if the range allows it.
    writeLimited(hostParameters[base + 0], ranges[base + 0].get(), frequencyAt(e.position.x));
    writeLimited(hostParameters[base + 1], ranges[base + 1].get(), levelAt(e.position.y));
    // The handle follows the values read back, not the pointer, so it shows where the parameters
    // settled.
    const auto values = currentValues(filter);
    handlePosition[static_cast<std::size_t>(filter)] = { static_cast<int>(xForFrequency(values.frequency)),
                                                         static_cast<int>(yForLevel(values.resonance)) };
    repaint();
}

void DoubleFilterView::mouseUp(const juce::MouseEvent&)
{
    gesture.end();
    dragging = false;
}

void DoubleFilterView::mouseMove(const juce::MouseEvent& e)
{
    mousePosition = e.getPosition();
    // A tie counts as the second handle. Only a change of the nearest handle marks the view dirty,
    // so plain movement causes no rebuild.
    const bool first = mousePosition.getDistanceSquaredFrom(handlePosition[0]) < mousePosition.getDistanceSquaredFrom(handlePosition[1]);
    if (first != nearestIsFirst)
    {
        nearestIsFirst = first;
        dirty = true;
    }
}

void DoubleFilterView::mouseEnter(const juce::MouseEvent& e)
{
    mouseInside = true;
    mousePosition = e.getPosition();
    // Marking the view dirty makes the next refresh rebuild the handles with the hover
    // enlargement; leaving does the same without it.
    dirty = true;
}

void DoubleFilterView::mouseExit(const juce::MouseEvent&)
{
    mouseInside = false;
    dirty = true;
}

/*
 * Implements a two-thumb bar over two frequency parameters, with positions linear in pitch between
 * each parameter's range ends. A press picks the low thumb, the high thumb or both; dragTo writes
 * the parameters from the pointer and places the thumbs from the values read back. paint draws
 * three segments split at the thumb positions, and resized lays both labels over the bar.
 */
#include "ui/views/DoubleSliderView.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/ParameterCurves.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/lookandfeel/Metrics.h"

#include <algorithm>
#include <cmath>

DoubleSliderView::DoubleSliderView() : lowLabel(std::make_unique<juce::Label>()), highLabel(std::make_unique<juce::Label>())
{
    // The labels pass clicks through, so presses anywhere reach the bar's handlers.
    for (auto* label : { lowLabel.get(), highLabel.get() })
    {
        label->setInterceptsMouseClicks(false, false);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(*label);
    }
    lowLabel->setJustificationType(juce::Justification::left);
    highLabel->setJustificationType(juce::Justification::right);
}

DoubleSliderView::~DoubleSliderView() = default;

float DoubleSliderView::frequencyToPosition(float frequency, const ParameterRange& range) noexcept
{
    const float low = frequencyToPitch(range.minimum);
    const float span = frequencyToPitch(range.maximum) - low;
    // With equal pitch ends, every frequency sits at 0 instead of dividing by zero.
    if (span == 0.0f)
        return 0.0f;
    return (frequencyToPitch(frequency) - low) / span;
}

void DoubleSliderView::setParameterFromPosition(float x, juce::RangedAudioParameter* parameter, const ParameterRange* range)
{
    if (parameter == nullptr || range == nullptr)
        return;
    const float low = frequencyToPitch(range->minimum);
    // Inverse of frequencyToPosition: x = 0 writes the minimum and x = 1 the maximum; x itself is
    // not limited here.
    const float pitch = (frequencyToPitch(range->maximum) - low) * x + low;
    writePlainValue(*parameter, pitchToFrequency(pitch));
}

void DoubleSliderView::updateLabels()
{
    auto text = [](const juce::RangedAudioParameter* p) {
        // An absent parameter leaves its label empty; values are rounded to whole hertz, so 999.6
        // reads "1000 Hz".
        return p == nullptr ? juce::String() : juce::String(std::lround(plainValueOf(*p))) + " Hz";
    };
    lowLabel->setText(text(lowParameter), juce::dontSendNotification);
    highLabel->setText(text(highParameter), juce::dontSendNotification);
}

void DoubleSliderView::mouseDown(const juce::MouseEvent& e)
{
    if (!gesture.begin(e) || getWidth() <= 0)
        return;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    const float c = static_cast<float>(e.getPosition().x) / static_cast<float>(getWidth());
    clickPosition = c;
    const float dL = std::abs(c - lowPosition);
    const float dH = std::abs(c - highPosition);
    // Between the thumbs and more than 5% of the width from each, a press moves both. With thumbs
    // at 0.2 and 0.6, a press at 0.4 drags both, 0.62 the high one and 0.23 the low one. Equal
    // distances pick the high thumb.
    if (lowPosition < c && c < highPosition && dL > 0.05f && dH > 0.05f)
    {
        lowAtPress = lowPosition;
        highAtPress = highPosition;
        dragMode = dragBoth;
    }
    else
    {
        dragMode = dL < dH ? dragLow : dragHigh;
    }
    // Applying the press at once makes a click jump the chosen thumb.
    dragTo(e);
}

void DoubleSliderView::mouseDrag(const juce::MouseEvent& e)
{
    if (gesture.continues(e))
        dragTo(e);
}

void DoubleSliderView::mouseUp(const juce::MouseEvent& e)
{
    if (gesture.end() && dragMode != idle)
    {
        dragTo(e);
        // Released, each thumb sits where its parameter is: the processor may have moved
        // the other frequency to keep the crossovers in order.
        followParameters();
    }
    // Cleared even when the gesture did not end, so drags do nothing until the next press.
    dragMode = idle;
}

void DoubleSliderView::followParameters()
{
    if (lowParameter != nullptr && lowRange != nullptr)
        lowPosition = positionOnBar(plainValueOf(*lowParameter), *lowRange);
    if (highParameter != nullptr && highRange != nullptr)
        highPosition = positionOnBar(plainValueOf(*highParameter), *highRange);
    dirty = true;
}

float DoubleSliderView::positionOnBar(float frequency, const ParameterRange& range) noexcept
{
    return std::clamp(frequencyToPosition(frequency, range), 0.0f, 1.0f);
}

void DoubleSliderView::dragTo(const juce::MouseEvent& e)
{
    if (dragMode == idle || getWidth() <= 0)
        return;
    // b falls outside 0..1 when the pointer leaves the bar; each case limits it.
    const float b = static_cast<float>(e.getPosition().x) / static_cast<float>(getWidth());
    switch (dragMode)
    {
        // A single thumb follows its parameter's value, which stops at the range's ends;
        // the pointer may go on past them.
        case dragLow:
            lowPosition = std::clamp(b, 0.0f, 1.0f);
            setParameterFromPosition(lowPosition, lowParameter, lowRange.get());
            if (lowParameter != nullptr && lowRange != nullptr)
                lowPosition = positionOnBar(plainValueOf(*lowParameter), *lowRange);
            break;
        case dragHigh:
            highPosition = std::clamp(b, 0.0f, 1.0f);
            setParameterFromPosition(highPosition, highParameter, highRange.get());
            if (highParameter != nullptr && highRange != nullptr)
                highPosition = positionOnBar(plainValueOf(*highParameter), *highRange);
            break;
        default:
        {
            // Both thumbs keep their distance until one reaches an end; each then shows
            // where its parameter is, as a single thumb does.
            const float delta = clickPosition - b;
            // Positions come from those at press, not the last move, so dragging back after an end
            // restores the spacing. With 0.2 and 0.6 pressed at 0.4, a pointer at 0.9 gives 0.7
            // and 1.0, and at 0.5 gives 0.3 and 0.7.
            lowPosition = std::clamp(lowAtPress - delta, 0.0f, 1.0f);
            highPosition = std::clamp(highAtPress - delta, 0.0f, 1.0f);
            setParameterFromPosition(lowPosition, lowParameter, lowRange.get());
            setParameterFromPosition(highPosition, highParameter, highRange.get());
            followParameters();
            break;
        }
    }
    updateLabels();
    repaint();
}

void DoubleSliderView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float xL = W * lowPosition;
    const float xH = W * highPosition;
    auto segment = [&](std::size_t i, bool dim) {
        // A description with fewer colours draws the missing segments in the accent colour.
        auto c = i < segmentColours.size() ? segmentColours[i] : colour;
        return dim ? c.withAlpha(0.3f) : c;
    };
    auto dimmed = [&](std::size_t i) { return i < segmentDimmed.size() && segmentDimmed[i]; };
    g.setColour(segment(0, dimmed(0)));
    g.fillRect(0.0f, 0.0f, xL, H);
    g.setColour(segment(1, dimmed(1) || inactive));
    // Only the middle segment dims when inactive; its width is held at zero if the thumbs cross.
    g.fillRect(xL, 0.0f, std::max(xH - xL, 0.0f), H);
    g.setColour(segment(2, dimmed(2)));
    g.fillRect(xH, 0.0f, W - xH, H);

    g.setColour(juce::Colours::white);
    // A thumb at an end of the bar is drawn just inside it rather than half outside, where
    // the outline would hide it.
    const auto thumbLeft = [W](float x) { return std::clamp(x - 2.0f, 0.0f, std::max(W - 4.0f, 0.0f)); };
    // Thumbs are 4 pixels wide and centred on their position: on a 200 pixel bar, a thumb at 0
    // starts at 0 and one at 200 starts at 196.
    g.fillRoundedRectangle(thumbLeft(xL), 0.15f * H, 4.0f, 0.7f * H, 1.6f);
    g.fillRoundedRectangle(thumbLeft(xH), 0.15f * H, 4.0f, 0.7f * H, 1.6f);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, W, H), 0.5f * getLineThickness());
}

void DoubleSliderView::resized()
{
    const ScopedEditorMetrics metrics { *this };
    // The labels sit inside the bar with a small inset from its ends.
    const int inset = static_cast<int>(getLineThickness() * 4.0f);
    // Both labels share the inset area; opposite justification puts the low value at the left end
    // and the high value at the right.
    const auto area = getLocalBounds().reduced(inset, 0);
    for (auto* label : { lowLabel.get(), highLabel.get() })
    {
        label->setBounds(area);
        label->setFont(getCustomFont());
        label->setBorderSize({});
    }
}

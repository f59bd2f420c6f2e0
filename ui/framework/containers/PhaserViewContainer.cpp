/*
 * Draws a log-frequency grid and optional notch bars inside a bowed frame, and turns a horizontal
 * drag into changes of a frequency parameter. attach looks the frequency parameter up in the state
 * by name, and without it mouseDown never starts a drag. paint builds the frame path lazily, and
 * resized clears it so the next paint rebuilds it for the new size. paint clips all drawing to the
 * frame and strokes the frame last. The notch pointers are set by the owner and each must point at
 * two readable values whenever both are non-null at paint.
 */
#include "ui/framework/containers/PhaserViewContainer.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/Parameter.h"
#include "engine/parameters/ParameterCurves.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/LeftButtonGesture.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

PhaserViewContainer::PhaserViewContainer(Parameter* p, Parameter* frequency, std::string label)
    : UIContainer(p, std::move(label)), frequencyParameter(frequency)
{
}

void PhaserViewContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    valueTreeState = &state;
    // This stays null when there is no frequency parameter or the state does not know its name.
    frequencyStateParameter = frequencyParameter == nullptr ? nullptr : state.getParameter(juce::String(frequencyParameter->name));
}

void PhaserViewContainer::resized()
{
    UIContainer::resized();
    framePath.clear();
}

float PhaserViewContainer::frequencyFraction(float frequency) const noexcept
{
    // Converts to a MIDI-style pitch with 440 Hz at 69. For example, 1000 Hz gives about 83.21,
    // and (83.21 - 13) / 125 gives a fraction of about 0.56.
    const float pitch = 12.0f * std::log2(frequency / 440.0f) + 69.0f;
    const float span = static_cast<float>(highestPitch - lowestPitch);
    // Frequencies outside pitch 13 .. 138 are pinned to the edges.
    return juce::jlimit(0.0f, 1.0f, (pitch - static_cast<float>(lowestPitch)) / span);
}

juce::Path PhaserViewContainer::buildFrame(int w, int h)
{
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    juce::Path frame;
    // The side edges are straight. The lower edge bows up through a control point at 2h/3, and the
    // upper edge bows down through one at h/3; both use integer division.
    frame.startNewSubPath(1.0f, 1.0f);
    frame.lineTo(1.0f, H - 1.0f);
    frame.quadraticTo(static_cast<float>(w / 2), static_cast<float>(2 * h / 3), W - 1.0f, H - 1.0f);
    frame.lineTo(W - 1.0f, 1.0f);
    frame.quadraticTo(static_cast<float>(w / 2), static_cast<float>(h / 3), 1.0f, 1.0f);
    return frame;
}

juce::Path PhaserViewContainer::buildNotches(int w, int h) const
{
    juce::Path notches;
    if (notchPitches == nullptr || notchGains == nullptr || notchCount <= 0)
        return notches;
    const float W = static_cast<float>(w);
    const float half = static_cast<float>(h / 2);
    const float span = static_cast<float>(highestPitch - lowestPitch);
    // j is 0 for the upper half and 1 for the lower half, and each draws in a band of height half
    // starting at j * half.
    for (int j = 0; j < 2; ++j)
    {
        // A gain of 24 dB gives a spread of 1, and 49 dB gives 10^(25 * 0.04) = 10, which pulls
        // the notches ten times closer together.
        const float spread = std::pow(10.0f, (notchGains[j] - 24.0f) * 0.05f * 0.8f);
        for (int k = 0; k < notchCount; ++k)
        {
            // u places the notches symmetrically inside (-1, 1). With four notches it is -0.75,
            // -0.25, 0.25 and 0.75, and with one it is 0. Since |u| stays below 1, atanh stays
            // finite.
            const float u = (static_cast<float>(k) - static_cast<float>(notchCount - 1) * 0.5f) * 2.0f / static_cast<float>(notchCount);
            // Each notch sits atanh(u) * 1.3 / spread semitones below the given pitch, then
            // becomes a share of the pitch span.
            const float c = (-std::atanh(u) * 1.3f / spread + notchPitches[j] - static_cast<float>(lowestPitch)) / span;
            // The negated test also drops a NaN position.
            if (!(c >= 0.0f && c <= 1.0f))
                continue;
            const float x = c * W;
            // A notchWidth of 4 gives 4 * 0.5 * 0.0022 = 0.0044 of the width on each side of the
            // centre.
            const float halfWidth = notchWidth * 0.5f * W * 0.0022f;
            const float top = static_cast<float>(j) * half;
            notches.startNewSubPath(x - halfWidth, top);
            notches.lineTo(x - halfWidth, top + half);
            notches.lineTo(x + halfWidth, top + half);
            notches.lineTo(x + halfWidth, top);
            notches.closeSubPath();
        }
    }
    return notches;
}

void PhaserViewContainer::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    // The drawing takes the whole container; the title label lies on top of it.
    const int w = getWidth(), h = getHeight();
    if (h <= 0 || w <= 0)
        return;
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float line = getLineThickness();
    if (framePath.isEmpty())
        framePath = buildFrame(w, h);
    const juce::Graphics::ScopedSaveState saved { g };
    // The clip lasts until saved restores it at the end of paint. This includes the final frame
    // stroke, so only its inner part shows.
    g.reduceClipRegion(framePath);

    // Minor lines are drawn first and major lines after them, so the major ones lie on top.
    for (const auto* list : { &minorFrequencies, &majorFrequencies })
    {
        juce::Path grid;
        for (const int f : *list)
        {
            const float x = W * frequencyFraction(static_cast<float>(f));
            grid.startNewSubPath(x, 0.0f);
            grid.lineTo(x, H);
        }
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(list == &minorFrequencies ? 0x1a : 0x66)));
        g.strokePath(grid, juce::PathStrokeType(line, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    juce::Path centreLine;
    // The centre line uses the same integer half as the notch bands, so it separates them exactly.
    centreLine.startNewSubPath(0.0f, static_cast<float>(h / 2));
    centreLine.lineTo(W, static_cast<float>(h / 2));
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x1a)));
    g.strokePath(centreLine, juce::PathStrokeType(line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto notches = buildNotches(w, h);
    if (!notches.isEmpty())
    {
        // Opacity is clamped to 0 .. 255, so for example 0.5 gives lround(127.5) = 128.
        const auto alpha = static_cast<juce::uint8>(notchOpacity <= 0.0f ? 0 : notchOpacity >= 1.0f ? 255 : std::lround(notchOpacity * 255.0f));
        auto tint = [alpha](std::uint32_t argb) { return juce::Colour(argb).withAlpha(alpha); };
        // The gradient runs across the width, so a notch's colour depends only on its horizontal
        // position.
        juce::ColourGradient gradient { tint(Palette::purple), 0.0f, 0.0f, tint(Palette::red), W, 0.0f, false };
        gradient.addColour(0.2, tint(Palette::accent));
        gradient.addColour(0.4, tint(Palette::green));
        gradient.addColour(0.6, tint(Palette::yellow));
        gradient.addColour(0.8, tint(Palette::orange));
        g.setGradientFill(gradient);
        g.fillPath(notches);
    }

    g.setColour(juce::Colours::white);
    g.strokePath(framePath, juce::PathStrokeType(3.0f * line, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void PhaserViewContainer::mouseDown(const juce::MouseEvent& e)
{
    // Only the left button drags (a right press is the control editor's); without the
    // parameter in the state there is nothing to drag.
    dragging = LeftButtonGesture::isLeftButtonPress(e) && frequencyStateParameter != nullptr;
    if (!dragging)
        return;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    dragStartPosition = e.getEventRelativeTo(this).getPosition();
    // The drag is relative: it starts from the parameter's current pitch, not from where the press
    // landed.
    dragStartPitch = frequencyToPitch(plainValueOf(*frequencyStateParameter));
}

void PhaserViewContainer::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging || frequencyStateParameter == nullptr || getWidth() <= 0)
        return;
    const auto position = e.getEventRelativeTo(this).getPosition();
    // The full width spans 127 semitones, so a drag across half the width moves the pitch by 63.5
    // semitones.
    const float pitch = static_cast<float>(position.x - dragStartPosition.x) / static_cast<float>(getWidth()) * 127.0f + dragStartPitch;
    writePlainValue(*frequencyStateParameter, pitchToFrequency(pitch));
}

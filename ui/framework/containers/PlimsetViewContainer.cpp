/*
 * Shows two published positions as four wings and two published frequencies as note text, reading
 * the values its slot publishes and writing no parameter. attach takes the slot's display values
 * only when there are at least four: the first two are positions and the next two are frequencies.
 * refresh, on the editor's tick, compares each value with its last copy. It rewrites a label only
 * when a frequency changed, and lays the wings out again only when a position or alternateColour
 * changed. resized sizes the labels from the parent's height and then places the wings.
 */
#include "ui/framework/containers/PlimsetViewContainer.h"

#include "engine/parameters/Parameter.h"
#include "engine/parameters/ParameterCurves.h"
#include "ui/framework/ParameterRange.h"
#include "ui/framework/containers/CompressorContainers.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

PlimsetViewContainer::PlimsetViewContainer(ParameterUI* p, std::string label)
    : UIContainer(p, std::move(label)), leftLabel(std::make_unique<juce::Label>()), rightLabel(std::make_unique<juce::Label>()),
      labelFont(getCustomFont())
{
    addAndMakeVisible(*leftLabel);
    addAndMakeVisible(*rightLabel);
    // Index 0 is the left label and 1 the right, matching the two frequency values and their
    // snapshots.
    labels = { leftLabel.get(), rightLabel.get() };
    hasDisplayValue = true;
    leftLabel->setColour(juce::Label::textColourId, juce::Colour(Palette::green));
    rightLabel->setColour(juce::Label::textColourId, juce::Colour(Palette::accent));
    leftLabel->setJustificationType(juce::Justification::centredLeft);
    rightLabel->setJustificationType(juce::Justification::centredRight);
    // The kinds 0 .. 3 follow the order of the spans in layoutWings.
    for (int kind = 0; kind < 4; ++kind)
    {
        auto wing = std::make_unique<PlimsetWing>();
        wing->kind = kind;
        addAndMakeVisible(*wing);
        wings.push_back(std::move(wing));
    }
}

PlimsetViewContainer::~PlimsetViewContainer()
{
    wings.clear();
    rightLabel.reset();
    leftLabel.reset();
}

void PlimsetViewContainer::attach(juce::AudioProcessorValueTreeState& state)
{
    // A slot that publishes fewer than four values shows nothing.
    float* values = displayValuesFor(state, parameter);
    // parameter is dereferenced only once values is non-null, so a null slot never reaches it.
    const bool covered = values != nullptr && parameter->uiValueCount >= 4;
    positionSource = covered ? values : nullptr;
    frequencySource = covered ? values + 2 : nullptr;
}

juce::String PlimsetViewContainer::frequencyText(float f)
{
    if (!std::isfinite(f))
        return {};
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const float pitch = frequencyToPitch(f);
    // Traced with the header's example, a pitch of 83.21 gives note 83, deviation +0.21, name
    // index 11 (B) and octave 83 / 12 - 1 = 5.
    const long note = std::lround(pitch);
    const float deviation = pitch - static_cast<float>(note);
    // A deviation that rounds to zero shows no sign.
    const bool showsZero = std::abs(deviation) < 0.005f;
    const juce::String deviationText = showsZero       ? juce::String("0.00")
                                     : deviation > 0.0f ? "+" + juce::String(deviation, 2)
                                                        : juce::String(deviation, 2);
    // The double modulo keeps the index in 0 .. 11 for negative notes; for example, note -1 gives
    // (239 % 12 + 12) % 12 = 11.
    const auto name = names[((note + 240) % 12 + 12) % 12];
    const long octave = note / 12 - 1;
    return juce::String(name) + juce::String(octave) + "\n" + deviationText + "\n" + juce::String(f, 1) + "Hz";
}

void PlimsetViewContainer::resized()
{
    UIContainer::resized();
    const int W = getWidth(), H = getHeight();
    // The container's own height is the fallback when there is no parent and no primary display.
    float parentHeight = static_cast<float>(H);
    if (auto* parent = getParentComponent())
        parentHeight = static_cast<float>(parent->getHeight());
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        parentHeight = static_cast<float>(display->userArea.getHeight());
    // Labels are 18% of the parent's height tall, sit at the bottom and take the outer quarters of
    // the width.
    const float h = 0.18f * parentHeight;
    leftLabel->setBounds(0, static_cast<int>(static_cast<float>(H) - h), W / 4, static_cast<int>(h));
    rightLabel->setBounds(3 * W / 4, static_cast<int>(static_cast<float>(H) - h), W / 4, static_cast<int>(h));
    // The font is 30% of the label height, but never below 0.1.
    labelFont.setHeight(juce::jmax(0.1f, 0.3f * h));
    for (auto* l : labels)
        l->setFont(labelFont);
    layoutWings();
}

void PlimsetViewContainer::layoutWings()
{
    // Q is a quarter of the width, using integer division.
    const float Q = static_cast<float>(getWidth() / 4);
    const int H = getHeight();
    // Positions are clamped only for layout; the stored values stay as read.
    const float p0 = juce::jlimit(0.0f, 1.0f, positions[0]), p1 = juce::jlimit(0.0f, 1.0f, positions[1]);
    // Wings 0 and 1 follow p0 and wings 2 and 3 follow p1, meeting at the centre 2Q. With W = 400
    // and p0 = 0, wing 0 spans 100 .. 199 and wing 1 spans 200 .. 300. As the position nears 1,
    // both shrink towards the centre.
    const std::array<std::pair<float, float>, 4> spans { { { Q * (1.0f + p0), 2.0f * Q - 1.0f },
                                                           { 2.0f * Q, 2.0f * Q + Q * (1.0f - p0) },
                                                           { Q * (1.0f + p1), 2.0f * Q - 1.0f },
                                                           { 2.0f * Q, 2.0f * Q + Q * (1.0f - p1) } } };
    for (std::size_t i = 0; i < wings.size(); ++i)
    {
        auto& wing = *wings[i];
        wing.phase = i < 2 ? p0 : p1;
        wing.highlighted = alternateColour;
        const int a = static_cast<int>(spans[i].first), b = static_cast<int>(spans[i].second);
        wing.setBounds(juce::Rectangle<int>(juce::Point<int>(a, 0), juce::Point<int>(b, H)));
    }
}

void PlimsetViewContainer::refresh()
{
    if (frequencySource != nullptr)
        for (std::size_t i = 0; i < 2; ++i)
        {
            const float f = loadShared(frequencySource + i);
            // The comparison is exact, so a NaN frequency never matches its copy, and its empty
            // text is set again on every tick.
            if (f == frequencySnapshot[i])
                continue;
            frequencySnapshot[i] = f;
            labels[i]->setText(frequencyText(f), juce::dontSendNotification);
        }
    bool moved = false;
    if (positionSource != nullptr)
        for (std::size_t i = 0; i < 2; ++i)
        {
            const float p = loadShared(positionSource + i);
            if (p == positions[i])
                continue;
            // A position that is not a number keeps the wings where they are.
            if (!std::isfinite(p))
                continue;
            positions[i] = p;
            moved = true;
        }
    // A colour change forces a new layout even when nothing moved, because layoutWings copies
    // alternateColour into each wing.
    if (alternateColour != lastAlternateColour)
        lastAlternateColour = alternateColour;
    else if (!moved)
        return;
    layoutWings();
    repaint();
}

/*
 * Holds four views that share a 0 .. 1 horizontal coordinate. The waveform turns sample data into
 * an envelope path, and the read-heads view draws lines and dots an owner lists. Each cursor turns
 * drags into a position and reports it to the control view. The control view forwards the move by
 * index to its own delegate, re-places its cursors and repaints the shaded region. A cursor never
 * moves its own bounds: only the control view's resized does.
 */
#include "ui/views/SampleDisplayViews.h"

#include "engine/dsp/blocks/TableLookup.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

SampleWaveform::SampleWaveform() : positions(pointCount, 0.0f), upper(pointCount, 0.0f), lower(pointCount, 0.0f)
{
    setInterceptsMouseClicks(false, false);
}

void SampleWaveform::recompute()
{
    // The size check keeps the loops below inside the vectors, which the constructor sized to the
    // initial point count.
    if (samples == nullptr || sampleCount == 0 || pointCount == 0 || positions.size() < pointCount)
        return;
    const float start = std::isfinite(viewStart) ? std::clamp(viewStart, 0.0f, 1.0f) : 0.0f;
    const float end = std::isfinite(viewEnd) ? std::clamp(viewEnd, 0.0f, 1.0f) : 1.0f;
    const double count = static_cast<double>(sampleCount);
    // Samples per point: 48000 samples over the full view at 800 points give 60.
    const double step = static_cast<double>(end - start) * count / static_cast<double>(pointCount);
    // Reversed mode counts back from the end: the full view starts at 48000, then 47940, and so
    // on.
    const double first = reversed ? count * (1.0 - static_cast<double>(start)) : count * static_cast<double>(start);
    const double s = reversed ? -step : step;
    for (std::size_t i = 0; i < pointCount; ++i)
        positions[i] = static_cast<float>(first + static_cast<double>(i) * s);

    // Below two samples a point, the min/max band would be meaningless. For example, a 0.02 view
    // of 48000 samples gives 1.2 per point.
    interpolated = step < 2.0;
    if (interpolated)
    {
        // Only upper is filled here; lower keeps its old values and is not drawn in this mode.
        interpolateTable(positions.data(), samples, sampleCount, upper.data(), pointCount);
        return;
    }
    // Each point takes n samples: those that start at its position, or in reversed mode those
    // that end there; every window stays inside the sample.
    const auto n = static_cast<std::size_t>(step);
    // n never exceeds sampleCount, because the step is at most sampleCount / pointCount. The
    // subtraction therefore cannot wrap.
    const double lastStart = static_cast<double>(sampleCount - n);
    for (std::size_t i = 0; i < pointCount; ++i)
    {
        const double k = std::floor(static_cast<double>(positions[i]));
        // Example: step 60 forward at position 120 takes samples 120 .. 179. Reversed at 48000, it
        // takes 47940 .. 47999.
        const double from = std::clamp(reversed ? k - static_cast<double>(n) : k, 0.0, lastStart);
        const float* window = samples + static_cast<std::size_t>(from);
        const auto [lo, hi] = std::minmax_element(window, window + n);
        upper[i] = *hi;
        lower[i] = *lo;
    }
}

void SampleWaveform::resized()
{
    // paint rebuilds the path lazily on the next frame.
    pathDirty = true;
    repaint();
}

juce::Path SampleWaveform::buildPath(float w, float h) const
{
    juce::Path envelope;
    if (pointCount == 0 || upper.size() < pointCount)
        return envelope;
    const float c = h * 0.5f;
    const float a = c * (std::isfinite(gain) ? gain : 1.0f);
    // The points span only the visible range's share of the width, starting at viewStart * w.
    const float dx = (viewEnd - viewStart) * w / static_cast<float>(pointCount);
    const float x0 = w * viewStart;
    // Far-off values (a large gain) are held a little outside the view.
    auto y = [&](float v) { return std::isfinite(v) ? std::clamp(c - a * v, -h, 2.0f * h) : c; };
    envelope.startNewSubPath(x0, y(upper[0]));
    for (std::size_t i = 1; i < pointCount; ++i)
        envelope.lineTo(static_cast<float>(i) * dx + x0, y(upper[i]));
    if (!interpolated)
    {
        // Walks back over the lower values so the band closes into one outline.
        for (std::size_t i = pointCount; i-- > 0;)
            envelope.lineTo(static_cast<float>(i) * dx + x0, y(lower[i]));
        envelope.closeSubPath();
    }
    return envelope;
}

void SampleWaveform::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float line = getLineThickness();
    if (pathDirty)
    {
        pathDirty = false;
        path = buildPath(w, h);
    }
    g.setColour(juce::Colour(0xff555555));
    // Only the band is filled; an interpolated line is an open path and is only stroked.
    if (!interpolated)
        g.fillPath(path);
    g.strokePath(path, juce::PathStrokeType(line));

    // The second pass redraws the same path inside the selection. A selection whose end lies
    // before its start clips to nothing.
    g.reduceClipRegion(static_cast<int>(w * selectionStart), 0, static_cast<int>(w * std::max(selectionEnd - selectionStart, 0.0f)),
                       getHeight());
    const float c = h * 0.5f;
    // Accent at 0.2 h above and below the centre, blending into the light colour at the centre
    // line.
    juce::ColourGradient gradient { juce::Colour(Palette::accent), 0.0f, c - 0.2f * h, juce::Colour(Palette::accent), 0.0f,
                                    c + 0.2f * h, false };
    gradient.addColour(0.5, juce::Colour(Palette::light));
    g.setGradientFill(gradient);
    if (!interpolated)
        g.fillPath(path);
    g.strokePath(path, juce::PathStrokeType(line));
}

namespace
{
using Palette::alphaByte;
} // namespace

void SampleReadHeadsView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float line = getLineThickness();
    for (const auto& l : lines)
    {
        g.setColour(juce::Colours::white.withAlpha(alphaByte(l.alpha)));
        g.drawLine(w * l.position, 0.0f, w * l.position, h, 1.5f * line);
    }
    // At least one row, so a channel count of 0 still divides safely.
    const float row = h / static_cast<float>(std::max<std::size_t>(channelCount, 1));
    const float diameter = 10.0f * line;
    for (const auto& d : dots)
    {
        const float x = w * d.position;
        // Each dot sits at its row's centre and moves by up to 0.4 of a row; positive values move
        // down. With h = 200 and two channels, channel 1 at 0.5 lands at 170.
        const float y = (static_cast<float>(d.channel) + 0.5f) * row + d.value * row * 0.4f;
        g.setColour(juce::Colours::white.withAlpha(alphaByte(d.alpha)));
        g.fillEllipse(x - 0.5f * diameter, y - 0.5f * diameter, diameter, diameter);
    }
}

SampleCursor::SampleCursor(int i, int k, juce::Colour c, SampleCursorDelegate* d) : kind(k), index(i), delegate(d)
{
    colour = c;
}

void SampleCursor::mouseDown(const juce::MouseEvent& e)
{
    // Other buttons neither press nor release the cursor.
    if (!e.mods.isLeftButtonDown())
        return;
    pressed = true;
    repaint();
}

void SampleCursor::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    pressed = false;
    repaint();
}

void SampleCursor::mouseDrag(const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    if (!e.mods.isLeftButtonDown() || parent == nullptr || parent->getWidth() <= 0)
        return;
    const float x = e.getEventRelativeTo(parent).position.x;
    // Example: parent width 400 and x = 100 give 0.25. The delegate then re-places this cursor.
    position = std::clamp(x / static_cast<float>(parent->getWidth()), 0.0f, 1.0f);
    if (delegate != nullptr)
        delegate->cursorMoved(index, position);
}

void SampleCursor::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Colour k = pressed ? juce::Colour(Palette::light) : colour;
    // The opaque end of the gradient lies on the side that carries the bracket's vertical stroke.
    const float bracketSide = kind == 0 ? 0.0f : w;
    g.setGradientFill(juce::ColourGradient(k, bracketSide, 0.0f, k.withAlpha(static_cast<juce::uint8>(0)), w - bracketSide, 0.0f,
                                           false));
    g.fillRect(getLocalBounds());
    juce::Path bracket;
    if (kind == 0)
    {
        bracket.startNewSubPath(w, 0.0f);
        bracket.lineTo(0.0f, 0.0f);
        bracket.lineTo(0.0f, h);
        bracket.lineTo(w, h);
    }
    else
    {
        bracket.startNewSubPath(0.0f, 0.0f);
        bracket.lineTo(w, 0.0f);
        bracket.lineTo(w, h);
        bracket.lineTo(0.0f, h);
    }
    g.setColour(k);
    g.strokePath(bracket, juce::PathStrokeType(2.0f * getLineThickness()));
}

SampleControlView::SampleControlView(SampleControlViewDelegate* d) : delegate(d)
{
    // Presses between the cursors pass through this layer, while the cursors still receive their
    // own.
    setInterceptsMouseClicks(false, true);
    cursors.push_back(std::make_unique<SampleCursor>(0, 0, juce::Colour(Palette::red), this));
    cursors.push_back(std::make_unique<SampleCursor>(1, 1, juce::Colour(Palette::yellow), this));
    cursors.push_back(std::make_unique<SampleCursor>(2, 0, juce::Colour(Palette::orange), this));
    // Index 0 starts the selection at 0, index 1 ends it at 1, and index 2 starts at 0. Kinds 0, 1
    // and 0 place them right, left and right of their positions.
    cursors[1]->position = 1.0f;
    // The first cursor lies on top.
    for (auto c = cursors.rbegin(); c != cursors.rend(); ++c)
        addAndMakeVisible(**c);
}

SampleControlView::~SampleControlView()
{
    cursors.clear();
}

void SampleControlView::cursorMoved(int index, float position)
{
    if (delegate != nullptr)
    {
        // Indices other than 0, 1 and 2 reach no delegate call but still re-lay out the cursors.
        if (index == 0)
            delegate->startCursorMoved(position);
        else if (index == 1)
            delegate->endCursorMoved(position);
        else if (index == 2)
            delegate->thirdCursorMoved(position);
    }
    // Moves the cursors to their new positions, since a cursor does not move itself.
    resized();
    repaint();
}

void SampleControlView::resized()
{
    const ScopedEditorMetrics metrics { *this };
    // Example: with line thickness 1, width 500 and the end cursor at 1, the cursor is 7 wide at x
    // = 493.
    const float w = getLineThickness() * cursorWidthFactor;
    const float width = static_cast<float>(getWidth());
    for (auto& c : cursors)
    {
        if (c->kind == 0)
            c->setBounds(static_cast<int>(width * c->position), 0, static_cast<int>(w), getHeight());
        else if (c->kind == 1)
            c->setBounds(static_cast<int>(width * c->position - w), 0, static_cast<int>(w), getHeight());
    }
}

juce::Path SampleControlView::regionShape(float w, float h) const
{
    juce::Path region;
    if (!showRegion || cursors.size() < 3)
        return region;
    // From the third cursor to the end cursor.
    const float p2 = cursors[2]->position, p1 = cursors[1]->position;
    // A taper of 0 gives a rectangle and 1 a triangle. For example, w = 400 with cursors at 0.25
    // and 0.75 and taper 0.5 gives a bottom edge of 100 .. 300 and a top edge of 150 .. 250.
    const float f = (p1 - p2) * w * 0.5f * regionTaper;
    region.startNewSubPath(w * p2, h);
    region.lineTo(w * p1, h);
    region.lineTo(w * p1 - f, 0.0f);
    region.lineTo(w * p2 + f, 0.0f);
    region.closeSubPath();
    return region;
}

void SampleControlView::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    if (showRegion)
    {
        // 51 of 255 alpha over the waveform.
        g.setColour(juce::Colour(Palette::accent).withAlpha(static_cast<juce::uint8>(51)));
        g.fillPath(regionShape(w, h));
    }
    if (showZoomAnchor)
    {
        g.setColour(juce::Colour(Palette::orange));
        g.drawLine(w * zoomAnchor, 0.0f, w * zoomAnchor, h, getLineThickness());
    }
}

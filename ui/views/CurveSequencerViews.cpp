/*
 * Holds three views of a curve sequencer. The footer draws a glyph for a step's shape. The step
 * draws its segment, value dot, highlight wash and playhead from atomically stored value and
 * shape. The grid is a layer that takes left-button input over all steps. Parameter listeners on
 * any thread and the grid's drags both store into a step's atomics and set dirty, and the grid
 * also writes the host parameter. A step's drawing needs nextValue, which only its container sets.
 * The grid's split between value drags and footer clicks matches the steps' layout only while both
 * curveFraction fields agree; each defaults to 0.88.
 */
#include "ui/views/CurveSequencerViews.h"
#include "engine/processor/UndoSteps.h"

#include "engine/parameters/Parameter.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Each of red, green and blue becomes 255 - (255 - c) x 0.7692308, truncated; alpha kept.
juce::Colour lightened(juce::Colour c) noexcept
{
    const auto up = [](juce::uint8 v) { return static_cast<juce::uint8>(255.0f - (255.0f - static_cast<float>(v)) * 0.7692308f); };
    return juce::Colour(up(c.getRed()), up(c.getGreen()), up(c.getBlue()), c.getAlpha());
}

// A half cosine from 0 to 1 over i = 0 .. n.
float sCurve(int i, int n) noexcept
{
    // Example: i = 5 of 10 gives sin(0) x 0.5 + 0.5 = 0.5. n must not be zero; the callers here
    // pass 10 and 20.
    return std::sin(pi * static_cast<float>(i) / static_cast<float>(n) - 0.5f * pi) * 0.5f + 0.5f;
}
} // namespace

CurveSequencerStepFooter::CurveSequencerStepFooter() { setInterceptsMouseClicks(false, false); }

void CurveSequencerStepFooter::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    // An inactive footer keeps its colour at alpha 0x33 instead of opaque.
    g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(0x33)) : colour);
    g.fillAll();

    const float b = 0.25f * H, e = 0.75f * H, c = 0.5f * H;
    // The glyph is centred horizontally and is min(0.75 H, 0.5 W) wide. b, e and c are the
    // quarter, three-quarter and half heights, and q, a fifth of the glyph, is the radius of the
    // end arcs.
    const float glyph = std::min(0.75f * H, 0.5f * W);
    const float l = (W - glyph) * 0.5f, r = l + glyph, q = glyph / 5.0f;
    juce::Path path;
    switch (shape)
    {
        // Shape 0 (flat) is an open box drawn up the left side, across the top and down the right
        // side.
        case 0:
            path.startNewSubPath(l, e);
            path.lineTo(l, b);
            path.lineTo(r, b);
            path.lineTo(r, e);
            break;
        // Shape 1 draws half-circle arcs of radius q around both end points, each as its own
        // sub-path, then a straight line between them at mid height.
        case 1:
            path.addCentredArc(l, c, q, q, 0.0f, 0.0f, -pi, true);
            path.addCentredArc(r, c, q, q, 0.0f, pi, 0.0f, true);
            path.startNewSubPath(r, c);
            path.lineTo(l, c);
            break;
        // Shape 2 rises from the lower left to the upper right; shape 3 below is its mirror.
        case 2:
            path.startNewSubPath(l, e);
            path.lineTo(r, b);
            break;
        case 3:
            path.startNewSubPath(l, b);
            path.lineTo(r, e);
            break;
        // Shape 4 puts arcs at the lower-left and upper-right ends, then 11 points along the
        // half-cosine from height e to height b.
        case 4:
            path.addCentredArc(l, e, q, q, 0.0f, 0.0f, -pi, true);
            path.addCentredArc(r, b, q, q, 0.0f, pi, 0.0f, true);
            path.startNewSubPath(l, e);
            for (int i = 0; i <= 10; ++i)
                path.lineTo(l + (r - l) * static_cast<float>(i) / 10.0f, e + (b - e) * sCurve(i, 10));
            path.lineTo(r, b);
            break;
        // Any other shape value leaves the path empty, so only the background is painted.
        default:
            break;
    }
    // The glyph is white, at alpha 0x66 while inactive.
    g.setColour(juce::Colours::white.withAlpha(inactive ? static_cast<juce::uint8>(0x66) : static_cast<juce::uint8>(0xff)));
    g.strokePath(path, juce::PathStrokeType(getLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
CurveSequencerStep::CurveSequencerStep(int index, Parameter* valueParameterRecord, Parameter* shapeParameterRecord)
    : stepIndex(index), valueRecord(valueParameterRecord), shapeRecord(shapeParameterRecord),
      valueRange(ParameterRange::from(valueParameterRecord)), shapeRange(ParameterRange::from(shapeParameterRecord)),
      footer(std::make_unique<CurveSequencerStepFooter>())
{
    // An id is set only when its range exists. An empty id is skipped by both parameterChanged and
    // the destructor.
    if (valueRange != nullptr)
        valueId = juce::String(valueRange->parameterId);
    if (shapeRange != nullptr)
        shapeId = juce::String(shapeRange->parameterId);
    // The step and its footer ignore clicks, so the grid layered above them receives all mouse
    // input.
    setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*footer);
}

CurveSequencerStep::~CurveSequencerStep()
{
    // Listeners are removed only through valueTreeState, so nothing is removed if that pointer was
    // never set.
    if (valueTreeState == nullptr)
        return;
    if (valueId.isNotEmpty())
        valueTreeState->removeParameterListener(valueId, this);
    if (shapeId.isNotEmpty())
        valueTreeState->removeParameterListener(shapeId, this);
}

void CurveSequencerStep::parameterChanged(const juce::String& parameterId, float newValue)
{
    // A NaN value is stored as 0 and any other value is clamped to 0..1. A shape is rounded to the
    // nearest integer; values outside 0..4 draw flat in segmentEnds and as no glyph in the footer.
    // Any other id returns without marking dirty.
    if (valueId.isNotEmpty() && parameterId == valueId)
        value.store(std::isnan(newValue) ? 0.0f : std::clamp(newValue, 0.0f, 1.0f), std::memory_order_relaxed);
    else if (shapeId.isNotEmpty() && parameterId == shapeId)
        shape.store(static_cast<int>(std::lround(newValue)), std::memory_order_relaxed);
    else
        return;
    // Release ordering lets a reader that loads dirty with acquire also see the value or shape
    // stored just before.
    dirty.store(true, std::memory_order_release);
}

std::pair<float, float> CurveSequencerStep::segmentEnds(float v, float n, int s) noexcept
{
    // Example with value 0.3 and next 0.8: shapes 1 and 4 give (0.3, 0.8), shape 2 gives (0.3, 1),
    // shape 3 gives (1, 0.3), and anything else gives (0.3, 0.3).
    switch (s)
    {
        case 1:
        case 4: return { v, n };
        case 2: return { v, 1.0f };
        case 3: return { 1.0f, v };
        default: return { v, v };
    }
}

void CurveSequencerStep::resized()
{
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    // The curve area is the top curveFraction of the height, and the footer takes the rest in
    // truncated integers. Example: H = 100 gives a curve area 88 high with the footer starting at
    // y 88.
    curveArea = { 0.0f, 0.0f, W, curveFraction * H };
    footer->setBounds(0, static_cast<int>(curveFraction * H), static_cast<int>(W), static_cast<int>((1.0f - curveFraction) * H));
}

void CurveSequencerStep::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    // Heights come from curveArea, so the segment stays above the footer. A value y maps to (1 -
    // y) x h, so 1 is the top edge.
    const float w = curveArea.getWidth(), h = curveArea.getHeight();
    const float t = getLineThickness();
    const float v = value.load(std::memory_order_relaxed);
    const int s = shape.load(std::memory_order_relaxed);
    const auto [a, b] = segmentEnds(v, nextValue, s);

    juce::Path segment;
    segment.startNewSubPath(0.0f, (1.0f - a) * h);
    // Shape 4 samples 21 points, blending from a to b by the half-cosine. Every other shape is a
    // straight line from a to b.
    if (s == 4)
        for (int i = 0; i <= 20; ++i)
        {
            const float k = sCurve(i, 20);
            segment.lineTo(w * static_cast<float>(i) / 20.0f, ((1.0f - k) * (1.0f - a) + k * (1.0f - b)) * h);
        }
    segment.lineTo(w, (1.0f - b) * h);
    g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(0x33)) : colour);
    g.strokePath(segment, juce::PathStrokeType(1.5f * t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The stroked line is extended down to the bottom and closed, then filled with a vertical
    // gradient running from half height to the bottom.
    segment.lineTo(w, h);
    segment.lineTo(0.0f, h);
    segment.closeSubPath();
    const auto top = colour.withAlpha(inactive ? static_cast<juce::uint8>(0x33) : static_cast<juce::uint8>(0x80));
    const auto bottom = colour.withAlpha(inactive ? static_cast<juce::uint8>(0x0d) : static_cast<juce::uint8>(0x33));
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 0.5f * h, bottom, 0.0f, h, false));
    g.fillPath(segment);

    // highlight is clamped to 0..1 and washes the whole step in white at that alpha; 0 draws
    // nothing visible.
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(std::lround(std::clamp(highlight, 0.0f, 1.0f) * 255.0f))));
    g.fillAll();

    // Inactive steps show no value dot and no playhead.
    if (inactive)
        return;
    // A round dot 8 line thicknesses wide (what a zero-length stroke with round ends would be).
    g.setColour(lightened(colour).withAlpha(static_cast<juce::uint8>(0xb2)));
    // The value dot sits at the horizontal centre at the step's own value, not at the segment's
    // ends.
    g.fillEllipse(0.5f * w - 4.0f * t, (1.0f - v) * h - 4.0f * t, 8.0f * t, 8.0f * t);

    // A negative x hides the playhead. The playhead's vertical bar spans the full component
    // height, footer included, and its dot marks the played value.
    if (playPosition.x >= 0.0f)
    {
        const float px = w * playPosition.x, py = (1.0f - playPosition.y) * h;
        g.setColour(juce::Colour(Palette::light));
        g.fillRect(juce::Rectangle<float>(px - 0.5f * t, 0.0f, t, static_cast<float>(getHeight())));
        g.fillEllipse(px - 4.0f * t, py - 4.0f * t, 8.0f * t, 8.0f * t);
    }
}

//==============================================================================
CurveSequencerGrid::CurveSequencerGrid()
    : gridLines { { 1.0f, "1" },          { 0.75f, "3/4" }, { 0.6666667f, "2/3" }, { 0.5f, "1/2" },
                  { 0.33333334f, "1/3" }, { 0.25f, "1/4" }, { 0.0f, "0" } },
      labelFont(getCustomFont())
{
    // One label is made per grid line in the same order. resized relies on lineLabels[i] belonging
    // to gridLines[i].
    for (const auto& line : gridLines)
    {
        auto label = std::make_unique<juce::Label>();
        label->setFont(labelFont);
        label->setJustificationType(juce::Justification::centredRight);
        label->setInterceptsMouseClicks(false, false);
        label->setBorderSize({});
        label->setText(line.label, juce::dontSendNotification);
        addAndMakeVisible(*label);
        lineLabels.push_back(std::move(label));
    }
}

CurveSequencerGrid::~CurveSequencerGrid() = default;

int CurveSequencerGrid::stepIndexAt(float x) const noexcept
{
    // Example: W = 320 with 16 steps puts x = 50 in step floor(2.5) = 2. Negative x gives 0, and x
    // at or past the width gives 15. Zero width or no steps gives 0.
    const float W = static_cast<float>(getWidth());
    if (!(W > 0.0f) || stepCount < 1)
        return 0;
    const float column = std::floor(x / W * static_cast<float>(stepCount));
    return static_cast<int>(std::clamp(column, 0.0f, static_cast<float>(stepCount - 1)));
}

CurveSequencerStep* CurveSequencerGrid::stepAt(int index) const noexcept
{
    // Indices beyond the steps vector give null, for example when stepCount exceeds the number of
    // steps attached.
    return index >= 0 && index < static_cast<int>(steps.size()) ? steps[static_cast<std::size_t>(index)] : nullptr;
}

float CurveSequencerGrid::snapped(float v) const noexcept
{
    if (gridLines.empty())
        return 1.0f;
    // Picks the nearest line within 1.0, with ties keeping the earlier line. Example: 0.6 is 0.067
    // from 2/3 and 0.1 from 1/2, so it snaps to 2/3. If no line is within 1, v is returned
    // unchanged.
    float best = v, distance = 2.0f;
    for (const auto& line : gridLines)
        if (const float d = std::abs(line.value - v); d <= 1.0f && d < distance)
        {
            best = line.value;
            distance = d;
        }
    return best;
}

void CurveSequencerGrid::resized()
{
    const ScopedEditorMetrics metrics { *this };
    // The label height is 6% of the grid height, never below 0.1, and a label is re-fonted only
    // when its font differs.
    labelFont = getCustomFont().withHeight(std::max(0.1f, 0.06f * static_cast<float>(getHeight())));
    for (auto& label : lineLabels)
        if (label->getFont() != labelFont)
        {
            label->setFont(labelFont);
            label->repaint();
        }
    const float W = static_cast<float>(getWidth());
    const float A = curveFraction * static_cast<float>(getHeight());
    const float fh = labelFont.getHeight();
    for (std::size_t i = 0; i < gridLines.size(); ++i)
    {
        // Each label box runs from 1.5 font heights above its line to 0.5 below it. With vertical
        // centring, the text therefore sits just above the line, at the right edge.
        const float y = A * (1.0f - gridLines[i].value);
        lineLabels[i]->setBounds(0, static_cast<int>(y - 1.5f * fh), static_cast<int>(W), static_cast<int>(2.0f * fh));
    }
}

void CurveSequencerGrid::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float A = curveFraction * H;
    for (const auto& line : gridLines)
    {
        const float y = A * (1.0f - line.value);
        // An active line's alpha is its own alpha x 0.8, so the default 0.4 gives lround(81.6) =
        // 82. Inactive lines use 0x1a.
        const auto alpha = inactive ? static_cast<juce::uint8>(0x1a) : static_cast<juce::uint8>(std::lround(line.alpha * 0.8f * 255.0f));
        g.setColour(juce::Colours::white.withAlpha(alpha));
        g.drawLine(0.0f, y, W, y, 0.5f);
    }
    for (auto& label : lineLabels)
        label->setColour(juce::Label::textColourId,
                         juce::Colours::white.withAlpha(inactive ? static_cast<juce::uint8>(0x33) : static_cast<juce::uint8>(0x80)));

    juce::Path dividers;
    // stepCount vertical dividers start at x = 0, and one horizontal divider marks the boundary
    // between the curve part and the footers. With stepCount 0 no vertical dividers are drawn and
    // nothing is divided by zero.
    for (int i = 0; i < stepCount; ++i)
    {
        const float x = static_cast<float>(i) * W / static_cast<float>(stepCount);
        dividers.startNewSubPath(x, 0.0f);
        dividers.lineTo(x, H);
    }
    dividers.startNewSubPath(0.0f, A);
    dividers.lineTo(W, A);
    const auto colour = juce::Colours::white.withAlpha(inactive ? static_cast<juce::uint8>(0x66) : static_cast<juce::uint8>(0xff));
    g.setColour(colour);
    g.strokePath(dividers, juce::PathStrokeType(getHalfLineThickness()));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, W, H), getHalfLineThickness());
}

void CurveSequencerGrid::mouseDown(const juce::MouseEvent& e)
{
    // Only a press that begins the gesture opens an undo step and records the drag state.
    if (!gesture.begin(e))
        return;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    const auto p = e.getEventRelativeTo(this).getPosition();
    dragStart = p;
    // Whether the drag is a footer drag, and which step it started on, are fixed once at the
    // press.
    footerDrag = static_cast<float>(p.y) > curveFraction * static_cast<float>(getHeight());
    dragStepIndex = stepIndexAt(static_cast<float>(p.x));
    // Handing the press to mouseDrag sets a value immediately on the curve part. On a footer it
    // does nothing, because the step under the press is the source step.
    mouseDrag(e);
}

void CurveSequencerGrid::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesture.continues(e))
        return;
    const auto p = e.getEventRelativeTo(this).position;
    auto* step = stepAt(stepIndexAt(p.x));
    if (step == nullptr)
        return;
    if (footerDrag)
    {
        // Each step entered during a footer drag takes the source step's shape; passing back over
        // the source changes nothing.
        auto* source = stepAt(dragStepIndex);
        if (source == nullptr || step == source)
            return;
        const int s = source->shape.load(std::memory_order_relaxed);
        step->shape.store(s, std::memory_order_relaxed);
        // The atomic is stored first, so the view updates even for a step without a host
        // parameter.
        if (step->shapeParameter != nullptr)
            writePlainValue(*step->shapeParameter, static_cast<float>(s));
        step->dirty.store(true, std::memory_order_release);
        return;
    }
    const float A = curveFraction * static_cast<float>(getHeight());
    if (!(A > 0.0f))
        return;
    // Example: with A = 88, y = 22 gives (88 - 22) / 88 = 0.75. Above the top clamps to 1, and
    // inside the footer band clamps to 0.
    float v = std::clamp((A - p.y) / A, 0.0f, 1.0f);
    if (snapToGrid)
        v = snapped(v);
    step->value.store(v, std::memory_order_relaxed);
    if (step->valueParameter != nullptr)
        writePlainValue(*step->valueParameter, v);
    step->dirty.store(true, std::memory_order_release);
}

void CurveSequencerGrid::mouseUp(const juce::MouseEvent& e)
{
    // Only an ended footer gesture continues. std::exchange also clears footerDrag for the next
    // press.
    if (!gesture.end() || !std::exchange(footerDrag, false))
        return;
    auto* step = stepAt(stepIndexAt(e.getEventRelativeTo(this).position.x));
    // The shape cycles only if the release lands on the step where the press began, so a drag that
    // copied shapes to other steps does not also cycle.
    if (step == nullptr || step->stepIndex != dragStepIndex)
        return;
    // The next shape wraps into 0..4 even from a negative value: 4 becomes 0, and -2 becomes 4.
    const int s = ((step->shape.load(std::memory_order_relaxed) + 1) % 5 + 5) % 5;
    step->shape.store(s, std::memory_order_relaxed);
    if (step->shapeParameter != nullptr)
        writePlainValue(*step->shapeParameter, static_cast<float>(s));
    step->dirty.store(true, std::memory_order_release);
}

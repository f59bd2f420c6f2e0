/*
 * Draws a waveshaper's transfer curve from this window's own formulas and turns drags into
 * relative parameter changes. updateScreenMapping derives the centre and the screen positions of
 * input and output ±1 from the size and range. paint calls it first and builds the grid from those
 * positions, then draws the level line. It rebuilds the curve through buildCurve and outputAtStep
 * on every paint. mouseDown records the pointer and both parameter values, and mouseDrag writes
 * those start values plus the pointer's offset, scaled to the axes.
 */
#include "ui/views/WaveshaperWindow.h"
#include "engine/processor/UndoSteps.h"

#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

float WaveshaperWindow::outputAtStep(int i) const
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // Maps the step onto the input axis: with range 1.6 and 100 steps, step 50 is input 0.8 and
    // step -100 is -1.6.
    const float u = static_cast<float>(i) * range / static_cast<float>(curveSteps);
    const float a = amount;
    if (curveType == 10)
    {
        // Power curve, mirrored into the left half; no ripple.
        const float p = 1.0f - 0.75f * a;
        // Negative inputs mirror the curve so it stays odd. Amount 1 gives exponent 0.25, and
        // amount 0 gives exponent 1, a straight line.
        return i < 0 ? -std::pow(-u, p) : std::pow(u, p);
    }
    if (curveType == 11)
    {
        // Arc-tangent, weighted towards the left, with a bump over the first third of the
        // right half; no ripple.
        const float c = 4.0f * a + 1.0f;
        const float weight = 1.0f - (std::atan(2.0f * u + 1.0f) / std::atan(2.0f) + 1.0f) * 0.15f * a;
        float s = weight * std::atan(c * u) / ((0.1f * a + 1.0f) * std::atan(c));
        // With range 1.6, steps 0 to 33 cover input 0 to about 0.53. The bump is zero at input 0,
        // and at step 33 the cosine's argument is about 1.98π, so the bump has almost closed
        // again.
        if (i >= 0 && i <= 33)
            s += (1.0f - std::cos(6.0f * u * pi / 1.6f)) * 0.26f * a;
        return s;
    }
    // k sets the steepness of types 2 and 3: amount 1 gives 10.5, and amount 0 gives 0.5.
    const float k = 10.0f * a + 0.5f;
    const bool inside = std::abs(u) <= 1.0f;
    // Outside ±1 the clipping types hold ±1 with the input's sign, while the even polynomials of
    // types 5 and 7 hold 1.
    const float clipped = u < 0.0f ? -1.0f : 1.0f;
    float s = 0.0f;
    switch (curveType)
    {
        case 0: s = inside ? u : clipped; break;
        case 1: s = inside ? 1.5f * (u - u * u * u / 3.0f) : clipped; break;
        case 2: s = std::tanh(k * u) / std::tanh(k); break;
        case 3: s = u > 0.0f ? 1.0f - std::exp(-k * u) : std::exp(k * u) - 1.0f; break;
        case 4: s = std::sin(u * pi / 2.0f); break;
        case 5: s = inside ? 2.0f * u * u - 1.0f : 1.0f; break;
        case 6: s = inside ? 4.0f * u * u * u - 3.0f * u : clipped; break;
        case 7: s = inside ? 8.0f * u * u * u * u - 8.0f * u * u + 1.0f : 1.0f; break;
        case 8: s = inside ? 16.0f * u * u * u * u * u - 20.0f * u * u * u + 5.0f * u : clipped; break;
        case 9:
        {
            const float b = -0.98f * a;
            // The output at input 1 is (1 - b) / (1 - b) = 1 for any b, so amount only bends the
            // curve between the ends.
            s = (1.0f - b) * u / (b - 2.0f * b * std::abs(u) + 1.0f);
            break;
        }
        default: return 0.0f;
    }
    // The ripple is added on the shaped output: depth 1 adds at most ±0.3. Its frequency grows
    // with rippleRate, starting from 0.5π at rate 0.
    return s + 0.3f * rippleDepth * std::sin((5.0f * rippleRate + 0.1f) * 5.0f * pi * s);
}

void WaveshaperWindow::updateScreenMapping(float w, float h)
{
    centre = { w * 0.5f, h * 0.5f };
    // One input unit spans w / (2 range) pixels: at 400 px wide with range 1.6 that is 125 px, so
    // input -1 and +1 sit at x 75 and 325.
    inputMinusOneX = centre.x - w / (2.0f * range);
    inputPlusOneX = centre.x + w / (2.0f * range);
    // Output grows upwards, so output -1 lies below the centre.
    outputMinusOneY = centre.y + h / (2.0f * range);
    outputPlusOneY = centre.y - h / (2.0f * range);
}

juce::Path WaveshaperWindow::buildCurve(float w, float h)
{
    updateScreenMapping(w, h);
    juce::Path curve;
    // The curve always starts at the left edge at output -1's height and ends at the right edge at
    // +1's height, whatever the shape.
    curve.startNewSubPath(0.0f, outputMinusOneY);
    if (drawsShape())
        for (int i = -curveSteps; i <= curveSteps; ++i)
        {
            // A point that is not a number (an amount outside 0 .. 1 can divide by zero) is
            // left out; far-off values are held a little outside the window.
            const float out = outputAtStep(i);
            if (!std::isfinite(out))
                continue;
            const float u = static_cast<float>(i) * range / static_cast<float>(curveSteps);
            curve.lineTo(centre.x + w * u / (2.0f * range), juce::jlimit(-h, 2.0f * h, centre.y - h * out / (2.0f * range)));
        }
    curve.lineTo(w, outputPlusOneY);
    return curve;
}

void WaveshaperWindow::resized()
{
    gridPath.clear();
    levelPath.clear();
    curvePath.clear();
}

void WaveshaperWindow::paint(juce::Graphics& g)
{
    const ScopedEditorMetrics metrics { *this };
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float line = getLineThickness();
    updateScreenMapping(w, h);

    // The grid is rebuilt only after resized clears it.
    if (gridPath.isEmpty())
    {
        for (const float x : { centre.x, inputMinusOneX, inputPlusOneX })
        {
            gridPath.startNewSubPath(x, 0.0f);
            gridPath.lineTo(x, h);
        }
        for (const float y : { centre.y, outputMinusOneY, outputPlusOneY })
        {
            gridPath.startNewSubPath(0.0f, y);
            gridPath.lineTo(w, y);
        }
    }
    g.setColour(juce::Colour(Palette::grey));
    g.strokePath(gridPath, juce::PathStrokeType(0.5f * line));

    // The level line appears only when a vertical parameter is attached. It is rebuilt on every
    // paint because level can change without a resize.
    if (verticalParameter != nullptr)
    {
        const float y = centre.y - level * h / (2.0f * range);
        levelPath.clear();
        levelPath.startNewSubPath(0.0f, y);
        levelPath.lineTo(w, y);
        g.setColour(juce::Colours::white);
        g.strokePath(levelPath, juce::PathStrokeType(line));
    }

    // Unlike the grid, the curve is rebuilt on every paint, so a change to a shape field shows on
    // the next repaint.
    curvePath = buildCurve(w, h);
    g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(0x66)) : colour);
    g.strokePath(curvePath, juce::PathStrokeType(1.5f * line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds().toFloat(), 0.5f * line);
}

void WaveshaperWindow::mouseDown(const juce::MouseEvent& e)
{
    // A right press is the control editor's, a middle one nobody's.
    if (!gesture.begin(e))
        return;
    if (valueTreeState != nullptr)
        UndoSteps::beginNew(*valueTreeState);
    // Without both parameters the press still opens an undo step but records no start values, and
    // mouseDrag then returns early.
    if (verticalParameter == nullptr || horizontalParameter == nullptr)
        return;
    dragStart = e.getPosition();
    verticalAtDragStart = plainValueOf(*verticalParameter);
    horizontalAtDragStart = plainValueOf(*horizontalParameter);
}

void WaveshaperWindow::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesture.continues(e) || verticalParameter == nullptr || horizontalParameter == nullptr || getWidth() <= 0
        || getHeight() <= 0 || !(range > 0.0f))
        return;
    const auto d = e.getPosition() - dragStart;
    const float h = static_cast<float>(getHeight());
    const float w = static_cast<float>(getWidth());
    // 100 per output unit of pointer travel, and moving up (negative d.y) raises the value. With h
    // 200 and range 1.6 one unit is 62.5 px, so a 25 px drag up adds 40.
    writePlainValue(*verticalParameter, verticalAtDragStart - static_cast<float>(d.y) / (h / (2.0f * range)) * 100.0f);
    // w / range pixels make 1: at 400 px wide with range 1.6, a 50 px drag to the right adds 0.2.
    writePlainValue(*horizontalParameter, static_cast<float>(d.x) / (w / range) + horizontalAtDragStart);
}

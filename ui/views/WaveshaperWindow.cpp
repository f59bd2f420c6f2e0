#include "ui/views/WaveshaperWindow.h"

#include "engine/dsp/blocks/Waveshaper.h"
#include "ui/framework/HostParameterWrite.h"
#include "ui/framework/ParameterRange.h"
#include "ui/lookandfeel/Metrics.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int curveSteps = 100;  // points per half of the input axis
} // namespace

WaveshaperWindow::WaveshaperWindow() : shaper(std::make_unique<Waveshaper>()) {}

WaveshaperWindow::~WaveshaperWindow() = default;

std::vector<float> WaveshaperWindow::curveOutputs(const std::vector<float>& inputs)
{
    std::vector<float> out = inputs;
    const std::size_t n = out.size();
    std::vector<float> depth(n, rippleDepth), rate(n, rippleRate);
    shaper->type = curveType;
    shaper->harmonicsOn = rippleDepth != 0.0f;
    shaper->dcBlockOn = false;
    WaveshaperParameters parameters;
    parameters.amount.value = amount;
    parameters.harmonicsLevel = { rippleDepth, depth.data(), true };
    parameters.harmonicsRate = { rippleRate, rate.data(), true };
    for (std::size_t start = 0; start < n; start += kMaxRowLength)
    {
        const std::size_t count = std::min(kMaxRowLength, n - start);
        parameters.harmonicsLevel.row = depth.data() + start;
        parameters.harmonicsRate.row = rate.data() + start;
        shaper->process(out.data() + start, count, 0, parameters);
    }
    return out;
}

void WaveshaperWindow::updateScreenMapping(float w, float h)
{
    centre = { w * 0.5f, h * 0.5f };
    inputMinusOneX = centre.x - w / (2.0f * range);
    inputPlusOneX = centre.x + w / (2.0f * range);
    outputMinusOneY = centre.y + h / (2.0f * range);
    outputPlusOneY = centre.y - h / (2.0f * range);
}

juce::Path WaveshaperWindow::buildCurve(float w, float h)
{
    updateScreenMapping(w, h);
    std::vector<float> inputs;
    inputs.reserve(2 * curveSteps + 1);
    for (int i = -curveSteps; i <= curveSteps; ++i)
        inputs.push_back(static_cast<float>(i) * range / static_cast<float>(curveSteps));
    const auto outputs = curveOutputs(inputs);
    juce::Path curve;
    bool drawing = false;
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        // An output that is not a number (a curve divided by zero for some amounts) breaks
        // the line; far-off values are held a little outside the window.
        if (!std::isfinite(outputs[i]))
        {
            drawing = false;
            continue;
        }
        const float x = centre.x + w * inputs[i] / (2.0f * range);
        const float y = juce::jlimit(-h, 2.0f * h, centre.y - h * outputs[i] / (2.0f * range));
        if (drawing)
            curve.lineTo(x, y);
        else
            curve.startNewSubPath(x, y);
        drawing = true;
    }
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

    if (verticalParameter != nullptr)
    {
        const float y = centre.y - level * h / (2.0f * range);
        levelPath.clear();
        levelPath.startNewSubPath(0.0f, y);
        levelPath.lineTo(w, y);
        g.setColour(juce::Colours::white);
        g.strokePath(levelPath, juce::PathStrokeType(line));
    }

    curvePath = buildCurve(w, h);
    g.setColour(inactive ? colour.withAlpha(static_cast<juce::uint8>(0x66)) : colour);
    g.strokePath(curvePath, juce::PathStrokeType(1.5f * line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds().toFloat(), 0.5f * line);
}

void WaveshaperWindow::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    if (valueTreeState != nullptr && valueTreeState->undoManager != nullptr)
        valueTreeState->undoManager->beginNewTransaction();
    if (verticalParameter == nullptr || horizontalParameter == nullptr)
        return;
    dragStart = e.getPosition();
    verticalAtDragStart = plainValueOf(*verticalParameter);
    horizontalAtDragStart = plainValueOf(*horizontalParameter);
}

void WaveshaperWindow::mouseDrag(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || verticalParameter == nullptr || horizontalParameter == nullptr || getWidth() <= 0
        || getHeight() <= 0 || !(range > 0.0f))
        return;
    const auto d = e.getPosition() - dragStart;
    const float h = static_cast<float>(getHeight());
    const float w = static_cast<float>(getWidth());
    writePlainValue(*verticalParameter, verticalAtDragStart - static_cast<float>(d.y) / (h / (2.0f * range)) * 100.0f);
    writePlainValue(*horizontalParameter, static_cast<float>(d.x) / (w / range) + horizontalAtDragStart);
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdint>
#include <vector>

// The grain display's space: a point (x, y) at depth z seen through a pinhole at the origin,
// mapped onto a w x h area. Depth 0 or a result that is not a number gives (-1, -1).
juce::Point<float> projectGrainPoint(float x, float y, float z, float w, float h) noexcept;

// A perspective floor grid receding towards a horizon, drawn in a darkened accent colour.
// The grid is built once per size.
class ZorvaneViewBackground : public juce::Component
{
public:
    ZorvaneViewBackground() = default;

    void paint(juce::Graphics&) override;
    void resized() override { floorGrid.clear(); }

    // The grid over a w x h area: 17 lines into the depth, 7 across it.
    static juce::Path buildFloorGrid(float w, float h);

    juce::Path floorGrid;
};

// One grain flying through the display's space; fields in the units its owner publishes.
struct Grain
{
    float depth = 0.0f;      // near end at depth / 10000 + 0.1
    float span = 0.0f;       // length in depth, 1 / 10000 units
    float x = 0.0f;          // lateral position; the grain lies at 0.1 x
    std::int32_t colourIndex = 0;
    float y = 0.0f;          // height; the grain lies at (y - 0.5) * 0.2 + 0.01
    float thickness = 1.0f;  // stroke width factor
    float progress = 0.0f;   // 0 .. 1 through its life
    bool reversed = false;   // the far end lies nearer than the near end
    float fade = 0.0f;       // steepness of the fade at the start and end of its life
};

// The grains of an owner's list, each a short stroke projected by its depth, faded with
// distance and swelling over its life, in the colours of the list; redrawn on its own frame
// timer. An owner that has grains fills `grains` on the message thread between frames.
class GrainsComponent : public juce::AnimatedAppComponent
{
public:
    GrainsComponent() = default;

    void update() override {}
    void paint(juce::Graphics&) override;

    // Opacity 0 .. 255 of a grain whose near end lies at depth (1 / 10000 units).
    static std::uint8_t alphaForDepth(float depth) noexcept;
    // The stroke's swell over a grain's life: 0 at both ends, 2 in the middle.
    static float envelope(const Grain& grain) noexcept;

    std::vector<Grain> grains;
    std::vector<juce::Colour> grainColours;
};

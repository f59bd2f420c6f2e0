#pragma once

#include "ui/framework/LeftButtonGesture.h"
#include "ui/lookandfeel/CommonLookAndFeel.h"

#include <string>
#include <vector>

// Draws the editor's faders and knobs: the position, a value text (or an icon drawn from
// the value) and, when the kernel publishes one, a live value as a second marker. Paths are
// cached and rebuilt only after the value, the bounds or the live value changed.
class SliderLookAndFeel : public CommonLookAndFeel
{
public:
    SliderLookAndFeel() = default;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

    std::string getValueText(const juce::Slider& slider) const;
    void drawNamedIcon(juce::Graphics&, int x, int y, int width, int height, const juce::Slider&);
    void drawWaveformIcon(int width, int height, const juce::Slider&, const std::vector<int>& waveCodes, bool duty);

    // Drops the cached paths; the next paint rebuilds them.
    void clearCachedPaths();

    juce::String labelOverride;
    std::vector<std::string> choiceLabels;
    bool showIcon = false;
    bool bipolar = false;
    std::string iconKind;
    float cachedValue = 0.0f;
    bool hasDisplayValue = false;
    float displayValue = 0.0f;  // normalised 0..1
    juce::Rectangle<int> cachedBounds;
    juce::Path valuePath;
    juce::Path iconPath;
    juce::Path displayPath;

private:
    void updateCache(const juce::Slider&, int x, int y, int width, int height);
};

// The slider of the slider and knob containers: it moves with the left button only. A right
// press is left to the container, which opens the control editor; a middle press does
// nothing.
class CustomSlider : public juce::Slider
{
public:
    CustomSlider() = default;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

private:
    LeftButtonGesture gesture;
};

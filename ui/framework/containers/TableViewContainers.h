#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/framework/containers/OnOffContainer.h"
#include "ui/framework/containers/SliderContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"
#include "ui/views/TableWaveshaperWindow.h"
#include "ui/views/WavetableWindow.h"

#include <memory>
#include <string>

// What the table views share: a window of curves with a vertical slider for the first
// parameter on its right, a horizontal slider for the second below it, and a "3D"/"2D"
// toggle in the corner; both strips are fractions of the content width. A right click offers
// both parameters to the control editor.
class TableViewContainer : public UIContainer
{
public:
    // Where the four parts go inside a content area of cw x ch at margins L (left) and T
    // (top), with strips of a x cw (right) and b x cw (below); every value truncated.
    struct Layout
    {
        juce::Rectangle<int> window, firstSlider, secondSlider, toggle;
    };
    static Layout layout(float cw, float ch, float left, float top, float a, float b);

    ~TableViewContainer() override;

    void mouseDown(const juce::MouseEvent&) override;
    void resized() override;

    std::unique_ptr<juce::ToggleButton> modeButton;
    ButtonLookAndFeel buttonLook;
    std::unique_ptr<SliderContainer> firstSlider;
    std::unique_ptr<SliderContainer> secondSlider;
    bool* modeFlag = nullptr;  // an owner's mirror of the toggle; may stay null
    Parameter* firstParameter = nullptr;
    Parameter* secondParameter = nullptr;

protected:
    TableViewContainer(Parameter* first, Parameter* second, std::string label, float rightStrip, float bottomStrip,
                       bool threeD);
    // Adds the window, the sliders and the toggle, in that order, once the window exists.
    void addParts(juce::Component& window);
    // The toggle was clicked into this state.
    virtual void modeToggled(bool threeD) = 0;
    // Binds both sliders and looks up both parameters and their display values.
    struct Binding
    {
        juce::RangedAudioParameter* first = nullptr;
        juce::RangedAudioParameter* second = nullptr;
        const float* firstSource = nullptr;
        const float* secondSource = nullptr;
    };
    Binding attachParts(juce::AudioProcessorValueTreeState& state);
    void setPartsColour(juce::Colour colour);

    const float rightStrip, bottomStrip;
    juce::Component* windowComponent = nullptr;
};

// A wavetable shown flat or as a 3D stack, with a position slider and a second slider.
class WavetableViewContainer : public TableViewContainer
{
public:
    WavetableViewContainer(Parameter* first, Parameter* second, std::string label);
    ~WavetableViewContainer() override;

    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    // A changed table, position or second value rebuilds what it touches; one repaint.
    void refresh() override;

    std::unique_ptr<WavetableWindow> window;

private:
    void modeToggled(bool threeD) override { window->setThreeD(threeD); }
};

// A table waveshaper's curves, with its two sliders and an "Asym"/"Sym" switch for a third
// parameter over the window's top left corner.
class TableWaveshaperViewContainer : public TableViewContainer
{
public:
    TableWaveshaperViewContainer(Parameter* first, Parameter* second, Parameter* third, std::string label);
    ~TableWaveshaperViewContainer() override;

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void refresh() override;

    std::unique_ptr<TableWaveshaperWindow> window;
    std::unique_ptr<OnOffContainer> shapeSwitch;

private:
    void modeToggled(bool threeD) override { window->setThreeD(threeD); }
};

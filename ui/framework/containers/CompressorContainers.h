#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/framework/containers/MultibandCompressorBandContainer.h"
#include "ui/views/CompressorWindow.h"
#include "ui/views/DoubleCompressorWindow.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class ParameterUI;

// The kernel's display values of a container's parameter slot; null when it keeps none.
float* displayValuesFor(juce::AudioProcessorValueTreeState& state, const ParameterBase* parameter);

// The three bands side by side ("LOW", "MID", "HIGH"), over the kernel's six published
// levels (two per band). With twelve parameters each band takes four (thresholds and
// ratios), otherwise two.
class MultibandCompressorContainer : public UIContainer
{
public:
    MultibandCompressorContainer(ParameterUI* parameter, std::vector<Parameter*> parameters, std::string label);

    // The bands offer their thresholds; the display-only slot has nothing to edit, and a
    // second request for a press on a band would replace the band's.
    void mouseDown(const juce::MouseEvent&) override {}
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;

    // Dims silent bands (muted or silenced by a solo) and shows thresholds while a band's
    // compressor is on; marks every band for a repaint.
    void updateBandViewFlags();
    // Band n soloed (on) or its solo ended (off).
    void setSoloBand(int band, bool on);
    // Per band: muted or silenced by a solo.
    std::vector<bool> getSilentBands() const;

    std::vector<std::unique_ptr<MultibandCompressorBandContainer>> bands;
    int fourParameters = 0;
};

// One band's two-section transfer curve over its above and below thresholds, with the
// band's input level. The product editor writes the three band flags; the window reads
// showLevel at paint.
class DoubleCompressorViewContainer : public UIContainer
{
public:
    DoubleCompressorViewContainer(ParameterUI* parameter, std::string label, Parameter* thresholdA, Parameter* thresholdB);

    void mouseDown(const juce::MouseEvent&) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    // Copies the live values into the window's snapshots; one repaint when any changed.
    void refresh() override;

    float* displayValueSource = nullptr;
    std::unique_ptr<DoubleCompressorWindow> view;
    std::atomic<bool> compressorOn { true };
    std::atomic<bool> muted { false };
    std::atomic<bool> showLevel { true };
    Parameter* thresholdA = nullptr;
    Parameter* thresholdB = nullptr;
};

// A single-threshold curve fed by five published values (threshold, slope, knee width,
// level, output offset); a drag on it moves the two extra parameters.
class CompressorViewContainer : public UIContainer
{
public:
    CompressorViewContainer(ParameterUI* parameter, std::string label, Parameter* parameterA, Parameter* parameterB);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void refresh() override;

    std::unique_ptr<CompressorWindow> view;
    Parameter* parameterA = nullptr;
    Parameter* parameterB = nullptr;
};

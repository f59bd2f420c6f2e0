#pragma once

#include "ui/framework/UIContainer.h"
#include "ui/views/MultibandCompressorBandView.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One band of the multiband control ("LOW", "MID", "HIGH") over its thresholds and, with
// four parameters, its ratios. The parameter listener only marks a repaint; refresh (the
// editor's tick) polls the band's two published levels and repaints on a change.
// The band state flags may be written from the product editor's listener thread, so they
// are atomics; the view reads the display flags at paint.
class MultibandCompressorBandContainer final : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // parameters: below threshold, above threshold[, below ratio, above ratio].
    MultibandCompressorBandContainer(std::vector<Parameter*> parameters, std::string name);
    ~MultibandCompressorBandContainer() override;

    void mouseDown(const juce::MouseEvent&) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& state) override;
    void setColour(juce::Colour colour) override;
    void setInactive(bool flag) override;
    void refresh() override;

    // Any thread: marks a repaint for the next refresh.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    int fourParameters = 0;
    float* levels = nullptr;  // the band's pair in the kernel's display values: before, after (dB)
    std::atomic<bool> compressorOn { true };
    std::atomic<bool> muted { false };
    std::atomic<bool> silencedBySolo { false };
    std::atomic<bool> soloed { false };
    std::atomic<bool> dimLevels { false };
    std::atomic<bool> showThresholds { true };
    std::atomic<bool> showAboveZone { true };
    std::atomic<bool> showBelowZone { true };
    std::atomic<bool> dimZones { false };
    std::atomic<bool> showRatioLines { false };
    std::unique_ptr<MultibandCompressorBandView> view;
    std::array<Parameter*, 4> parameters {};
    std::atomic<bool> repaintPending { false };

private:
    juce::AudioProcessorValueTreeState* state = nullptr;
    std::array<juce::String, 4> ids;
};

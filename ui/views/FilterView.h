#pragma once

#include "ui/views/XYControlView.h"

#include <cstdint>
#include <memory>

// One low-pass filter's magnitude response as a filled curve over 12 Hz .. 24576 Hz
// (logarithmic) and -24 .. +24 dB, with a one-line read-out of frequency and resonance.
// The whole view is the pad: across sets the frequency (through pitch, so octaves are
// even), up and down the resonance. A release keeps the filter where it was left.
class FilterView : public XYControlView
{
public:
    static constexpr float lowestFrequency = 12.0f;
    static constexpr std::int64_t octaveCount = 11;
    static constexpr float levelHalfRange = 24.0f;
    static constexpr float highestFrequency = 21940.2985f;  // 44100 / 2.01

    FilterView();
    ~FilterView() override;

    // Polls the display values; repaints once after any change.
    void repaintIfDirty() override;
    // The frequency goes through pitch between its range ends; any other parameter is linear.
    void setParameterValue(float normalised, juce::RangedAudioParameter* parameter, const ParameterRange* range) override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // "F: 1000Hz / Q: -3.00dB" for the values limited to what the view shows.
    static juce::String readoutText(float frequency, float resonance);

    std::int32_t filterType = 0;  // low-pass
    std::unique_ptr<juce::Label> readout;
    juce::Path responseCurve, displayCurve;
    float displaySnapshotX = 0.0f;
    float displaySnapshotY = 0.0f;

private:
    juce::Path responsePath(float frequency, float resonance) const;
    void buildCache();
};

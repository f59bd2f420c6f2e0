#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

// A wavetable: a pseudo-3D stack of its waves with the selected (interpolated) wave in
// front, or only the selected wave in 2D. The owner of the table hands over the samples, the
// wave count and a changed flag; without them the window draws its frame only. It only
// draws: the two parameters are edited with the container's sliders, never by a click here.
// Message thread.
class WavetableWindow : public juce::Component
{
public:
    WavetableWindow() = default;

    void paint(juce::Graphics&) override;
    void resized() override { clearPaths(); }

    // The toggle's action: the mode, both paths rebuilt, and the owner told through its flag.
    void setThreeD(bool on);
    void clearPaths();

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool inactive = false;
    juce::Colour colour { 0xff00b8f8 };
    // Kept for the owner; the window reads neither.
    juce::RangedAudioParameter* positionParameter = nullptr;
    juce::RangedAudioParameter* secondParameter = nullptr;
    const float* positionSource = nullptr;
    const float* secondSource = nullptr;
    const float* table = nullptr;        // waves one after another, samplesPerWave each; not owned
    const int* waveCountSource = nullptr;
    bool* tableChangedFlag = nullptr;
    std::size_t samplesPerWave = 400;
    std::size_t maxWavesShown = 6;
    std::size_t waveCount = 2;
    std::size_t wavesShown = 2;
    juce::Path stackPath, wavePath;
    float position = 0.0f;
    float secondValue = 0.0f;
    bool threeD = true;
};

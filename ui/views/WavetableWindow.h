#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

// A wavetable: a pseudo-3D stack of its waves with the selected (interpolated) wave in
// front, or only the selected wave in 2D. The owner of the table hands over the samples, the
// wave count and a changed flag; without them the window draws its frame only. A press or
// drag sets the first parameter from the height (0 at the bottom, 100 at the top) and the
// second from the width (-100 .. 100). Message thread.
class WavetableWindow : public juce::Component
{
public:
    WavetableWindow() = default;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override { clearPaths(); }

    // The toggle's action: the mode, both paths rebuilt, and the owner told through its flag.
    void setThreeD(bool on);
    void clearPaths();

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool inactive = false;
    juce::Colour colour { 0xff00b8f8 };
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

private:
    void setFromMouse(const juce::MouseEvent&);
};

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "host/ProcessorDriver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::host
{
// ~/.vst3/"Vantor Multiband Compressor.vst3", where the install step puts the module.
juce::File defaultBundle();

// Scans a .vst3 bundle and instantiates its first effect class through JUCE's VST3
// hosting. Message thread only. Returns null and fills `error` when it cannot.
std::unique_ptr<juce::AudioPluginInstance> loadVst3(const juce::File& bundle,
                                                    double sampleRate,
                                                    int blockSize,
                                                    juce::String& error);

// Test material when no input file is given: pink noise with a 1 kHz sine burst
// (0.5 s at -6 dBFS starting at 1 s) on top.
juce::AudioBuffer<float> testSignal(double sampleRate, double seconds);

struct Levels
{
    double peakDb = -200.0;
    double rmsDb = -200.0;
};
Levels measure(const juce::AudioBuffer<float>& buffer);

// Counts NaN, infinite and denormal samples.
struct SampleHealth
{
    std::int64_t nonFinite = 0;
    std::int64_t denormal = 0;
};
SampleHealth inspect(const juce::AudioBuffer<float>& buffer, int numSamples = -1);

// Renders `main` (and `sidechain` when the instance has its side-chain enabled) block by
// block. The instance must be prepared. When `compensateLatency` is set, the reported
// latency is flushed out with silence and cut from the front so the output lines up
// with the input.
juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance,
                                const juce::AudioBuffer<float>& main,
                                const juce::AudioBuffer<float>* sidechain,
                                int blockSize,
                                bool compensateLatency);

// Reads a WAV file as stereo (mono is duplicated) through render/WavFile.h, which refuses
// damaged or truncated files. Empty buffer and `error` on failure.
juce::AudioBuffer<float> readAudio(const juce::File& file, double& sampleRate, juce::String& error);

// Writes 24-bit WAV through a temporary file in the same folder, renamed over `file` only
// when complete; never replaces a folder. Returns an empty string or the reason it failed.
juce::String writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace vantor::host

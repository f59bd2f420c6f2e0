#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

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

// The VST3 parameter id that JUCE's plug-in wrapper derives from a parameter id string
// (hash of the string with the top bit cleared), as the hosted parameter reports it.
juce::String vst3IdFor(const juce::String& parameterId);

// Finds a hosted parameter by its plug-in id (through vst3IdFor), its VST3 number or
// its name (case-insensitive). Null when there is none.
juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& processor, const juce::String& key);

// Applies "Id=value". The value is in the parameter's own units and is converted by
// the plug-in's own text parser (getValueForText); "Id=@0.25" sets a normalised value.
// Returns an empty string on success, otherwise why it was refused (nothing changed).
juce::String applyAssignment(juce::AudioProcessor& processor, const juce::String& assignment);

// Index of the first auxiliary (side-chain) input bus, or -1.
int sidechainBusIndex(const juce::AudioProcessor& processor);

// Enables or disables the auxiliary input as stereo. Call before prepareToPlay.
bool setSidechainEnabled(juce::AudioProcessor& processor, bool enabled);

// Paul Kellet's refined pink filter over a deterministic white source; about -3 dB/octave
// within 0.05 dB from 9 Hz to Nyquist at 44.1 kHz.
class PinkNoise
{
public:
    explicit PinkNoise(std::uint64_t seed = 0x5eedf00dULL) noexcept;
    float next() noexcept;

private:
    float white() noexcept;
    std::uint64_t state;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};

// Stereo pink noise (independent channels) at about -18 dBFS RMS.
juce::AudioBuffer<float> pinkNoise(int numSamples, std::uint64_t seed = 0x5eedf00dULL);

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

// Times processBlock alone over `signal` (looped to cover `seconds`) with denormals
// flushed. Returns ns per stereo frame for each run.
std::vector<double> benchmark(juce::AudioPluginInstance& instance,
                              const juce::AudioBuffer<float>& signal,
                              int blockSize,
                              double seconds,
                              int runs);

// Reads a WAV (or AIFF) file as stereo (mono is duplicated). Empty buffer and `error` on failure.
juce::AudioBuffer<float> readAudio(const juce::File& file, double& sampleRate, juce::String& error);

// Writes 24-bit WAV. Returns an empty string or the reason it failed.
juce::String writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace vantor::host

#pragma once

// Driving a juce::AudioProcessor from outside, the same way whether it is a hosted module
// or the product processor in-process: no VST3 hosting needed here, so the benchmarks can
// share the signal and the timed loop with the render tool.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace vantor::host
{
// The VST3 parameter id that JUCE's plug-in wrapper derives from a parameter id string
// (hash of the string with the top bit cleared), as the hosted parameter reports it.
juce::String vst3IdFor(const juce::String& parameterId);

// Finds a hosted parameter by its plug-in id (through vst3IdFor), its VST3 number or
// its name (case-insensitive). Null when there is none.
juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& processor, const juce::String& key);

// Applies "Id=value". The value is one of the parameter's own texts or a finite decimal
// number with an optional unit word, converted by the plug-in's own text parser
// (getValueForText); "Id=@0.25" sets a normalised value. Anything else ("abc", "inf",
// "1e999", "@0.5e", control characters) is refused. Returns an empty string on success,
// otherwise why it was refused, naming the parameter and the accepted forms (nothing changed).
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

// Copies numSamples of `source` from sourceStart into the channels of input bus `bus`
// (cleared first; channels beyond the source's repeat its last one).
void copyIntoBus(juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, int bus,
                 const juce::AudioBuffer<float>* source, int sourceStart, int numSamples);

// Lets a latency change that the processor reports from processBlock arrive, then puts
// it back into its just-prepared state. Message thread, after prepareToPlay.
void settleLatency(juce::AudioProcessor& processor, int blockSize);

// Times processBlock alone over `signal` (looped to cover `seconds`) with denormals
// flushed, less the clock's own cost per timed call. Returns ns per stereo frame for each run.
std::vector<double> benchmark(juce::AudioProcessor& instance,
                              const juce::AudioBuffer<float>& signal,
                              int blockSize,
                              double seconds,
                              int runs);
} // namespace vantor::host

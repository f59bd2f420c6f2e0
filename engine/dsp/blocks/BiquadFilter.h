#pragma once

#include <cstdint>
#include <vector>

#include "engine/dsp/blocks/BiquadCoefficients.h"
#include "engine/dsp/blocks/MultiChannelProcessBlock.h"
#include "engine/dsp/blocks/ParameterInput.h"
#include "engine/dsp/vector/VectorOps.h"

struct BiquadFilterParameters
{
    ParameterInput frequency; // Hz
    ParameterInput resonance; // dB: Q = 10^(dB/20); the shelf gain for the shelves
    ParameterInput gain;      // dB, peak only
};

// `stages` identical biquad sections in series per channel, following frequency, resonance
// and gain. With both frequency and resonance per sample the design is held for runs of
// `blockSize` samples; otherwise it comes from sample 0 of each call. Designs happen only
// when an input changed. A coefficient change keeps the sections' memory.
class BiquadFilter : public MultiChannelProcessBlock<BiquadFilterParameters>
{
public:
    BiquadFilter(std::int32_t filterType, std::int32_t stageCount);

    // Discards the sections and their memory; builds channels x stages silent sections.
    void prepare(std::int32_t channelCount, double rate) override;
    // Keeps the sections' memory: the output continues as if there were no reset.
    void reset() override {}
    // Throws std::out_of_range for a channel that was not prepared.
    void process(float* data, std::size_t numSamples, std::size_t channel, BiquadFilterParameters params) override;

    // Designs for these inputs unless they equal the last design's (and the rate is unchanged).
    // Inline: callers ask every block, and the answer is nearly always "unchanged".
    void updateDesign(float frequency, float resonance, float gain) noexcept
    {
        // A NaN input never compares equal, so it is designed (and shows) rather than hidden.
        if (dirty || frequency != lastFrequency || resonance != lastResonance || gain != lastGain || type != lastType)
            redesign(frequency, resonance, gain);
    }
    // The channel's `stages` sections in series order, carrying the current design.
    // Throws std::out_of_range for a channel that was not prepared.
    BiquadState* sectionsOf(std::size_t channel)
    {
        if (channel < preparedChannels && channelDesigns[channel] == design)
            return states.data() + channel * preparedStages; // the taps still carry this design
        return sectionsWithNewDesign(channel);
    }

    const BiquadCoefficients& getCoefficients() const noexcept { return coefficients; }

    // Takes over another filter's memory scaled by `scale`: what this filter would hold had
    // it seen that filter's input times `scale`. Both must have the same channels and stages.
    void copyMemoryFrom(const BiquadFilter& other, float scale) noexcept;

    std::int32_t type;   // BiquadType
    std::int32_t stages; // sections in series; takes effect at prepare

private:
    void redesign(float frequency, float resonance, float gain) noexcept;
    BiquadState* sectionsWithNewDesign(std::size_t channel);

    std::vector<BiquadState> states; // channel c's sections at c * stages .. c * stages + stages - 1
    std::vector<std::uint32_t> channelDesigns; // the design each channel's taps carry
    std::uint32_t design = 1;                  // counts designs; 0 marks taps never written
    std::size_t preparedChannels = 0; // 0 until prepare
    std::size_t preparedStages = 0;
    float lastFrequency = 0.0f;
    float lastResonance = 0.0f;
    float lastGain = 0.0f;
    std::int32_t lastType = 0;
    bool dirty = false;
    BiquadCoefficients coefficients;
};

#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/dsp/blocks/BiquadCascade.h"
#include "engine/dsp/blocks/BiquadFilter.h"
#include "engine/dsp/blocks/Gain.h"
#include "engine/dsp/blocks/MultiChannelProcessBlock.h"
#include "engine/dsp/blocks/ParameterInput.h"

struct ThreeBandsEqualizerParameters
{
    ParameterInput lowFrequency;  // Hz, low/mid crossover
    ParameterInput highFrequency; // Hz, mid/high crossover
    ParameterInput lowGain;       // dB
    ParameterInput midGain;       // dB
    ParameterInput highGain;      // dB
};

// Splits a channel into low, mid and high bands with `stages` low-pass and high-pass
// sections (Q 10^(-1.8/20)) per split, applies the band gains and, with sumBands, writes
// the sum back. The bands do not sum flat (about -1.4 dB at each crossover).
// Crossover frequencies are read at sample 0 of each call and kept to 20 Hz .. rate / 2.1.
class ThreeBandsEqualizer : public MultiChannelProcessBlock<ThreeBandsEqualizerParameters>
{
public:
    enum Band
    {
        lowBand = 0,
        midBand = 1,
        highBand = 2
    };

    ThreeBandsEqualizer();

    // Replaces the filters (their memory starts from silence).
    void prepare(std::int32_t channelCount, double rate) override;
    // Filters keep their memory (see BiquadFilter::reset).
    void reset() override;
    // Fills the band rows for this channel; with sumBands also data = low + mid + high.
    void process(float* data, std::size_t numSamples, std::size_t channel, ThreeBandsEqualizerParameters params) override;

    // Splits channels 0 and 1 into the given band rows (low[c], mid[c], high[c]), band
    // gains applied and never summed: what process gives for each channel, in one pass.
    // data is only read. Channels 0 and 1 keep their sections in the split's lanes between
    // calls (process uses them there too).
    void splitStereo(const float* const* data, std::size_t numSamples, const ThreeBandsEqualizerParameters& params,
                     float* const* low, float* const* mid, float* const* high);

    // The bands of the channel processed last; valid until the next process call.
    float* band(std::size_t index) noexcept { return bandRows[index].data(); }
    const float* band(std::size_t index) const noexcept { return bandRows[index].data(); }

    // The state this crossover would have had it seen the other's input times `scale`
    // (the filters are linear). Both must be prepared alike.
    void copyMemoryFrom(const ThreeBandsEqualizer& other, float scale) noexcept;

    std::int32_t stages = 4; // takes effect at prepare
    bool sumBands = true;

    // Q of every crossover section, in dB.
    static constexpr float resonanceDb = -1.8f;

    // The stereo split's SSE2 pass even where the processor has AVX (for tests).
    void useNarrowSplit() noexcept { lanes.wide = false; }

private:
    float clampFrequency(float frequency) const noexcept;
    // The crossover inputs at sample 0 as bits, low frequency in the low half (so a NaN
    // matches itself).
    static std::uint64_t designKey(const ThreeBandsEqualizerParameters& params) noexcept;
    void updateDesigns(const ThreeBandsEqualizerParameters& params) noexcept;
    BiquadCascade::SplitSections sectionsOf(std::size_t channel);
    void returnMemoryFromLanes() noexcept;
    void updateLanes() noexcept;
    void applyBandGain(float* band, std::size_t numSamples, const ParameterInput& gain);

    std::array<std::vector<float>, 3> bandRows;
    std::unique_ptr<BiquadFilter> lowLowPass, highHighPass, midLowPass, midHighPass;
    Gain bandGain;

    StereoSplitLanes lanes;
    bool lanesHoldMemory = false; // channels 0 and 1: the lanes' memory is current, not the filters'
    bool lanesHoldDesigns = false; // the lanes' taps carry the filters' current designs
    // splitStereo may run straight away: the lanes hold channels 0 and 1's memory and the
    // designs for designedKey. Cleared wherever one of those stops holding.
    bool splitReady = false;
    std::int32_t preparedStages = 0;
    bool designed = false;
    std::uint64_t designedKey = 0; // designKey of the current designs
};

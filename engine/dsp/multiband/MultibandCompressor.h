#pragma once

#include "engine/dsp/blocks/BufferArray.h"
#include "engine/dsp/blocks/DryWet.h"
#include "engine/dsp/blocks/Gain.h"
#include "engine/dsp/blocks/MultiChannelProcessBlock.h"
#include "engine/dsp/blocks/ParameterInput.h"
#include "engine/dsp/blocks/ThreeBandsEqualizer.h"
#include "engine/dsp/multiband/MultibandCompressorBand.h"
#include "engine/dsp/multiband/MultibandSoloState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Parameter record of the multiband engine.
struct MultibandCompressorParameters
{
    ThreeBandsEqualizerParameters crossover;                    // handed to both crossovers
    std::array<MultibandCompressorBandParameters, 3> bands {};  // low, mid, high
    ParameterInput outputGain;  // dB, on the recombined bands
    ParameterInput inputGain;   // dB, on the wet path before the crossover
    ParameterInput dryGain;     // dB, on the dry path before its crossover
    ParameterInput knee;        // dB, for every band
    ParameterInput dryWet;      // percent; its row must be present
    // Nonzero: the same value as on the last call promises the same inputs, their rows and
    // the rows' contents, so the engine keeps what it derived from them. 0 promises nothing.
    std::uint64_t revision = 0;
};

// The three bands and their mix. The dry path goes through a crossover identical to the
// wet one and the same look-ahead delay because the crossover shifts phase: an unshifted
// dry signal mixed with the recombined bands would comb-filter at partial mix settings.
// Rows are sized for at most two channels in prepare, so nothing allocates while audio runs.
//
// The dry crossover's sum is taken from the wet crossover's bands, without running it,
// while that gives the same output: when both paths have the same steady gain (then both
// crossovers see the same input) and while the mix leaves nothing of the dry path. It
// takes over from the wet crossover's state, scaled by the ratio of the gains, and after a
// change of either gain runs until its memory of the difference has died away.
class MultibandCompressor : public MultiChannelProcessBlock<MultibandCompressorParameters>
{
public:
    static constexpr std::size_t bandCount = 3;
    static constexpr std::size_t maxChannels = 2;
    static constexpr std::size_t scratchRowCount = 10;
    static constexpr std::size_t dryDelayLength = 8192; // at least; prepare sizes them for the rate

    MultibandCompressor();
    ~MultibandCompressor() override;

    void prepare(std::int32_t channelCount, double rate) override;
    // Forgets the filters' and compressors' past; the dry delay continues.
    void reset() override;

    // Processes main[c][start .. start + n - 1] in place. sidechain rows hold the
    // sub-block from their first sample. n <= 4096.
    virtual void processChannels(float* const* main, float* const* sidechain, std::size_t numSamples,
                                 std::size_t startSample, const MultibandCompressorParameters& params) noexcept;

    // Solo bookkeeping; each keeps the bands' soloMuted in step.
    void applySolo(std::int32_t band) noexcept;
    void markSolo(std::int32_t band) noexcept;
    void markAllSolo() noexcept;
    // Takes over a whole solo state (computed elsewhere) and mutes the bands accordingly.
    void setSoloState(const MultibandSoloState& state) noexcept;

    // Look-ahead in seconds; recomputes the samples for every band and resets.
    void setLookAhead(float seconds);
    static std::int32_t lookAheadSamplesFor(float seconds, double rate) noexcept;

    float* meterOut = nullptr;  // six floats: low in, low out, mid in, mid out, high in, high out (dB)
    MultibandSoloState soloState;
    float lookAheadSeconds = 0.0f;
    std::int32_t lookAheadSamples = 0;
    // Dry delay lines: each call's dry samples go in after the look-ahead's worth of older
    // ones, and the mix reads the line from where those begin. That start moves on by each
    // call's length and goes back to the line's beginning (taking the older samples along)
    // only when the next call would not fit, so the samples are seldom moved.
    std::vector<std::vector<float>> dryDelayRows;
    std::vector<std::size_t> dryDelayCounts;  // the last call's length
    std::vector<std::size_t> dryDelayStarts;
    BufferArray<float> scratchRows;
    BufferArray<float> workRows;
    std::array<BufferArray<float>, bandCount> bandRows;
    std::unique_ptr<ThreeBandsEqualizer> wetCrossover;
    std::unique_ptr<ThreeBandsEqualizer> dryCrossover;
    std::vector<MultibandCompressorBand*> bands;  // owned
    std::unique_ptr<Gain> gain;            // input gain; each stage keeps its own conversion
    std::unique_ptr<Gain> dryGainStage;
    std::unique_ptr<Gain> outputGainStage;
    std::unique_ptr<VantorDSP::DryWet> dryWet;
    bool sidechainEnabled = false;
    bool metersWanted = true;  // publish the band meters to meterOut

    // How long the dry crossover runs after the gains last differed (its memory at 20 Hz).
    static constexpr double crossoverMemorySeconds = 1.0;

private:
    enum class DryPath
    {
        own,        // the dry crossover runs
        followsWet, // equal steady gains: the wet crossover's sum is the dry one
        unheard     // the mix leaves nothing of the dry path
    };
    DryPath chooseDryPath(const MultibandCompressorParameters& p, std::size_t n) noexcept;

    void applyLookAheadToBands() noexcept;
    void syncSoloMutes() noexcept;
    // Moves each channel's dry delay line on by the last call's length and gives where this
    // call's n dry samples go; dryDelayOutput then holds this call's n delayed samples.
    void dryDelayInputs(std::size_t n, float** inputs) noexcept;
    const float* dryDelayOutput(std::size_t channel) const noexcept
    {
        return dryDelayRows[channel].data() + dryDelayStarts[channel];
    }
    // The dry rows' scale while the dry path is unheard: the dry gain over the input gain.
    float unheardDryScale(const MultibandCompressorParameters& p) noexcept;
    // out[c] = (low + mid + high) * scale for each channel's band rows.
    void sumBands(float* const* out, std::size_t n, float scale) const noexcept;
    void publishMeters() noexcept;

    DryPath lastDryPath = DryPath::followsWet; // both crossovers silent after prepare
    float keptDryScale = 1.0f;                  // unheardDryScale for the gains (dB) below
    float dryScaleDryDb = 0.0f;
    float dryScaleInputDb = 0.0f;
    bool dryScaleKept = false;
    std::uint64_t dryScaleRevision = 0;         // the record keptDryScale was last taken for
    std::uint64_t keptPathRevision = 0;         // the record that left lastDryPath unheard or following; 0: none
    bool keptPathEqualGainMode = false;
    std::uint64_t dryOwnFor = 0;                // samples the dry crossover still runs
};

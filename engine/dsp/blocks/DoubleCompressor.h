#pragma once

#include <array>
#include <cstdint>

#include "engine/dsp/blocks/BufferArray.h"
#include "engine/dsp/blocks/GainFollower.h"
#include "engine/dsp/blocks/MultiChannelProcessBlock.h"
#include "engine/dsp/blocks/ParameterInput.h"
#include "engine/dsp/blocks/PeakAnalyser.h"
#include "engine/dsp/blocks/SimpleDelay.h"

struct DoubleCompressorParameters
{
    ParameterInput aboveThreshold; // dB, T
    ParameterInput aboveRatio;     // input dB per output dB above T
    ParameterInput attack;         // ms, above section
    ParameterInput release;        // ms, above section
    ParameterInput belowThreshold; // dB, Tb <= T
    ParameterInput belowRatio;     // below Tb
    ParameterInput belowAttack;    // ms
    ParameterInput belowRelease;   // ms
    ParameterInput knee;           // dB, half-width of both knees
    std::int32_t lookAheadSamples = 0; // audio delay; at most the look-ahead of maxLookAheadSeconds
};

// Gain engine of one band: a linked peak detector, a below-threshold section (upward
// compression or downward expansion, fading out between -90 and -110 dB, its smoothed gain
// applied to the detector) and an above-threshold section with soft knee, each with its
// own attack and release. The summed gain is applied to the audio delayed by the look-ahead.
class DoubleCompressor : public MultiChannelProcessBlock<DoubleCompressorParameters>
{
public:
    static constexpr std::size_t scratchRowCount = 10;
    static constexpr double maxLookAheadSeconds = 0.005;

    // scratchRows: scratchRowCount rows of kMaxRowLength floats owned by the caller, shared
    // by compressors that never run at the same time.
    explicit DoubleCompressor(float* const* scratchRows);

    // Sizes the delay lines for maxLookAheadSeconds at this rate plus a full row, then resets.
    void prepare(std::int32_t channelCount, double rate) override;
    // Zeroes the delay lines; the smoothed gains carry on.
    void reset() override;

    // Processes all prepared channels of one band in place in audio (numSamples <= kMaxRowLength).
    // detector and audio hold one row per channel and may be the same rows.
    void processBand(float* const* detector, float* const* audio, std::size_t numSamples,
                     const DoubleCompressorParameters& params);

    // processBand for up to three bands side by side (their smoothing shares vector lanes),
    // in three steps per band. Null compressors are skipped. Each band's parameters and
    // detector rows must stay valid (and the detector unchanged) until its audio step.
    static void processBands(std::array<DoubleCompressor*, 3> bands, std::array<float* const*, 3> detectors,
                             std::array<float* const*, 3> audio, std::size_t numSamples,
                             std::array<const DoubleCompressorParameters*, 3> params);

    // Only the look-ahead delay, for a band that bypasses the gain stage but must stay aligned.
    void delayAudio(float* const* audio, std::size_t numSamples, std::int32_t lookAheadSamples);

    // Delay line length used at a rate: the longest look-ahead plus a full row.
    static std::size_t delayLineLength(double rate) noexcept;

    // Smoothed gains in dB, one for all channels.
    float getAboveGain() const noexcept { return aboveState; }
    float getBelowGain() const noexcept { return belowState; }

    bool belowEnabled = false;
    float fadeTop = -90.0f;     // dB: the below section fades out from here ...
    float fadeBottom = -110.0f; // ... to no gain change here
    float snapThreshold = 0.00005f; // dB: smaller smoothed gains become exactly 0

private:
    enum class Section
    {
        below,
        above
    };

    // The steps: target gains of the below section; then the above section's levels (the
    // magnitudes before the logarithm) on the detector after the smoothed below gain, whose
    // logarithms the caller takes, and their targets (aboveGain); then the summed gain's
    // exponents (from the follower itself without the below section), which the caller
    // turns into factors, applied to the delayed audio.
    void measureBelow(float* const* detector, const DoubleCompressorParameters& p, std::size_t n);
    void measureAbove(float* const* detector, const DoubleCompressorParameters& p, std::size_t n);
    // Returns the row of exponents (the summed gain in nepers) for the factors.
    float* gainExponents(std::size_t n);
    void applyGains(float* const* audio, const float* factors, const DoubleCompressorParameters& p, std::size_t n);
    // Fills gain follower lane k for one section, its time rows converted into own rows
    // when they ramp.
    void setLane(Section section, const DoubleCompressorParameters& p, std::size_t n, GainFollowerLanes& lanes,
                 std::size_t k);

    std::size_t channelCount() const noexcept { return static_cast<std::size_t>(channels > 0 ? channels : 0); }

    // The gain computers take the level as log10 of the magnitude and scale it to dB in the
    // same pass (belowGain leaves the dB level in `level` for limitBelow).
    void aboveGain(const float* level, const DoubleCompressorParameters& p, float* gain, std::size_t n);
    void belowGain(float* level, const DoubleCompressorParameters& p, float* gain, std::size_t n);
    // Caps the raised below gain and writes its exponent (gain in nepers) for the detector.
    void limitBelow(const float* level, const DoubleCompressorParameters& p, float* gain, float* exponent,
                    std::size_t n);

    enum OwnRow : std::size_t
    {
        levelRow,
        belowRow,
        aboveRow,
        attackRow,
        releaseRow,
        ownRowCount
    };

    // A section's steady times (ms) and rate, and their fractions per sample.
    struct KeptFractions
    {
        float attackMs = 0.0f;
        float releaseMs = 0.0f;
        float rate = 0.0f;
        float attack = 0.0f;
        float release = 0.0f;
        bool valid = false;
    };
    std::array<KeptFractions, 2> keptFractions {}; // below, above

    std::array<float*, scratchRowCount> scratch;
    BufferArray<float> ownRows; // kept from one step to the next
    SimpleDelay delay;
    float belowState = 0.0f;
    float aboveState = 0.0f;
};

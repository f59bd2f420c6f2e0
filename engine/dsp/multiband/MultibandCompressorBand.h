#pragma once

#include "engine/dsp/blocks/DoubleCompressor.h"
#include "engine/dsp/blocks/Gain.h"
#include "engine/dsp/blocks/MultiChannelProcessBlock.h"
#include "engine/dsp/blocks/ParameterInput.h"
#include "engine/dsp/blocks/PeakMeter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Parameter record of one band; every input in dB, ms or as a ratio.
struct MultibandCompressorBandParameters
{
    ParameterInput aboveThreshold;
    ParameterInput aboveRatio;
    ParameterInput attack;
    ParameterInput release;
    ParameterInput belowThreshold;
    ParameterInput belowRatio;
    ParameterInput belowAttack;
    ParameterInput belowRelease;
    ParameterInput outputGain;  // after the compressor
    ParameterInput inputGain;   // before the meters and the compressor
};

// One band of the multiband engine: input gain, input meter, two-section compressor with
// look-ahead, output meter, output gain, mute and solo.
class MultibandCompressorBand : public MultiChannelProcessBlock<MultibandCompressorBandParameters>
{
public:
    // scratchRows: the engine's shared compressor scratch rows (see DoubleCompressor).
    explicit MultibandCompressorBand(float* const* scratchRows);

    void prepare(std::int32_t channelCount, double rate) override;
    void reset() override;

    // Processes the band's channels in place. detector may be audio itself. n <= 4096.
    virtual void processChannels(float* const* audio, float* const* detector, std::size_t numSamples,
                                 MultibandCompressorBandParameters params, ParameterInput knee) noexcept;

    // processChannels in steps, so that the engine can run the bands' compressors side by
    // side: input gain and meter (returns the compressor's parameters, or null when it is
    // off), then the compressor, then finishChannels. A nonzero revision promises that the
    // inputs (their rows and the rows' contents) are those of the last call with the same
    // revision and length, so the compressor's record is kept; 0 promises nothing.
    const DoubleCompressorParameters* startChannels(float* const* audio, std::size_t numSamples,
                                                    const MultibandCompressorBandParameters& params,
                                                    const ParameterInput& knee, std::uint64_t revision = 0) noexcept
    {
        if (params.inputGain.row != nullptr)
            gain->processChannels(audio, channelCount(), numSamples, params.inputGain);
        if (metering)
            measure(*inputMeter, audio, numSamples);
        if (! enabled)
        {
            delayOnly(audio, numSamples);
            return nullptr;
        }
        if (revision == 0 || revision != keptRevision || numSamples != keptLength
            || compressorParameters.lookAheadSamples != lookAheadSamples)
            assembleCompressorParameters(numSamples, params, knee, revision);
        return &compressorParameters;
    }
    void finishChannels(float* const* audio, std::size_t numSamples,
                        const MultibandCompressorBandParameters& params) noexcept
    {
        if (metering)
            measure(*outputMeter, audio, numSamples);
        if (params.outputGain.row != nullptr)
            outputGainStage->processChannels(audio, channelCount(), numSamples, params.outputGain);
        if (muted || soloMuted)
            silence(audio, numSamples);
    }

    // Whether the meters record. They start again from an empty history, so a reader never
    // sees a peak from before the pause.
    void setMetering(bool on) noexcept
    {
        if (on && ! metering)
        {
            inputMeter->forget();
            outputMeter->forget();
        }
        metering = on;
    }

    std::int32_t sidechained = 0;  // 1: detector is the side-chain signal
    bool enabled = true;           // run the compressor
    bool muted = false;
    bool soloMuted = false;
    std::unique_ptr<DoubleCompressor> compressor;
    std::unique_ptr<Gain> gain;            // input gain
    std::unique_ptr<Gain> outputGainStage;
    std::unique_ptr<PeakMeter> inputMeter;
    std::unique_ptr<PeakMeter> outputMeter;
    std::vector<float> belowThresholdRow;
    std::int32_t lookAheadSamples = 0;

private:
    DoubleCompressorParameters compressorParameters;
    std::uint64_t keptRevision = 0; // compressorParameters' inputs; 0: none kept
    std::size_t keptLength = 0;
    bool metering = true;

    std::size_t channelCount() const noexcept { return static_cast<std::size_t>(channels); }
    // The compressor's record from the band's inputs (the below threshold capped by the above).
    void assembleCompressorParameters(std::size_t numSamples, const MultibandCompressorBandParameters& params,
                                      const ParameterInput& knee, std::uint64_t revision) noexcept;
    void measure(PeakMeter& meter, float* const* audio, std::size_t numSamples) noexcept;
    void silence(float* const* audio, std::size_t numSamples) noexcept;

    // A band whose compressor is off still delays its audio by the look-ahead, through the
    // compressor's own line, so it stays aligned with the other bands and the dry path and
    // the line holds current audio when the compressor is switched back on.
    void delayOnly(float* const* audio, std::size_t numSamples) noexcept;
};

/*
 * Implements one band's setup and its per-block pass; its three steps are also available
 * separately to the engine. The constructor builds the compressor over the engine's shared scratch
 * rows, plus the input and output gains, the two meters and a full-length row for the capped below
 * threshold. processChannels runs the steps in order: startChannels applies input gain and
 * metering, then the compressor reads the detector rows and writes the audio rows, then
 * finishChannels applies output metering, output gain and muting. Each block rebuilds the
 * compressor record, with the below threshold held at or under the above threshold.
 */
#include "engine/dsp/multiband/MultibandCompressorBand.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/vector/VectorOps.h"

// belowThresholdRow is allocated once at kMaxRowLength, so the per-sample minimum in
// assembleCompressorParameters fits any block up to that length without allocating on the audio
// path.
MultibandCompressorBand::MultibandCompressorBand(float* const* scratchRows)
    : compressor(std::make_unique<DoubleCompressor>(scratchRows)),
      gain(std::make_unique<Gain>()),
      outputGainStage(std::make_unique<Gain>()),
      inputMeter(std::make_unique<PeakMeter>(false)),
      outputMeter(std::make_unique<PeakMeter>(false)),
      belowThresholdRow(kMaxRowLength, 0.0f)
{
}

void MultibandCompressorBand::prepare(std::int32_t channelCount, double rate)
{
    // The base prepare runs first; the sub-blocks are then prepared with the same channel count
    // and rate.
    ProcessBlock::prepare(channelCount, rate);
    compressor->prepare(channelCount, rate);
    gain->prepare(channelCount, rate);
    outputGainStage->prepare(channelCount, rate);
}

void MultibandCompressorBand::reset()
{
    compressor->reset();
    gain->reset();
}

void MultibandCompressorBand::processChannels(float* const* audio, float* const* detector, std::size_t n,
                                              MultibandCompressorBandParameters p, ParameterInput knee) noexcept
{
    // The revision is left at its default of 0, so startChannels rebuilds the record on every
    // call. A null return means the compressor is off; the audio was then only delayed, and
    // finishChannels still meters it, applies output gain and applies muting.
    if (const DoubleCompressorParameters* cp = startChannels(audio, n, p, knee))
        compressor->processBand(detector, audio, n, *cp);
    finishChannels(audio, n, p);
}

void MultibandCompressorBand::assembleCompressorParameters(std::size_t n, const MultibandCompressorBandParameters& p,
                                                           const ParameterInput& knee, std::uint64_t revision) noexcept
{
    DoubleCompressorParameters& cp = compressorParameters;
    cp.aboveThreshold = p.aboveThreshold;
    cp.aboveRatio = p.aboveRatio;
    cp.attack = p.attack;
    cp.release = p.release;
    // The below threshold never exceeds the above one.
    const bool steadyThresholds = ! p.belowThreshold.perSample && ! p.aboveThreshold.perSample
                                  && p.belowThreshold.row != nullptr && p.aboveThreshold.row != nullptr;
    // When both thresholds are constant, the cap is computed once from their first samples and
    // passed as a constant. For example, below -40 and above -30 give -40, while below -20 and
    // above -30 give -30.
    if (steadyThresholds)
    {
        const float below = p.belowThreshold.row[0];
        const float above = p.aboveThreshold.row[0];
        belowThresholdRow[0] = below < above ? below : above;
        cp.belowThreshold = { belowThresholdRow[0], nullptr, false };
    }
    else
    {
        // Otherwise the minimum is taken sample by sample over n values from both rows, and the
        // result is marked per-sample.
        VectorOps::minimum(p.belowThreshold.row, p.aboveThreshold.row, belowThresholdRow.data(), n);
        cp.belowThreshold = { 0.0f, belowThresholdRow.data(), true };
    }
    cp.belowRatio = p.belowRatio;
    cp.belowAttack = p.belowAttack;
    cp.belowRelease = p.belowRelease;
    cp.knee = knee;
    // This copy lets startChannels notice a later look-ahead change and reassemble, even when the
    // revision and length match.
    cp.lookAheadSamples = lookAheadSamples;
    keptRevision = revision;
    keptLength = n;
}

void MultibandCompressorBand::measure(PeakMeter& meter, float* const* audio, std::size_t n) noexcept
{
    for (std::size_t c = 0; c < channelCount(); ++c)
        meter.process(audio[c], n, c, {});
}

void MultibandCompressorBand::silence(float* const* audio, std::size_t n) noexcept
{
    for (std::size_t c = 0; c < channelCount(); ++c)
        VectorOps::fill(audio[c], 0.0f, n);
}

void MultibandCompressorBand::delayOnly(float* const* audio, std::size_t n) noexcept
{
    // With no look-ahead there is nothing to delay, so the audio passes through untouched.
    if (lookAheadSamples <= 0)
        return;
    compressor->delayAudio(audio, n, lookAheadSamples);
}

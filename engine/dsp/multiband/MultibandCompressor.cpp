/*
 * Splits each block into three bands with a crossover, compresses the bands in a single
 * `DoubleCompressor::processBands` call, then sums them back and mixes them with a dry signal that
 * has been delayed by the look-ahead. The dry rows come from one of two sources: the dry crossover
 * running on its own, or a sum of the wet crossover's bands taken before compression.
 * `chooseDryPath` picks between these once per call and keeps its choice in `lastDryPath`,
 * `dryOwnFor` and the kept revision. Each call moves the dry delay lines on once through
 * `dryDelayInputs`, and the mix then reads them through `dryDelayOutput`. `prepare` must run
 * before `processChannels`, because it sizes the delay lines and sets the look-ahead in the bands.
 */
#include "engine/dsp/multiband/MultibandCompressor.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/blocks/DoubleCompressor.h"
#include "engine/dsp/vector/VectorDispatch.h"
#include "engine/dsp/vector/VectorOps.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>
#include <cstring>

// Every row is allocated here or in prepare. Each delay line starts as `dryDelayLength` zeros, and
// prepare lengthens it when the rate needs more.
MultibandCompressor::MultibandCompressor()
    : dryDelayRows(maxChannels, std::vector<float>(dryDelayLength, 0.0f)),
      dryDelayCounts(maxChannels, 0),
      dryDelayStarts(maxChannels, 0),
      scratchRows(scratchRowCount, kMaxRowLength),
      workRows(maxChannels, kMaxRowLength),
      wetCrossover(std::make_unique<ThreeBandsEqualizer>()),
      dryCrossover(std::make_unique<ThreeBandsEqualizer>()),
      gain(std::make_unique<Gain>()),
      dryGainStage(std::make_unique<Gain>()),
      outputGainStage(std::make_unique<Gain>()),
      dryWet(std::make_unique<VantorDSP::DryWet>())
{
    // Each band gets a row per channel for the most channels the engine takes.
    for (auto& rows : bandRows)
        rows.resize(maxChannels, kMaxRowLength);
    // After reserving, push_back has no reallocation to fail, so only `new` can throw inside the
    // loop below.
    bands.reserve(bandCount);
    // If the constructor throws, the destructor does not run, so the bands built so far are
    // deleted here before rethrowing.
    try
    {
        // Every band shares the same scratch rows.
        for (std::size_t b = 0; b < bandCount; ++b)
            bands.push_back(new MultibandCompressorBand(scratchRows.buffers()));
    }
    catch (...)
    {
        for (auto* band : bands)
            delete band;
        throw;
    }
    // The wet crossover keeps its bands apart for the compressors. The dry one gives their sum in
    // the row it processes, which is what the own dry path copies into the delay line.
    wetCrossover->sumBands = false;
    dryCrossover->sumBands = true;
    // Linear mode is the one whose dry weight `chooseDryPath` computes in its unheard test.
    dryWet->equalGainMode = false;
}

MultibandCompressor::~MultibandCompressor()
{
    for (auto* band : bands)
        delete band;
}

// Converts the look-ahead from seconds to whole samples, truncating. For example, 0.005 s at 48000
// Hz gives 240 samples.
std::int32_t MultibandCompressor::lookAheadSamplesFor(float seconds, double rate) noexcept
{
    const double samples = static_cast<double>(seconds) * rate;
    // This catches negative, zero and NaN products alike and returns no look-ahead for them.
    if (! (samples > 0.0))
        return 0;
    // The cap keeps the cast within the range of std::int32_t.
    return static_cast<std::int32_t>(std::min(samples, 1.0e9));
}

void MultibandCompressor::prepare(std::int32_t channelCount, double rate)
{
    // The channel count is clamped to 1 or 2, so a request for 6 channels prepares 2.
    ProcessBlock::prepare(std::clamp(channelCount, 1, static_cast<std::int32_t>(maxChannels)), rate);
    // The dry delay holds the longest look-ahead plus a full row, like the bands' lines.
    const std::size_t length = std::max(dryDelayLength, DoubleCompressor::delayLineLength(rate));
    // A line is replaced only when its length changes. Its count and start are positions in the
    // old line, so they are cleared with it.
    for (std::size_t c = 0; c < dryDelayRows.size(); ++c)
        if (dryDelayRows[c].size() != length)
        {
            dryDelayRows[c].assign(length, 0.0f);
            dryDelayCounts[c] = 0;
            dryDelayStarts[c] = 0;
        }
    // This uses `sampleRate` as just set by `ProcessBlock::prepare`, so a change of rate also
    // changes the samples.
    lookAheadSamples = lookAheadSamplesFor(lookAheadSeconds, sampleRate);
    applyLookAheadToBands();
    reset();
    gain->prepare(channels, sampleRate);
    dryGainStage->prepare(channels, sampleRate);
    outputGainStage->prepare(channels, sampleRate);
    wetCrossover->prepare(channels, sampleRate);
    dryCrossover->prepare(channels, sampleRate);
    for (auto* band : bands)
        band->prepare(channels, sampleRate);
    // Set again after the bands' own prepare, so the bands end with this value whatever that
    // prepare does.
    applyLookAheadToBands();
    // A kept revision of 0 matches no record, so the next call chooses the dry path afresh.
    lastDryPath = DryPath::followsWet;
    keptPathRevision = 0;
    dryOwnFor = 0;
}

// The dry and output gain stages and the dry delay lines are not cleared here.
void MultibandCompressor::reset()
{
    // The crossovers keep their memory (see ThreeBandsEqualizer::reset).
    gain->reset();
    dryCrossover->reset();
    wetCrossover->reset();
    for (auto* band : bands)
        band->reset();
}

// The bands and the dry delay read `lookAheadSamples`, so both follow the new value from the next
// call. `dryDelayInputs` pads with silence when the longer delay reaches past the line's older
// samples.
void MultibandCompressor::setLookAhead(float seconds)
{
    lookAheadSeconds = seconds;
    lookAheadSamples = lookAheadSamplesFor(seconds, sampleRate);
    applyLookAheadToBands();
    reset();
}

void MultibandCompressor::applyLookAheadToBands() noexcept
{
    for (auto* band : bands)
        band->lookAheadSamples = lookAheadSamples;
}

// The new start is the previous start plus the previous call's count. The d samples from there are
// the newest d already in the line, and this call's samples go right after them.
void MultibandCompressor::dryDelayInputs(std::size_t n, float** inputs) noexcept
{
    const auto lookAhead = static_cast<std::size_t>(std::max(lookAheadSamples, 0));
    for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c)
    {
        float* line = dryDelayRows[c].data();
        const std::size_t length = dryDelayRows[c].size();
        // Never more than the line holds (the bands' delay lines shorten the same way).
        const std::size_t d = std::min(lookAhead, length - kMaxRowLength);
        std::size_t start = dryDelayStarts[c] + dryDelayCounts[c];
        // For example, with length 8192, d 100, previous start 8000, previous count 50 and n 64:
        // start becomes 8050, and 8050 + 100 + 64 exceeds 8192. The 100 samples from 8050 move to
        // 0 and start becomes 0.
        if (start + d + n > length)
        {
            // After a longer look-ahead the line may end before d older samples: the rest
            // starts silent.
            const std::size_t kept = std::min(d, length - start);
            std::memmove(line, line + start, kept * sizeof(float));
            std::fill(line + kept, line + d, 0.0f);
            start = 0;
        }
        dryDelayStarts[c] = start;
        dryDelayCounts[c] = n;
        // `dryDelayOutput` then reads from start, d samples before this call's input, which gives
        // the delay.
        inputs[c] = line + start + d;
    }
}

namespace
{
// out shares no memory with the band rows, which spares the loop its overlap checks.
VANTOR_VECTOR_CLONES void sumThree(const float* __restrict low, const float* __restrict mid,
                                   const float* __restrict high, float* __restrict out, std::size_t n,
                                   float scale) noexcept
{
    // The unscaled case skips the multiply. Its additions keep the same grouping as the scaled
    // loop.
    if (scale == 1.0f)
        for (std::size_t i = 0; i < n; ++i)
            out[i] = (low[i] + mid[i]) + high[i];
    else
        for (std::size_t i = 0; i < n; ++i)
            out[i] = ((low[i] + mid[i]) + high[i]) * scale;
}

// sumThree for two channels in one pass.
VANTOR_VECTOR_CLONES void sumThreeStereo(const float* __restrict low0, const float* __restrict mid0,
                                         const float* __restrict high0, const float* __restrict low1,
                                         const float* __restrict mid1, const float* __restrict high1,
                                         float* __restrict out0, float* __restrict out1, std::size_t n,
                                         float scale) noexcept
{
    if (scale == 1.0f)
        for (std::size_t i = 0; i < n; ++i)
        {
            out0[i] = (low0[i] + mid0[i]) + high0[i];
            out1[i] = (low1[i] + mid1[i]) + high1[i];
        }
    else
        for (std::size_t i = 0; i < n; ++i)
        {
            out0[i] = ((low0[i] + mid0[i]) + high0[i]) * scale;
            out1[i] = ((low1[i] + mid1[i]) + high1[i]) * scale;
        }
}

// out = dry * dryGain + (((low + mid) + high) * factor) * wetGain: the band sum, the output
// gain (none when factor is null) and a steady mix in one pass, each sample through the
// separate passes' operations in their order. The rows share no memory.
VANTOR_VECTOR_CLONES void mixBands(const float* __restrict low, const float* __restrict mid,
                                   const float* __restrict high, const float* __restrict factor,
                                   const float* __restrict dry, float* __restrict out, std::size_t n, float dryGain,
                                   float wetGain) noexcept
{
    // A null factor means there is no output gain, so the wet sum is weighted by the mix alone.
    if (factor == nullptr)
        for (std::size_t i = 0; i < n; ++i)
            out[i] = dry[i] * dryGain + ((low[i] + mid[i]) + high[i]) * wetGain;
    else
        for (std::size_t i = 0; i < n; ++i)
            out[i] = dry[i] * dryGain + (((low[i] + mid[i]) + high[i]) * factor[i]) * wetGain;
}

// mixBands for two channels in one pass.
VANTOR_VECTOR_CLONES void mixBandsStereo(const float* __restrict low0, const float* __restrict mid0,
                                         const float* __restrict high0, const float* __restrict dry0,
                                         float* __restrict out0, const float* __restrict low1,
                                         const float* __restrict mid1, const float* __restrict high1,
                                         const float* __restrict dry1, float* __restrict out1,
                                         const float* __restrict factor, std::size_t n, float dryGain,
                                         float wetGain) noexcept
{
    if (factor == nullptr)
        for (std::size_t i = 0; i < n; ++i)
        {
            out0[i] = dry0[i] * dryGain + ((low0[i] + mid0[i]) + high0[i]) * wetGain;
            out1[i] = dry1[i] * dryGain + ((low1[i] + mid1[i]) + high1[i]) * wetGain;
        }
    else
        for (std::size_t i = 0; i < n; ++i)
        {
            out0[i] = dry0[i] * dryGain + (((low0[i] + mid0[i]) + high0[i]) * factor[i]) * wetGain;
            // One factor row serves both channels, since the output gain is the same for each.
            out1[i] = dry1[i] * dryGain + (((low1[i] + mid1[i]) + high1[i]) * factor[i]) * wetGain;
        }
}

// An absent row counts as steady at 0 dB. Otherwise the first value stands for the whole block
// when the row is not per sample.
bool steadyGain(const ParameterInput& gain) noexcept { return gain.row == nullptr || ! gain.perSample; }
float steadyGainDb(const ParameterInput& gain) noexcept { return gain.row == nullptr ? 0.0f : gain.row[0]; }
// 0 dB gives exactly 1, so equal gains give a ratio of 1 below.
float linearGain(float db) noexcept
{
    // As Gain computes a constant gain.
    return static_cast<float>(std::exp(static_cast<double>(db) * kDecibelToNeperDouble));
}
} // namespace

// The path is decided before the wet crossover runs this block, so any state copied from it is the
// state from before this block on both sides.
MultibandCompressor::DryPath MultibandCompressor::chooseDryPath(const MultibandCompressorParameters& p,
                                                                std::size_t n) noexcept
{
    // The same inputs as a call that found the dry path unheard or following the wet one:
    // nothing has moved, so it stays so.
    if (p.revision != 0 && p.revision == keptPathRevision && dryWet->equalGainMode == keptPathEqualGainMode)
        return lastDryPath;
    const float inputDb = steadyGainDb(p.inputGain);
    const bool equalGains = steadyGain(p.inputGain) && steadyGain(p.dryGain) && inputDb == steadyGainDb(p.dryGain);
    // The mix's dry weight as DryWet computes it (linear mode).
    bool unheard = false;
    // The dry weight is 1 - m with m clamped to 0..1, so only 100 % and above leave the dry path
    // unheard. At 99.9 % the weight is still nonzero.
    if (! p.dryWet.perSample && p.dryWet.row != nullptr && ! dryWet->equalGainMode)
    {
        float m = p.dryWet.row[0] * 0.01f;
        m = m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
        unheard = m * -1.0f + 1.0f == 0.0f;
    }
    // For example, 1 s at 48000 Hz gives 48000 samples of own running.
    const auto memory = static_cast<std::uint64_t>(crossoverMemorySeconds * sampleRate);

    DryPath path = DryPath::own;
    if (unheard)
    {
        path = DryPath::unheard;
    }
    else if (lastDryPath == DryPath::unheard)
    {
        // Heard again: start from the state the wet crossover's implies.
        dryCrossover->copyMemoryFrom(*wetCrossover, linearGain(steadyGainDb(p.dryGain)) / linearGain(inputDb));
        // The copy is scaled by the dry gain over the input gain, because the wet crossover's
        // state was built from input-gained samples.
        dryOwnFor = memory;
    }
    else if (lastDryPath == DryPath::followsWet)
    {
        if (equalGains)
            path = DryPath::followsWet;
        else
        {
            dryCrossover->copyMemoryFrom(*wetCrossover, 1.0f); // equal until now
            dryOwnFor = memory;
        }
    }
    else if (! equalGains)
    {
        dryOwnFor = memory;
    }
    else if (dryOwnFor == 0)
    {
        path = DryPath::followsWet;
    }
    // The countdown moves only while the gains agree. At 48000 Hz with n 512 it reaches 0 on the
    // 94th call, and the wet path is followed from the 95th.
    if (path == DryPath::own && equalGains)
        dryOwnFor = dryOwnFor > n ? dryOwnFor - n : 0;
    lastDryPath = path;
    // An own path is never kept by revision, because its countdown has to advance on every call.
    keptPathRevision = path != DryPath::own ? p.revision : 0;
    keptPathEqualGainMode = dryWet->equalGainMode;
    return path;
}

// Equal gains give a scale of 1, and a dry gain above the input gain scales the wet sum up.
float MultibandCompressor::unheardDryScale(const MultibandCompressorParameters& p) noexcept
{
    // Kept while both gains stay the same, which is nearly always.
    if (p.revision != 0 && p.revision == dryScaleRevision)
        return keptDryScale;
    const float dryDb = steadyGainDb(p.dryGain);
    const float inputDb = steadyGainDb(p.inputGain);
    // The gains are compared by their bits, so a NaN gain matches itself and does not force a
    // recomputation on each call.
    if (! dryScaleKept || std::bit_cast<std::uint32_t>(dryDb) != std::bit_cast<std::uint32_t>(dryScaleDryDb)
        || std::bit_cast<std::uint32_t>(inputDb) != std::bit_cast<std::uint32_t>(dryScaleInputDb))
    {
        keptDryScale = linearGain(dryDb) / linearGain(inputDb);
        dryScaleDryDb = dryDb;
        dryScaleInputDb = inputDb;
        dryScaleKept = true;
    }
    dryScaleRevision = p.revision;
    return keptDryScale;
}

void MultibandCompressor::processChannels(float* const* main, float* const* sidechain, std::size_t n,
                                          std::size_t start, const MultibandCompressorParameters& p) noexcept
{
    const auto channelCount = static_cast<std::size_t>(channels);
    const DryPath dryPath = chooseDryPath(p, n);
    // Unheard, the dry rows only keep the delay line plausible for when they are heard again.
    const float dryScale = dryPath == DryPath::unheard ? unheardDryScale(p) : 1.0f;

    // Dry path on its own: gain, crossover split and sum, look-ahead.
    std::array<const float*, maxChannels> input {};
    for (std::size_t c = 0; c < channelCount; ++c)
        input[c] = main[c] + start;
    // Dry gain, then the dry crossover in place, then a copy into this call's slot in the delay
    // line.
    if (dryPath == DryPath::own)
    {
        for (std::size_t c = 0; c < channelCount; ++c)
        {
            if (p.dryGain.row != nullptr)
                dryGainStage->processChannelsInto(&input[c], &workRows.buffers()[c], 1, n, p.dryGain);
            else
                VectorOps::copy(input[c], workRows[c], n);
            dryCrossover->process(workRows[c], n, c, p.crossover);
        }
        std::array<float*, maxChannels> dryInput {};
        // Exactly one of the two `dryDelayInputs` calls runs in each call, so the line moves on
        // once per block.
        dryDelayInputs(n, dryInput.data());
        for (std::size_t c = 0; c < channelCount; ++c)
            VectorOps::copy(workRows[c], dryInput[c], n);
    }

    // Wet path: gain and split into the band rows.
    if (p.inputGain.row != nullptr)
        gain->processChannelsInto(input.data(), workRows.buffers(), channelCount, n, p.inputGain);
    else
        for (std::size_t c = 0; c < channelCount; ++c)
            VectorOps::copy(input[c], workRows[c], n);
    // The stereo split writes straight into the band rows. Otherwise each channel is split and its
    // bands are copied out.
    if (channelCount == 2)
        wetCrossover->splitStereo(workRows.buffers(), n, p.crossover, bandRows[0].buffers(), bandRows[1].buffers(),
                                  bandRows[2].buffers());
    else
        for (std::size_t c = 0; c < channelCount; ++c)
        {
            wetCrossover->process(workRows[c], n, c, p.crossover);
            for (std::size_t b = 0; b < bandCount; ++b)
                VectorOps::copy(wetCrossover->band(b), bandRows[b][c], n);
        }
    // Summed here, before the band processing below, while the band rows still hold the wet split.
    // When following the wet path the scale is 1.
    if (dryPath != DryPath::own)
    {
        // The dry crossover's sum, in its order of additions.
        std::array<float*, maxChannels> dryInput {};
        dryDelayInputs(n, dryInput.data());
        sumBands(dryInput.data(), n, dryScale);
    }

    std::array<DoubleCompressor*, bandCount> compressors {};
    std::array<float* const*, bandCount> detectors {};
    std::array<float* const*, bandCount> audio {};
    std::array<const DoubleCompressorParameters*, bandCount> compressorParameters {};
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        MultibandCompressorBand& band = *bands[b];
        band.setMetering(metersWanted); // nobody reads the band meters otherwise
        audio[b] = bandRows[b].buffers();
        // The sidechain drives a band's detector only when sidechaining is on, the band opted in
        // and sidechain rows were given.
        detectors[b] = (sidechainEnabled && band.sidechained == 1 && sidechain != nullptr) ? sidechain : audio[b];
        compressorParameters[b] = band.startChannels(audio[b], n, p.bands[b], p.knee, p.revision);
        // A band for which `startChannels` returns null is passed a null compressor.
        compressors[b] = compressorParameters[b] != nullptr ? band.compressor.get() : nullptr;
    }
    DoubleCompressor::processBands(compressors, detectors, audio, n, compressorParameters);
    for (std::size_t b = 0; b < bandCount; ++b)
        bands[b]->finishChannels(audio[b], n, p.bands[b]);

    // Band sum, output gain and mix.
    const float* outputFactors = p.outputGain.row != nullptr ? outputGainStage->factors(p.outputGain, n) : nullptr;
    // A steady mix fuses the sum, the output gain and the mix into one pass. A per-sample mix goes
    // through `workRows`, which are free again because the dry rows were already copied into the
    // delay line.
    if (! p.dryWet.perSample && p.dryWet.row != nullptr)
    {
        const VantorDSP::DryWet::Gains mix = dryWet->steadyGains(p.dryWet.row[0]);
        if (channelCount == 2)
            mixBandsStereo(bandRows[0][0], bandRows[1][0], bandRows[2][0], dryDelayOutput(0), main[0] + start,
                           bandRows[0][1], bandRows[1][1], bandRows[2][1], dryDelayOutput(1), main[1] + start,
                           outputFactors, n, mix.dry, mix.wet);
        else
            for (std::size_t c = 0; c < channelCount; ++c)
                mixBands(bandRows[0][c], bandRows[1][c], bandRows[2][c], outputFactors, dryDelayOutput(c),
                         main[c] + start, n, mix.dry, mix.wet);
    }
    else
        for (std::size_t c = 0; c < channelCount; ++c)
        {
            float* wet = workRows[c];
            sumThree(bandRows[0][c], bandRows[1][c], bandRows[2][c], wet, n, 1.0f);
            if (outputFactors != nullptr)
                VectorOps::multiply(wet, outputFactors, wet, n);
            dryWet->mixInto(dryDelayOutput(c), wet, main[c] + start, n, p.dryWet.row);
        }

    if (metersWanted)
        publishMeters();
}

// For each channel, this writes the scaled sum of the three band rows into `out`.
void MultibandCompressor::sumBands(float* const* out, std::size_t n, float scale) const noexcept
{
    // One pass, the same additions in the same order as two row additions.
    if (channels == 2)
        sumThreeStereo(bandRows[0][0], bandRows[1][0], bandRows[2][0], bandRows[0][1], bandRows[1][1],
                       bandRows[2][1], out[0], out[1], n, scale);
    else
        for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c)
            sumThree(bandRows[0][c], bandRows[1][c], bandRows[2][c], out[c], n, scale);
}

// A null `meterOut` means there is nowhere to publish, so nothing is read.
void MultibandCompressor::publishMeters() noexcept
{
    if (meterOut == nullptr)
        return;
    const auto channelCount = static_cast<std::size_t>(channels);
    // Each band publishes the louder of its channels, input at index 2b and output at 2b + 1.
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        float in = bands[b]->inputMeter->level(0);
        float out = bands[b]->outputMeter->level(0);
        for (std::size_t c = 1; c < channelCount; ++c)
        {
            in = std::max(in, bands[b]->inputMeter->level(c));
            out = std::max(out, bands[b]->outputMeter->level(c));
        }
        // The editor reads these on its own thread.
        std::atomic_ref<float>(meterOut[2 * b]).store(in, std::memory_order_relaxed);
        std::atomic_ref<float>(meterOut[2 * b + 1]).store(out, std::memory_order_relaxed);
    }
}

// Copies each band's mute flag from `soloState` into the band.
void MultibandCompressor::syncSoloMutes() noexcept
{
    for (std::size_t b = 0; b < bandCount; ++b)
        bands[b]->soloMuted = soloState.soloMuted[b];
}

void MultibandCompressor::applySolo(std::int32_t band) noexcept
{
    soloState.applySolo(band);
    syncSoloMutes();
}

void MultibandCompressor::markSolo(std::int32_t band) noexcept { soloState.markSolo(band); }

void MultibandCompressor::markAllSolo() noexcept { soloState.markAllSolo(); }

// The whole state is replaced before the bands' flags are copied from it.
void MultibandCompressor::setSoloState(const MultibandSoloState& state) noexcept
{
    soloState = state;
    syncSoloMutes();
}

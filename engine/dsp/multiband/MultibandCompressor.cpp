#include "engine/dsp/multiband/MultibandCompressor.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorOps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

MultibandCompressor::MultibandCompressor()
    : dryDelayRows(maxChannels, std::vector<float>(dryDelayLength, 0.0f)),
      dryDelayCounts(maxChannels, 0),
      scratchRows(scratchRowCount, kMaxRowLength),
      workRows(maxChannels, kMaxRowLength),
      plainCrossover(std::make_unique<ThreeBandsEqualizer>()),
      wetCrossover(std::make_unique<ThreeBandsEqualizer>()),
      dryCrossover(std::make_unique<ThreeBandsEqualizer>()),
      gain(std::make_unique<Gain>()),
      dryWet(std::make_unique<VantorDSP::DryWet>())
{
    for (auto& rows : bandRows)
        rows.resize(maxChannels, kMaxRowLength);
    bands.reserve(bandCount);
    try
    {
        for (std::size_t b = 0; b < bandCount; ++b)
            bands.push_back(new MultibandCompressorBand(scratchRows.buffers()));
    }
    catch (...)
    {
        for (auto* band : bands)
            delete band;
        throw;
    }
    plainCrossover->sumBands = false;
    wetCrossover->sumBands = false;
    dryCrossover->sumBands = true;
    dryWet->equalGainMode = false;
}

MultibandCompressor::~MultibandCompressor()
{
    for (auto* band : bands)
        delete band;
}

std::int32_t MultibandCompressor::lookAheadSamplesFor(float seconds, double rate) noexcept
{
    return static_cast<std::int32_t>(static_cast<double>(seconds) * rate);
}

void MultibandCompressor::prepare(std::int32_t channelCount, double rate)
{
    ProcessBlock::prepare(std::clamp(channelCount, 1, static_cast<std::int32_t>(maxChannels)), rate);
    lookAheadSamples = lookAheadSamplesFor(lookAheadSeconds, sampleRate);
    applyLookAheadToBands();
    reset();
    gain->prepare(channels, sampleRate);
    plainCrossover->prepare(channels, sampleRate);
    wetCrossover->prepare(channels, sampleRate);
    dryCrossover->prepare(channels, sampleRate);
    for (auto* band : bands)
        band->prepare(channels, sampleRate);
    applyLookAheadToBands();
    wetPath = {};
    dryPath = {};
}

void MultibandCompressor::reset()
{
    // The crossovers keep their memory (see ThreeBandsEqualizer::reset).
    gain->reset();
    plainCrossover->reset();
    dryCrossover->reset();
    wetCrossover->reset();
    for (auto* band : bands)
        band->reset();
}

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

void MultibandCompressor::delayDry(std::size_t c, std::size_t n) noexcept
{
    float* line = dryDelayRows[c].data();
    const float* dry = workRows[c];
    const auto d = static_cast<std::size_t>(std::max(lookAheadSamples, 0));
    if (d == 0)
    {
        VectorOps::copy(dry, line, n);
    }
    else
    {
        std::memmove(line, line + dryDelayCounts[c], d * sizeof(float));
        VectorOps::copy(dry, line + d, n);
    }
    dryDelayCounts[c] = n;
}

namespace
{
bool steadyGain(const ParameterInput& gain) noexcept { return gain.row == nullptr || ! gain.perSample; }
float steadyGainDb(const ParameterInput& gain) noexcept { return gain.row == nullptr ? 0.0f : gain.row[0]; }
float linearGain(float db) noexcept
{
    // As Gain computes a constant gain.
    return static_cast<float>(std::exp(static_cast<double>(db) * kDecibelToNeperDouble));
}
} // namespace

bool MultibandCompressor::GainedPath::follows(const ParameterInput& gain, std::size_t n, double rate,
                                              ThreeBandsEqualizer& own, const ThreeBandsEqualizer& plain) noexcept
{
    const bool steady = steadyGain(gain);
    const float db = steadyGainDb(gain);
    const bool unchanged = steady && lastSteady && db == lastDb;
    if (! unchanged && ! fresh)
    {
        if (ownFor == 0 && lastSteady)
            own.copyMemoryFrom(plain, linearGain(lastDb));
        ownFor = static_cast<std::uint64_t>(crossoverMemorySeconds * rate);
    }
    fresh = false;
    lastSteady = steady;
    lastDb = db;
    if (ownFor > 0)
    {
        // Counted once the gain holds still.
        if (steady)
            ownFor = ownFor > n ? ownFor - n : 0;
        return false;
    }
    return steady;
}

void MultibandCompressor::processChannels(float* const* main, float* const* sidechain, std::size_t n,
                                          std::size_t start, const MultibandCompressorParameters& p) noexcept
{
    const auto channelCount = static_cast<std::size_t>(channels);
    const auto count = static_cast<std::uint32_t>(n);
    const bool wetFollows = wetPath.follows(p.inputGain, n, sampleRate, *wetCrossover, *plainCrossover);
    const bool dryFollows = dryPath.follows(p.dryGain, n, sampleRate, *dryCrossover, *plainCrossover);
    const float wetGain = linearGain(steadyGainDb(p.inputGain));
    const float dryGain = linearGain(steadyGainDb(p.dryGain));

    for (std::size_t c = 0; c < channelCount; ++c)
    {
        // The plain crossover always runs: the paths follow it again after a change.
        plainCrossover->process(main[c] + start, n, c, p.crossover);

        // Dry path: gain, crossover split and sum, look-ahead.
        if (dryFollows)
        {
            VectorOps::add(plainCrossover->band(0), plainCrossover->band(1), workRows[c], n);
            VectorOps::add(workRows[c], plainCrossover->band(2), workRows[c], n);
            if (dryGain != 1.0f)
                VectorOps::multiplyConstant(workRows[c], dryGain, workRows[c], n);
        }
        else
        {
            VectorOps::copy(main[c] + start, workRows[c], n);
            if (p.dryGain.row != nullptr)
                gain->process(workRows[c], count, { p.dryGain });
            dryCrossover->process(workRows[c], n, c, p.crossover);
        }
        delayDry(c, n);

        // Wet path: gain and split into the band rows.
        const ThreeBandsEqualizer* split = plainCrossover.get();
        if (! wetFollows)
        {
            VectorOps::copy(main[c] + start, workRows[c], n);
            if (p.inputGain.row != nullptr)
                gain->process(workRows[c], count, { p.inputGain });
            wetCrossover->process(workRows[c], n, c, p.crossover);
            split = wetCrossover.get();
        }
        for (std::size_t b = 0; b < bandCount; ++b)
        {
            const float* band = split->band(b);
            if (wetFollows && wetGain != 1.0f)
                VectorOps::multiplyConstant(band, wetGain, bandRows[b][c], n);
            else
                VectorOps::copy(band, bandRows[b][c], n);
        }
    }

    std::array<DoubleCompressor*, bandCount> compressors {};
    std::array<float* const*, bandCount> detectors {};
    std::array<float* const*, bandCount> audio {};
    std::array<const DoubleCompressorParameters*, bandCount> compressorParameters {};
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        MultibandCompressorBand& band = *bands[b];
        audio[b] = bandRows[b].buffers();
        detectors[b] = (sidechainEnabled && band.sidechained == 1 && sidechain != nullptr) ? sidechain : audio[b];
        compressorParameters[b] = band.startChannels(audio[b], n, p.bands[b], p.knee);
        compressors[b] = compressorParameters[b] != nullptr ? band.compressor.get() : nullptr;
    }
    DoubleCompressor::processBands(compressors, detectors, audio, n, compressorParameters);
    for (std::size_t b = 0; b < bandCount; ++b)
        bands[b]->finishChannels(audio[b], n, p.bands[b]);

    for (std::size_t c = 0; c < channelCount; ++c)
    {
        float* wet = workRows[c];
        VectorOps::add(bandRows[0][c], bandRows[1][c], wet, n);
        VectorOps::add(wet, bandRows[2][c], wet, n);
        if (p.outputGain.row != nullptr)
            gain->process(wet, count, { p.outputGain });
        if (! p.dryWet.perSample && p.dryWet.row != nullptr)
            dryWet->mixIntoSteady(dryDelayRows[c].data(), wet, main[c] + start, n, p.dryWet.row[0]);
        else
            dryWet->mixInto(dryDelayRows[c].data(), wet, main[c] + start, n, p.dryWet.row);
    }

    if (metersWanted)
        publishMeters();
}

void MultibandCompressor::publishMeters() noexcept
{
    if (meterOut == nullptr)
        return;
    const auto channelCount = static_cast<std::size_t>(channels);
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

void MultibandCompressor::setSoloState(const MultibandSoloState& state) noexcept
{
    soloState = state;
    syncSoloMutes();
}

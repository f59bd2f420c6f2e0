#include "engine/dsp/multiband/MultibandCompressor.h"

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/vector/VectorOps.h"

#include <algorithm>
#include <atomic>
#include <cstring>

MultibandCompressor::MultibandCompressor()
    : dryDelayRows(maxChannels, std::vector<float>(dryDelayLength, 0.0f)),
      dryDelayCounts(maxChannels, 0),
      scratchRows(scratchRowCount, kMaxRowLength),
      workRows(maxChannels, kMaxRowLength),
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
    wetCrossover->prepare(channels, sampleRate);
    dryCrossover->prepare(channels, sampleRate);
    for (auto* band : bands)
        band->prepare(channels, sampleRate);
    applyLookAheadToBands();
}

void MultibandCompressor::reset()
{
    gain->reset();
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

void MultibandCompressor::processChannels(float* const* main, float* const* sidechain, std::size_t n,
                                          std::size_t start, const MultibandCompressorParameters& p) noexcept
{
    const auto channelCount = static_cast<std::size_t>(channels);
    const auto count = static_cast<std::uint32_t>(n);

    // Dry path: gain, crossover split and sum, look-ahead.
    for (std::size_t c = 0; c < channelCount; ++c)
    {
        VectorOps::copy(main[c] + start, workRows[c], n);
        if (p.dryGain.row != nullptr)
            gain->process(workRows[c], count, { p.dryGain });
        dryCrossover->process(workRows[c], n, c, p.crossover);
        delayDry(c, n);
    }

    // Wet path: gain and split into the band rows.
    for (std::size_t c = 0; c < channelCount; ++c)
    {
        VectorOps::copy(main[c] + start, workRows[c], n);
        if (p.inputGain.row != nullptr)
            gain->process(workRows[c], count, { p.inputGain });
        wetCrossover->process(workRows[c], n, c, p.crossover);
        for (std::size_t b = 0; b < bandCount; ++b)
            VectorOps::copy(wetCrossover->band(b), bandRows[b][c], n);
    }

    for (std::size_t b = 0; b < bandCount; ++b)
    {
        MultibandCompressorBand& band = *bands[b];
        float* const* detector =
            (sidechainEnabled && band.sidechained == 1 && sidechain != nullptr) ? sidechain : bandRows[b].buffers();
        band.processChannels(bandRows[b].buffers(), detector, n, p.bands[b], p.knee);
    }

    for (std::size_t c = 0; c < channelCount; ++c)
    {
        float* wet = workRows[c];
        VectorOps::add(bandRows[0][c], bandRows[1][c], wet, n);
        VectorOps::add(wet, bandRows[2][c], wet, n);
        if (p.outputGain.row != nullptr)
            gain->process(wet, count, { p.outputGain });
        dryWet->mixInto(dryDelayRows[c].data(), wet, main[c] + start, n, p.dryWet.row);
    }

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

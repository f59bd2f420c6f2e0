/*
 * Splits each channel into three bands with four BiquadFilters. lowLowPass and midHighPass share
 * the low crossover, while midLowPass and highHighPass share the high crossover, and the mid band
 * passes through both. A Gain is then applied per band, and process can sum the bands back into
 * data. Designs are cached by the raw bits of both crossover inputs at sample 0. With four stages
 * and at least two channels, channels 0 and 1 run through StereoSplitLanes instead, which keep
 * those channels' section memory and taps between calls, tracked by lanesHoldMemory,
 * lanesHoldDesigns and splitReady. prepare must run before process, splitStereo or copyMemoryFrom,
 * because it creates the filters they dereference.
 */
#include "engine/dsp/blocks/ThreeBandsEqualizer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/BiquadCascade.h"
#include "engine/dsp/vector/VectorOps.h"

ThreeBandsEqualizer::ThreeBandsEqualizer()
{
    // Passed on to the filters in updateDesigns. process and splitStereo write numSamples into
    // these rows, so a call must not exceed kMaxRowLength samples.
    blockSize = kMaxRowLength;
    for (auto& row : bandRows)
        row.assign(kMaxRowLength, 0.0f);
}

void ThreeBandsEqualizer::prepare(std::int32_t channelCount, double rate)
{
    ProcessBlock::prepare(channelCount, rate);
    // New filters use the stages in effect now, and preparedStages records that count for the path
    // choice in process. The flags are cleared without saving the lanes, because their memory
    // belonged to the discarded filters, so the next call redesigns and reloads.
    lowLowPass = std::make_unique<BiquadFilter>(biquadLowPass, stages);
    highHighPass = std::make_unique<BiquadFilter>(biquadHighPass, stages);
    midLowPass = std::make_unique<BiquadFilter>(biquadLowPass, stages);
    midHighPass = std::make_unique<BiquadFilter>(biquadHighPass, stages);
    for (auto* filter : { lowLowPass.get(), highHighPass.get(), midLowPass.get(), midHighPass.get() })
        filter->prepare(channelCount, rate);
    bandGain.prepare(channelCount, rate);
    preparedStages = stages;
    designed = false;
    lanesHoldMemory = false;
    lanesHoldDesigns = false;
    splitReady = false;
}

void ThreeBandsEqualizer::reset()
{
    // The null checks cover a reset before the first prepare.
    for (auto* filter : { lowLowPass.get(), highHighPass.get(), midLowPass.get(), midHighPass.get() })
        if (filter != nullptr)
            filter->reset();
}

float ThreeBandsEqualizer::clampFrequency(float frequency) const noexcept
{
    // Above Nyquist the design turns unstable; NaN falls to the bottom.
    const float top = static_cast<float>(sampleRate / 2.1);
    if (! (frequency >= 20.0f))
        return 20.0f;
    return std::min(frequency, std::max(top, 20.0f));
}

std::uint64_t ThreeBandsEqualizer::designKey(const ThreeBandsEqualizerParameters& params) noexcept
{
    // Comparing bits makes a NaN match itself and tells +0 from -0. The key uses the raw inputs,
    // so two values that clamp to the same frequency still count as a new design.
    return std::bit_cast<std::uint32_t>(params.lowFrequency.at(0))
           | std::uint64_t { std::bit_cast<std::uint32_t>(params.highFrequency.at(0)) } << 32;
}

void ThreeBandsEqualizer::updateDesigns(const ThreeBandsEqualizerParameters& params) noexcept
{
    const std::uint64_t key = designKey(params);
    // designed guards the first call: two +0 crossovers give key 0, which equals the initial
    // designedKey.
    if (designed && key == designedKey)
        return; // the filters already carry these designs
    const float lowFrequency = clampFrequency(params.lowFrequency.at(0));
    const float highFrequency = clampFrequency(params.highFrequency.at(0));
    // The filters' blockSize is set before their designs are updated.
    for (auto* filter : { lowLowPass.get(), highHighPass.get(), midLowPass.get(), midHighPass.get() })
        filter->blockSize = blockSize;
    lowLowPass->updateDesign(lowFrequency, resonanceDb, 0.0f);
    midHighPass->updateDesign(lowFrequency, resonanceDb, 0.0f);
    midLowPass->updateDesign(highFrequency, resonanceDb, 0.0f);
    highHighPass->updateDesign(highFrequency, resonanceDb, 0.0f);
    designed = true;
    designedKey = key;
    // The new taps are not in the lanes yet, so updateLanes must copy them and splitStereo must
    // re-check.
    lanesHoldDesigns = false;
    splitReady = false;
}

BiquadCascade::SplitSections ThreeBandsEqualizer::sectionsOf(std::size_t channel)
{
    // The order lowPass, midHighPass, midLowPass, highPass is the order of the SplitSections
    // fields used in process.
    return { lowLowPass->sectionsOf(channel), midHighPass->sectionsOf(channel), midLowPass->sectionsOf(channel),
             highHighPass->sectionsOf(channel) };
}

void ThreeBandsEqualizer::returnMemoryFromLanes() noexcept
{
    // Copies channels 0 and 1's memory from the lanes back into the filters' sections so those
    // sections are current again.
    if (! lanesHoldMemory)
        return;
    lanes.saveMemory(sectionsOf(0), sectionsOf(1));
    lanesHoldMemory = false;
    splitReady = false;
}

void ThreeBandsEqualizer::updateLanes() noexcept
{
    // The first load brings both memory and taps. After that, only taps are refreshed, and only
    // when updateDesigns has changed them.
    if (! lanesHoldMemory)
    {
        lanes.load(sectionsOf(0), sectionsOf(1)); // with the current designs' taps
        lanesHoldMemory = true;
        lanesHoldDesigns = true;
    }
    else if (! lanesHoldDesigns)
    {
        lanes.setTaps(StereoSplitLanes::lowPath, lowLowPass->getCoefficients());
        lanes.setTaps(StereoSplitLanes::midHighPath, midHighPass->getCoefficients());
        lanes.setTaps(StereoSplitLanes::midLowPath, midLowPass->getCoefficients());
        lanes.setTaps(StereoSplitLanes::highPath, highHighPass->getCoefficients());
        lanesHoldDesigns = true;
    }
}

void ThreeBandsEqualizer::applyBandGain(float* band, std::size_t numSamples, const ParameterInput& gain)
{
    // 0 dB without a row is a factor of exactly 1.
    if (gain.row == nullptr && gain.value == 0.0f)
        return;
    bandGain.process(band, static_cast<std::uint32_t>(numSamples), { gain });
}

void ThreeBandsEqualizer::splitStereo(const float* const* data, std::size_t numSamples,
                                      const ThreeBandsEqualizerParameters& params, float* const* low,
                                      float* const* mid, float* const* high)
{
    const std::size_t n = numSamples;
    // Re-checks when the lanes are not ready or the crossovers moved. Only four stages with two or
    // more channels can use the lanes, so otherwise splitReady stays false.
    if (! splitReady || designKey(params) != designedKey)
    {
        if (preparedStages == 4 && channels >= 2)
        {
            updateDesigns(params);
            updateLanes();
            splitReady = true;
        }
    }
    if (! splitReady)
    {
        // Fallback: with sumBands off, process only fills the band rows and leaves data
        // unread-only, so the const_cast is harmless. Each channel's rows are copied out before
        // the next channel overwrites them. Only channels that exist are filled.
        const bool summing = sumBands;
        sumBands = false;
        for (std::size_t c = 0; c < 2 && c < static_cast<std::size_t>(channels); ++c)
        {
            process(const_cast<float*>(data[c]), n, c, params);  // only read while not summing
            VectorOps::copy(bandRows[lowBand].data(), low[c], n);
            VectorOps::copy(bandRows[midBand].data(), mid[c], n);
            VectorOps::copy(bandRows[highBand].data(), high[c], n);
        }
        sumBands = summing;
        return;
    }
    // Splits both channels in one pass.
    lanes.split(data, low, mid, high, n);

    // 0 dB without a row is a factor of exactly 1 (either zero), in all three bands: the
    // usual case, tested at once.
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    // ORing the pointers is nonzero exactly when any band has a row.
    const bool rows = (reinterpret_cast<std::uintptr_t>(params.lowGain.row)
                       | reinterpret_cast<std::uintptr_t>(params.midGain.row)
                       | reinterpret_cast<std::uintptr_t>(params.highGain.row)) != 0;
    // Shifting left by one drops the sign bit, so +0 and -0 both read as zero. For example, -0.0f
    // is 0x80000000, which becomes 0.
    if (! rows && ((bits(params.lowGain.value) | bits(params.midGain.value) | bits(params.highGain.value)) << 1) == 0)
        return;
    // applyBandGain still skips any single band that is at 0 dB.
    for (std::size_t c = 0; c < 2; ++c)
    {
        applyBandGain(low[c], n, params.lowGain);
        applyBandGain(mid[c], n, params.midGain);
        applyBandGain(high[c], n, params.highGain);
    }
}

void ThreeBandsEqualizer::process(float* data, std::size_t numSamples, std::size_t channel,
                                  ThreeBandsEqualizerParameters params)
{
    const std::size_t n = numSamples;
    float* low = bandRows[lowBand].data();
    float* mid = bandRows[midBand].data();
    float* high = bandRows[highBand].data();

    // This costs one key compare when the crossovers are unchanged.
    updateDesigns(params);

    // Channels 0 and 1 keep their memory in the lanes in this configuration, so they must be split
    // there as well. Otherwise the filters' stale sections would be used.
    if (preparedStages == 4 && channels >= 2 && channel < 2)
    {
        updateLanes();
        lanes.splitChannel(channel, data, low, mid, high, n);
    }
    else if (preparedStages == 4)
    {
        // Other channels at four stages split straight on the filters' sections. Each path's four
        // sections are then passed to sanitise.
        const BiquadCascade::SplitSections sections = sectionsOf(channel);
        BiquadCascade::splitThreeBands(sections.lowPass, sections.midHighPass, sections.midLowPass,
                                       sections.highPass, data, low, mid, high, n);
        for (BiquadState* path : { sections.lowPass, sections.midHighPass, sections.midLowPass, sections.highPass })
            BiquadCascade::sanitise(path, 4);
    }
    else
    {
        // Other stage counts use each filter's own process, with the crossovers clamped and at the
        // fixed resonanceDb.
        const float lowFrequency = clampFrequency(params.lowFrequency.at(0));
        const float highFrequency = clampFrequency(params.highFrequency.at(0));
        const BiquadFilterParameters lowSplit { { lowFrequency, nullptr, false }, { resonanceDb, nullptr, false }, {} };
        const BiquadFilterParameters highSplit { { highFrequency, nullptr, false }, { resonanceDb, nullptr, false }, {} };
        // The mid band is high-passed at the low crossover, then low-passed at the high crossover.
        VectorOps::copy(data, low, n);
        lowLowPass->process(low, n, channel, lowSplit);
        VectorOps::copy(data, mid, n);
        midHighPass->process(mid, n, channel, lowSplit);
        midLowPass->process(mid, n, channel, highSplit);
        VectorOps::copy(data, high, n);
        highHighPass->process(high, n, channel, highSplit);
    }

    applyBandGain(low, n, params.lowGain);
    applyBandGain(mid, n, params.midGain);
    applyBandGain(high, n, params.highGain);

    if (sumBands)
    {
        // data = (low + mid) + high.
        VectorOps::add(low, mid, data, n);
        VectorOps::add(data, high, data, n);
    }
}

void ThreeBandsEqualizer::copyMemoryFrom(const ThreeBandsEqualizer& other, float scale) noexcept
{
    // Our lanes' memory is handed back first, so that the next updateLanes loads the copied
    // sections instead of keeping the old lane memory.
    returnMemoryFromLanes(); // every section's memory is replaced below
    const std::pair<BiquadFilter*, const BiquadFilter*> pairs[] = { { lowLowPass.get(), other.lowLowPass.get() },
                                                                     { highHighPass.get(), other.highHighPass.get() },
                                                                     { midLowPass.get(), other.midLowPass.get() },
                                                                     { midHighPass.get(), other.midHighPass.get() } };
    // Each filter's memory is copied scaled, which covers every channel whose sections are current
    // in the other's filters.
    for (const auto& [mine, theirs] : pairs)
        if (mine != nullptr && theirs != nullptr)
            mine->copyMemoryFrom(*theirs, scale);
    // If the other keeps channels 0 and 1 in its lanes, the values copied above for those channels
    // were stale and are overwritten from its lanes.
    if (! other.lanesHoldMemory || preparedStages != 4 || channels < 2)
        return;
    // The other's channels 0 and 1 live in its lanes.
    for (std::size_t c = 0; c < 2; ++c)
    {
        const BiquadCascade::SplitSections mine = sectionsOf(c);
        // p casts to StereoSplitLanes::Path, which relies on its values 0 .. 3 following this low,
        // midHigh, midLow, high order. Each path has four sections with two delay values each.
        BiquadState* const paths[] = { mine.lowPass, mine.midHighPass, mine.midLowPass, mine.highPass };
        for (std::size_t p = 0; p < 4; ++p)
            for (std::size_t k = 0; k < 4; ++k)
                for (std::size_t i = 0; i < 2; ++i)
                    paths[p][k].delay[i] =
                        other.lanes.memory(static_cast<StereoSplitLanes::Path>(p), c, k, i) * scale;
    }
}

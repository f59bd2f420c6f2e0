#include "engine/dsp/blocks/ThreeBandsEqualizer.h"

#include <algorithm>
#include <utility>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/BiquadCascade.h"
#include "engine/dsp/vector/VectorOps.h"

ThreeBandsEqualizer::ThreeBandsEqualizer()
{
    blockSize = kMaxRowLength;
    for (auto& row : bandRows)
        row.assign(kMaxRowLength, 0.0f);
}

void ThreeBandsEqualizer::prepare(std::int32_t channelCount, double rate)
{
    ProcessBlock::prepare(channelCount, rate);
    lowLowPass = std::make_unique<BiquadFilter>(biquadLowPass, stages);
    highHighPass = std::make_unique<BiquadFilter>(biquadHighPass, stages);
    midLowPass = std::make_unique<BiquadFilter>(biquadLowPass, stages);
    midHighPass = std::make_unique<BiquadFilter>(biquadHighPass, stages);
    for (auto* filter : { lowLowPass.get(), highHighPass.get(), midLowPass.get(), midHighPass.get() })
        filter->prepare(channelCount, rate);
    bandGain.prepare(channelCount, rate);
}

void ThreeBandsEqualizer::reset()
{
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

void ThreeBandsEqualizer::updateDesigns(const ThreeBandsEqualizerParameters& params) noexcept
{
    const float lowFrequency = clampFrequency(params.lowFrequency.at(0));
    const float highFrequency = clampFrequency(params.highFrequency.at(0));
    for (auto* filter : { lowLowPass.get(), highHighPass.get(), midLowPass.get(), midHighPass.get() })
        filter->blockSize = blockSize;
    lowLowPass->updateDesign(lowFrequency, resonanceDb, 0.0f);
    midHighPass->updateDesign(lowFrequency, resonanceDb, 0.0f);
    midLowPass->updateDesign(highFrequency, resonanceDb, 0.0f);
    highHighPass->updateDesign(highFrequency, resonanceDb, 0.0f);
}

void ThreeBandsEqualizer::splitStereo(const float* const* data, std::size_t numSamples,
                                      const ThreeBandsEqualizerParameters& params, float* const* low,
                                      float* const* mid, float* const* high)
{
    const std::size_t n = numSamples;
    if (stages != 4 || channels < 2)
    {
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
    updateDesigns(params);
    const auto sectionsOf = [this](std::size_t c) {
        return BiquadCascade::SplitSections { lowLowPass->sectionsOf(c), midHighPass->sectionsOf(c),
                                              midLowPass->sectionsOf(c), highHighPass->sectionsOf(c) };
    };
    const BiquadCascade::SplitSections left = sectionsOf(0);
    const BiquadCascade::SplitSections right = sectionsOf(1);
    BiquadCascade::splitThreeBandsStereo(left, right, data, low, mid, high, n);
    for (const auto& s : { left, right })
        for (BiquadState* sections : { s.lowPass, s.midHighPass, s.midLowPass, s.highPass })
            BiquadCascade::sanitise(sections, 4);

    const auto n32 = static_cast<std::uint32_t>(n);
    for (std::size_t c = 0; c < 2; ++c)
    {
        bandGain.process(low[c], n32, { params.lowGain });
        bandGain.process(mid[c], n32, { params.midGain });
        bandGain.process(high[c], n32, { params.highGain });
    }
}

void ThreeBandsEqualizer::process(float* data, std::size_t numSamples, std::size_t channel,
                                  ThreeBandsEqualizerParameters params)
{
    const std::size_t n = numSamples;
    float* low = bandRows[lowBand].data();
    float* mid = bandRows[midBand].data();
    float* high = bandRows[highBand].data();

    const float lowFrequency = clampFrequency(params.lowFrequency.at(0));
    const float highFrequency = clampFrequency(params.highFrequency.at(0));
    updateDesigns(params);

    if (stages == 4)
    {
        BiquadState* lowSections = lowLowPass->sectionsOf(channel);
        BiquadState* midHighSections = midHighPass->sectionsOf(channel);
        BiquadState* midLowSections = midLowPass->sectionsOf(channel);
        BiquadState* highSections = highHighPass->sectionsOf(channel);
        BiquadCascade::splitThreeBands(lowSections, midHighSections, midLowSections, highSections, data, low, mid,
                                       high, n);
        for (BiquadState* sections : { lowSections, midHighSections, midLowSections, highSections })
            BiquadCascade::sanitise(sections, 4);
    }
    else
    {
        const BiquadFilterParameters lowSplit { { lowFrequency, nullptr, false }, { resonanceDb, nullptr, false }, {} };
        const BiquadFilterParameters highSplit { { highFrequency, nullptr, false }, { resonanceDb, nullptr, false }, {} };
        VectorOps::copy(data, low, n);
        lowLowPass->process(low, n, channel, lowSplit);
        VectorOps::copy(data, mid, n);
        midHighPass->process(mid, n, channel, lowSplit);
        midLowPass->process(mid, n, channel, highSplit);
        VectorOps::copy(data, high, n);
        highHighPass->process(high, n, channel, highSplit);
    }

    const auto n32 = static_cast<std::uint32_t>(n);
    bandGain.process(low, n32, { params.lowGain });
    bandGain.process(mid, n32, { params.midGain });
    bandGain.process(high, n32, { params.highGain });

    if (sumBands)
    {
        VectorOps::add(low, mid, data, n);
        VectorOps::add(data, high, data, n);
    }
}

void ThreeBandsEqualizer::copyMemoryFrom(const ThreeBandsEqualizer& other, float scale) noexcept
{
    const std::pair<BiquadFilter*, const BiquadFilter*> pairs[] = { { lowLowPass.get(), other.lowLowPass.get() },
                                                                     { highHighPass.get(), other.highHighPass.get() },
                                                                     { midLowPass.get(), other.midLowPass.get() },
                                                                     { midHighPass.get(), other.midHighPass.get() } };
    for (const auto& [mine, theirs] : pairs)
        if (mine != nullptr && theirs != nullptr)
            mine->copyMemoryFrom(*theirs, scale);
}

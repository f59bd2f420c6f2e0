/*
 * Runs each channel through `stages` copies of one biquad design. A per-channel design stamp means
 * taps are rewritten only after a redesign. process splits a call into runs, redesigns per run
 * when inputs change, and hands the channel's sections to BiquadCascade.
 */
#include "engine/dsp/blocks/BiquadFilter.h"

#include <algorithm>
#include <stdexcept>

#include "engine/dsp/blocks/BiquadCascade.h"

BiquadFilter::BiquadFilter(std::int32_t filterType, std::int32_t stageCount) : type(filterType), stages(stageCount) {}

void BiquadFilter::prepare(std::int32_t channelCount, double rate)
{
    ProcessBlock::prepare(channelCount, rate);
    // A new rate forces the next updateDesign to redesign even when the inputs are unchanged.
    if (rate != static_cast<double>(coefficients.sampleRate))
        dirty = true;
    coefficients.sampleRate = static_cast<float>(rate);
    preparedChannels = static_cast<std::size_t>(std::max(channelCount, 0));
    preparedStages = static_cast<std::size_t>(std::max(stages, 0));
    states.assign(preparedChannels * preparedStages, BiquadState {});
    // Stamp 0 never equals design, so each channel's taps are written on first use.
    channelDesigns.assign(preparedChannels, 0);
}

void BiquadFilter::redesign(float frequency, float resonance, float gain) noexcept
{
    computeBiquadCoefficients(coefficients, frequency, resonance, gain, type);
    lastFrequency = frequency;
    lastResonance = resonance;
    lastGain = gain;
    lastType = type;
    dirty = false;
    // Wrapping skips 0, which stays reserved for channels whose taps were never written.
    design = design == UINT32_MAX ? 1 : design + 1;
}

BiquadState* BiquadFilter::sectionsWithNewDesign(std::size_t channel)
{
    if (channel >= preparedChannels)
        throw std::out_of_range("invalid vector subscript");
    BiquadState* sections = states.data() + channel * preparedStages;
    channelDesigns[channel] = design;
    // Only the taps change here; each section's delay memory is kept across a redesign.
    for (std::size_t s = 0; s < preparedStages; ++s)
    {
        float* taps = sections[s].taps;
        taps[0] = coefficients.b0;
        taps[1] = coefficients.b1;
        taps[2] = coefficients.b2;
        taps[3] = 1.0f;
        taps[4] = coefficients.a1;
        taps[5] = coefficients.a2;
    }
    return sections;
}

void BiquadFilter::process(float* data, std::size_t numSamples, std::size_t channel, BiquadFilterParameters params)
{
    const bool designPerRun = params.frequency.perSample && params.resonance.perSample;
    // Example: blockSize 32 with 100 samples gives runs at 0, 32, 64 and 96, the last one 4
    // samples long.
    const std::size_t run = designPerRun && blockSize > 0 ? std::min(blockSize, numSamples) : numSamples;
    if (numSamples == 0)
    {
        (void) sectionsOf(channel);
        return;
    }
    BiquadState* sections = nullptr;
    for (std::size_t t = 0; t < numSamples; t += run)
    {
        const std::size_t m = std::min(run, numSamples - t);
        updateDesign(params.frequency.at(t), params.resonance.at(t), params.gain.at(t));
        sections = sectionsOf(channel);
        BiquadCascade::processSeries(sections, preparedStages, data + t, m);
    }
    // sections is non-null here because numSamples > 0 ran the loop at least once.
    BiquadCascade::sanitise(sections, preparedStages);
}

void BiquadFilter::copyMemoryFrom(const BiquadFilter& other, float scale) noexcept
{
    // Only the overlapping sections are copied; any others keep their own memory.
    const std::size_t count = std::min(states.size(), other.states.size());
    for (std::size_t k = 0; k < count; ++k)
    {
        states[k].delay[0] = other.states[k].delay[0] * scale;
        states[k].delay[1] = other.states[k].delay[1] * scale;
    }
}

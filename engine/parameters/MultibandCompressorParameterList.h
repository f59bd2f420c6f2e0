/*
 * Names the 63 slot indices of the three-band compressor and declares the catalogue of 38 setting
 * templates, along with the list class that builds its slots from them. The global controls take
 * 0..12, each band twelve consecutive slots from bandBase, the sidechain 49..61 and the band
 * selector 62. buildParameterSettings must fill a catalogue before its templates can be handed to
 * parameters, which is the order the list's constructor follows.
 */
#pragma once

#include "engine/parameters/ParameterList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Parameter indices of the three-band compressor (slots of MultibandCompressorParameterList).
struct MultibandCompressorParameterIndex
{
    static constexpr std::int32_t dryWet = 0;
    static constexpr std::int32_t inputGain = 1;
    static constexpr std::int32_t outputGain = 2;
    static constexpr std::int32_t dryGain = 3;
    static constexpr std::int32_t attackFactor = 4;
    static constexpr std::int32_t releaseFactor = 5;
    static constexpr std::int32_t knee = 6;
    static constexpr std::int32_t belowCompressorAttackExpander = 7;
    static constexpr std::int32_t lookAhead = 8;
    static constexpr std::int32_t limiterOnOff = 9;
    static constexpr std::int32_t lowBandFrequency = 10;
    static constexpr std::int32_t highBandFrequency = 11;
    static constexpr std::int32_t multibandCompressorView = 12;

    // Each band repeats twelve slots from its base; add these offsets.
    static constexpr std::int32_t lowBandBase = 13;
    static constexpr std::int32_t midBandBase = 25;
    static constexpr std::int32_t highBandBase = 37;
    static constexpr std::int32_t bandStride = 12;
    static constexpr std::int32_t compressorStateOffset = 0;
    static constexpr std::int32_t aboveThresholdOffset = 1;
    static constexpr std::int32_t aboveRatioOffset = 2;
    static constexpr std::int32_t belowThresholdOffset = 3;
    static constexpr std::int32_t belowRatioOffset = 4;
    static constexpr std::int32_t attackOffset = 5;
    static constexpr std::int32_t releaseOffset = 6;
    static constexpr std::int32_t bandInputOffset = 7;
    static constexpr std::int32_t bandOutputOffset = 8;
    static constexpr std::int32_t muteOffset = 9;
    static constexpr std::int32_t soloOffset = 10;
    static constexpr std::int32_t viewOffset = 11;

    static constexpr std::int32_t sidechainMode = 49;
    static constexpr std::int32_t lowBandSidechainState = 50;  // mid 51, high 52
    static constexpr std::int32_t sidechainGain = 53;
    static constexpr std::int32_t sidechainListen = 54;
    static constexpr std::int32_t sidechainMeter = 55;
    static constexpr std::int32_t sidechainHighPassState = 56;
    static constexpr std::int32_t sidechainLowPassState = 57;
    static constexpr std::int32_t sidechainHighPassFrequency = 58;
    static constexpr std::int32_t sidechainHighPassResonance = 59;
    static constexpr std::int32_t sidechainLowPassFrequency = 60;
    static constexpr std::int32_t sidechainLowPassResonance = 61;
    static constexpr std::int32_t bandSelector = 62;

    // One past the highest index, 62; the list's slots vector is sized to this.
    static constexpr std::int32_t slotCount = 63;

    // Band 0, 1 and 2 give 13, 25 and 37, and adding an offset picks one slot: bandBase(1) plus
    // attackOffset is 30, MidBandAttack. The result is a band slot only for band 0..2.
    static constexpr std::int32_t bandBase(std::int32_t band) noexcept { return lowBandBase + band * bandStride; }
};

// The 38 setting templates the product's parameters are made from.
struct ParameterSettingsCatalogue
{
    // This also sizes kTemplateRows, whose rows fill templates 0..37 by position.
    static constexpr std::size_t templateCount = 38;
    std::array<ParameterSettings, templateCount> templates;
};

// Fills every template of the catalogue.
void buildParameterSettings(ParameterSettingsCatalogue& catalogue);

// The 63 slots of the three-band compressor: 58 host parameters and five editor-only slots.
class MultibandCompressorParameterList : public ParameterList
{
public:
    MultibandCompressorParameterList();

    // OutputGain and the three band output slots, in that order.
    std::vector<std::size_t> outputGainIndices() const override;
    std::vector<std::size_t> randomiseSkipList() const override;
};

// The band attack and release parameters whose effective values the editor shows
// (sorted by index).
const std::vector<std::size_t>& displayValueParameters();

#pragma once

#include "engine/dsp/FilterDSPKernel.h"
#include "engine/dsp/ParameterBufferList.h"
#include "engine/dsp/blocks/BiquadFilter.h"
#include "engine/dsp/blocks/BufferArray.h"
#include "engine/dsp/blocks/Gain.h"
#include "engine/dsp/blocks/PeakMeter.h"
#include "engine/dsp/blocks/Waveshaper.h"
#include "engine/dsp/multiband/MultibandCompressor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Everything between the host's buses and the multiband engine: side-chain routing and
// filtering, the attack and release shifts, limiter and output. Kept apart from the engine
// so that the engine sees plain rows and ready-made parameter records and can be tested
// and timed on its own.
//
// Buses (tables written by the processor before every process call): input 0 main,
// input 1 side-chain, output 0 main. A missing table or a null channel is silence.
//
// Threads: parameterChanged may run on any thread, concurrently with process. It only
// records switch values in atomics; process takes them over at its start, on the audio
// thread, so the engine's modes never change in the middle of a sub-block.
class MultibandCompressorDSPKernel : public FilterDSPKernel
{
public:
    static constexpr std::size_t bandCount = MultibandCompressor::bandCount;
    static constexpr std::size_t maxChannels = MultibandCompressor::maxChannels;

    MultibandCompressorDSPKernel();
    ~MultibandCompressorDSPKernel() override;

    void reset(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) override;
    float randomParameterValue(std::map<std::int32_t, float> chosen, std::int32_t index, float value) override;
    void prepare() override;
    void process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) override;
    void parameterChanged(std::int32_t index, float value) override;
    // The look-ahead that the next process call runs with, in samples.
    int getLatencySamples() override;
    int latencySamplesAt(double rate) override;
    // The band levels at -120 dB and the side-chain meter at the floor of its offset scale.
    void silenceMeters() noexcept override;

    // Audio thread (or while no audio runs): the below section of band b runs unless the
    // band is side-chained while a source is selected.
    void updateBandSidechainRouting(std::int32_t band) noexcept;
    // Audio thread (or while no audio runs): look-ahead index 0, 1 or 2.
    void setLookAhead(std::int32_t index);

    std::unique_ptr<ParameterBufferList> parameterRows;
    std::unique_ptr<MultibandCompressor> engine;
    std::array<bool, bandCount> bandSidechain { false, false, false };
    std::int32_t sidechainSource = 0;  // 0 off, 1 main input, 2 side-chain input
    std::unique_ptr<Gain> sidechainGain;
    std::unique_ptr<Waveshaper> limiter;
    std::unique_ptr<BiquadFilter> sidechainHighPass;
    std::unique_ptr<BiquadFilter> sidechainLowPass;
    std::unique_ptr<PeakMeter> sidechainMeter;
    std::vector<float> highPassFrequencyRow;  // Hz
    std::vector<float> lowPassFrequencyRow;   // Hz
    std::array<std::vector<float>, bandCount> belowAttackRows;   // ms
    std::array<std::vector<float>, bandCount> belowReleaseRows;  // ms
    std::array<bool, bandCount> steadyAttack {};   // after the attack factor
    std::array<bool, bandCount> steadyRelease {};
    bool lowPassOn = false;
    bool highPassOn = false;
    bool listen = false;
    BufferArray<float> sidechainRows;
    std::vector<float> lookAheadTable { 0.0f, 0.002f, 0.005f };  // seconds
    std::int32_t lookAheadIndex = 0;
    float belowAttackMultiplier = 2.0f;
    bool limiterOn = false;

private:
    // Switch values handed from parameterChanged to the audio thread.
    struct PendingSwitches
    {
        std::atomic<bool> attackExpander { false };
        std::atomic<bool> limiter { false };
        std::atomic<bool> listen { false };
        std::atomic<bool> highPass { false };
        std::atomic<bool> lowPass { false };
        std::array<std::atomic<bool>, bandCount> bandEnabled { true, true, true };
        std::array<std::atomic<bool>, bandCount> bandMuted { false, false, false };
        std::array<std::atomic<bool>, bandCount> bandSidechain { false, false, false };
        std::atomic<std::int32_t> sidechainSource { 0 };
        std::atomic<std::int32_t> lookAheadIndex { 0 };
        std::atomic<std::uint32_t> lookAheadRequests { 0 };  // every LookAhead change counts, even to the same value
        std::atomic<std::uint32_t> solo { MultibandSoloState {}.pack() };
        // Raised after every store above, so that the audio thread reads them only when
        // one has changed.
        std::atomic<std::uint32_t> changes { 0 };
    };

    // Side-chain filters: the sections while their settings hold still, designed once per
    // change of the settings. Between calls their taps and memory live here, in the order
    // the steady pass reads them; the memory goes back to the filters' sections before
    // those run on their own (see returnSidechainMemory).
    struct SteadySidechainFilters
    {
        bool valid = false;  // holds the sections; cleared when the filters were built afresh
        bool highPass = false, lowPass = false;
        alignas(16) std::array<std::uint32_t, 4> settings {};  // the four setting rows at the design, as bits
        std::size_t count = 0;  // sections per channel in series
        std::array<BiquadState*, 2> left {}, right {};  // the filters' own sections, in series order
        // Copies of the sections, taps and memory (left first, left second, right first, right
        // second in series); the memory is current here, not in the filters'.
        std::array<BiquadState, 4> lanes {};
    };

    // Takes over the switches when one changed since the last call (always when forced).
    void applyPendingSwitches(bool force = false);
    // parameterChanged's work: records one switch value in `pending`.
    void storeSwitch(std::int32_t index, float value);
    void processPiece(std::size_t n, std::size_t start, std::int32_t busIndex) noexcept;
    void routeSidechain(std::size_t n, std::size_t start) noexcept;
    void filterSidechain(std::size_t n) noexcept;
    void computeEffectiveTimes(std::size_t n) noexcept;
    void assembleParameters(MultibandCompressorParameters& p) noexcept;
    void writeOutput(std::size_t n, std::size_t start) noexcept;
    float* row(std::int32_t index) noexcept { return parameterRows->row(0, static_cast<std::size_t>(index)); }
    // Whether a parameter's row holds one value throughout this sub-block.
    bool steady(std::int32_t index) const noexcept
    {
        const auto i = static_cast<std::size_t>(index);
        return i < parameterRows->rows.size() && parameterRows->rows[i]->constant;
    }
    // A parameter as an input: its row, marked constant while it holds still so that
    // blocks convert it once instead of per sample.
    ParameterInput param(std::int32_t index) noexcept;
    // Both side-chain filters, both channels, in one pass, when their settings hold still
    // and there are two channels; false (and nothing done) otherwise.
    bool filterSidechainSteady(std::size_t n) noexcept;
    // The side-chain filters following their setting rows, each channel on its own.
    void filterSidechainRows(std::size_t n) noexcept;
    // Gives the memory held in steadyFilters back to the filters' sections, which the row
    // path runs; the record then holds nothing.
    void returnSidechainMemory() noexcept;
    std::size_t activeChannels() const noexcept { return static_cast<std::size_t>(engine->channels); }

    PendingSwitches pending;
    std::uint32_t appliedLookAheadRequests = 0;
    std::uint32_t appliedChanges = 0;
    SteadySidechainFilters steadyFilters;
    std::vector<std::size_t> displayParameters;
    BufferArray<float> silentRows;        // stands in for missing main channels
    std::vector<float> meterSilence;      // a meter window of zeros
    bool sidechainMetered = false;        // the side-chain meter ran on the last piece
    std::array<float*, maxChannels> mainChannels {};
    MultibandCompressorParameters engineParameters;
    // Per-call state around the engine.
    // The latency of each look-ahead index at the engine's rate, in samples; set on prepare.
    std::array<std::atomic<int>, 3> latencyForIndex {};
    void tabulateLatencies() noexcept;
    ParameterInput sidechainGainDb;  // dB, as taken on the last render that changed the rows
    bool sidechainGainUnity = false;  // it is a steady 0 dB
    std::size_t assembledLength = 0;  // piece length engineParameters was assembled for; 0: none
    float assembledAttackMultiplier = 0.0f;
};

#pragma once

#include "engine/parameters/ParameterList.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

class ParameterBufferList;

// Base of every DSP kernel: owns the parameter list, turns parameter changes into
// per-sample ramps and publishes display values for the editor.
//
// Threads:
// - setParameter / getParameterValue: any thread (host parameter threads, message thread).
//   Continuous parameters hand their targets over lock-free; the audio thread applies them
//   at the start of the next render. Switch-like parameters store their value atomically
//   and call parameterChanged on the calling thread, so every override of parameterChanged
//   must be safe to call from any thread, concurrently with process.
// - process, reset, renderParameterBuffers, writeDisplayValues: audio thread.
// - prepare, bindParameterList, randomiseParameters, seedRandom*: message thread.
// - uiValues / uiFlags are written on the audio thread; read them through std::atomic_ref
//   (readUiValue / readUiFlag) on other threads.
class DSPKernel
{
public:
    DSPKernel();
    virtual ~DSPKernel();
    DSPKernel(const DSPKernel&) = delete;
    DSPKernel& operator=(const DSPKernel&) = delete;

    virtual void reset(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) = 0;
    // Lets a kernel bend a random plain value; `chosen` holds the values drawn so far.
    virtual float randomParameterValue(std::map<std::int32_t, float> chosen, std::int32_t index, float value);
    virtual std::string linkTargetName(std::string name);
    // Called after sampleRate, channelCount and minimumRampLength were written.
    virtual void prepare();
    virtual void resetNotes();
    // Runs a pending reset; overrides call it first.
    virtual void process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex);
    virtual void handleMidiMessage(const std::uint8_t* data, std::int32_t size, std::int64_t timeValue,
                                   std::int64_t samplePosition);
    // Receives switch-like values (unclamped, unscaled). Any thread: see above.
    virtual void parameterChanged(std::int32_t index, float value) = 0;
    virtual int getLatencySamples();
    // The latency, in samples, getLatencySamples will give once prepared at rate (Hz)
    // with the settings of the moment; nothing is prepared. Any thread but the audio thread.
    virtual int latencySamplesAt(double rate);
    // value in plain units. Ramped parameters glide over max(rampSamples, minimumRampLength)
    // samples. NaN is refused (returns false, nothing changes); infinities clamp.
    // Throws std::out_of_range("invalid vector subscript") for an index outside the list and
    // std::invalid_argument for a slot that holds no Parameter.
    virtual bool setParameter(std::int32_t index, float value, std::uint64_t rampSamples);
    // Sets every meter among the display values to what it reads for silence, so that an
    // editor shows no level before a block has measured one. Message thread, while
    // displayEnabled is clear (no block writes the meters then); kernels without meters
    // have nothing to do.
    virtual void silenceMeters() noexcept;

    // floor(rate as float * 0.02f) in double precision: 881 at 44.1 kHz, 959 at 48 kHz.
    static std::uint64_t minimumRampLengthFor(double sampleRate) noexcept;

    // Takes ownership of the list; sizes uiValues/uiFlags and resolves links. Once only.
    void bindParameterList(ParameterList* list);
    // The plain value last set (the target, not the ramp's position).
    float getParameterValue(std::int32_t index) const;
    // Applies pending targets and lets every ramp rest on its target (after the defaults).
    void settleParameterRamps() noexcept;
    void renderParameterBuffers(std::uint64_t numSamples, ParameterBufferList& rows) noexcept
    {
        if (parameterList != nullptr)
            parameterList->renderParameterBuffers(numSamples, rows);
    }
    void writeDisplayValues(ParameterBufferList& rows, const std::vector<std::size_t>& displayParameters) noexcept;
    // Random plain values for every parameter not skipped; sets resetPending.
    std::vector<std::pair<Parameter*, float>> randomiseParameters();
    void seedRandom(std::uint32_t seed);
    void seedRandomFromTime();  // the processor's prepare step calls this

    float readUiValue(std::size_t index, std::size_t offset) const noexcept;
    std::uint8_t readUiFlag(std::size_t index) const noexcept;

    // Host transport (audio thread).
    double tempo = 120.0;
    double timeSignatureNumerator = 4.0;
    std::int32_t timeSignatureDenominator = 4;
    double positionInQuarterNotes = 0.0;
    bool isPlaying = false;
    double positionInSamples = 0.0;
    double loopStart = 0.0;
    double loopEnd = 0.0;

    float** outputChannels = nullptr;  // instruments only
    float inverseNyquist = 0.0f;
    float nyquist = 0.0f;
    std::atomic<std::uint64_t> minimumRampLength { 0 };  // samples
    double sampleRate = 44100.0;
    std::int32_t channelCount = 2;
    std::vector<float*> uiValues;          // owning; null for slots without display values
    std::vector<std::uint8_t*> uiFlags;    // owning; one byte per slot
    // Display values and meters are written only while set (an editor is open).
    std::atomic<bool> displayEnabled { false };
    ParameterList* parameterList = nullptr;  // owned
    bool listBound = false;
    bool defaultsApplied = false;
    std::atomic<bool> resetPending { false };

protected:
    Parameter& parameterForIndex(std::int32_t index) const;
    // process's own work, for overrides that call it inline: runs a pending reset.
    void runPendingReset(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex)
    {
        // A plain load first: the exchange is a locked instruction, and resets are rare.
        if (resetPending.load(std::memory_order_relaxed) && resetPending.exchange(false, std::memory_order_acq_rel))
            reset(numSamples, startSample, busIndex);
    }

private:
    std::mt19937 randomGenerator;
};

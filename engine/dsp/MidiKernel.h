#pragma once

#include "engine/dsp/DSPKernel.h"
#include "engine/dsp/NotesState.h"

#include <array>
#include <cstdint>
#include <vector>

// A kernel with MIDI input: held notes, pedal, bends, pressure and a few controllers.
// MIDI state changes only on the audio thread (and in prepare while audio is stopped).
class MidiKernel : public DSPKernel
{
public:
    static constexpr int kChannels = 16;

    MidiKernel();

    void prepare() override;
    void resetNotes() override;
    void process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) override;
    // One short message; messages shorter than their status needs are ignored.
    void handleMidiMessage(const std::uint8_t* data, std::int32_t size, std::int64_t timeValue,
                           std::int64_t samplePosition) override;

    virtual void onNoteOn(std::int64_t /*timeValue*/) {}
    virtual void onNoteOff(std::int64_t /*timeValue*/) {}
    virtual void onReleaseVelocity() {}
    virtual void onPitchBend() {}
    virtual void onChannelPitchBend() {}
    virtual void onTimbre() {}
    virtual void onPressure(float /*value*/) {}
    virtual void onSlide() {}
    virtual void onModWheel() {}
    virtual void onController113() {}
    virtual void onController114() {}
    virtual void onMidiBlock() {}
    virtual bool isMidiEnabled() const { return true; }

    NotesState notes;
    float pitchBend = 0.0f;     // channel 1, -1..1
    float modWheel = 0.0f;      // 0..1
    float controller113 = 0.0f; // -1..1
    float controller114 = 0.0f; // -1..1
    bool midiChanged = false;
    std::array<float, kChannels> releaseVelocity {};      // 0..1
    std::array<float, kChannels> channelPitchBend {};     // semitones, -48..48
    std::array<float, kChannels> channelPressure {};      // 0..1
    std::array<float, kChannels> channelTimbre {};
    std::array<float, kChannels> channelController75 {};  // -1..1
    float velocityCurveAmount = 0.0f;  // 0 = linear
    float keyCurveAmount = 0.0f;
    float priorityCurveAmount = 0.0f;
    bool relativeTimbre = false;       // controller 74 relative to its value at note-on
    std::array<float, kChannels> noteOnTimbre {};
    std::array<float, kChannels> currentTimbre {};
    // Packed output messages: status | data1 << 8 | data2 << 16 | samplePosition << 32.
    std::vector<std::uint64_t> outputMidiQueue;

private:
    void clearNotes();
    void handleController(std::int32_t channel, std::int32_t controller, std::int32_t value);
    void handleTimbre(std::int32_t channel, std::int32_t value);
};

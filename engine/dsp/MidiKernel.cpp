/*
 * Turns short channel MIDI messages into kernel state: held notes and the sustain pedal (through
 * NotesState), per-channel pitch bend, pressure, release velocity, timbre and controller 75, plus
 * global bend and controllers. Each change calls one of the virtual on... hooks right away. Note
 * and pedal changes also set midiChanged, and the next process call for bus 0 then fires a fixed
 * set of hooks once and clears the flag. Kernels that disable MIDI skip all message handling and
 * note clearing.
 */
#include "engine/dsp/MidiKernel.h"

#include "engine/dsp/vector/VectorOps.h"

#include <algorithm>

namespace
{
// Maps a 7-bit value 0..127 to 0..1.
float unit(std::int32_t value) noexcept { return static_cast<float>(value) / 127.0f; }

float bipolar(std::int32_t value) noexcept
{
    // 0 maps to -1, 64 to 0 and 127 to 1; the two halves use different divisors so both ends land
    // exactly.
    return value < 64 ? static_cast<float>(value - 64) / 64.0f : static_cast<float>(value - 64) / 63.0f;
}

// Bytes a channel message needs, status included; 0 for messages this kernel ignores.
std::int32_t messageLength(std::uint8_t status) noexcept
{
    switch (status & 0xF0)
    {
        case 0x80: case 0x90: case 0xB0: case 0xE0: return 3;
        case 0xD0: return 2;
        // Polyphonic pressure, program change and system messages fall here and are dropped.
        default: return 0;
    }
}
}  // namespace

MidiKernel::MidiKernel()
{
    // The kernel's curve amounts are linked by pointer, so later changes to these fields reach
    // NotesState's next note-on.
    notes.keyCurve = &keyCurveAmount;
    notes.priorityCurve = &priorityCurveAmount;
}

void MidiKernel::clearNotes()
{
    if (!isMidiEnabled())
        return;
    notes.clear();
    notes.sustain = false;
    midiChanged = true;
}

void MidiKernel::prepare() { clearNotes(); }

void MidiKernel::resetNotes()
{
    clearNotes();
    reset(0, 0, 0);
}

void MidiKernel::process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex)
{
    DSPKernel::process(numSamples, startSample, busIndex);
    // After the base class has run, the kernel's output channels are cleared from startSample for
    // numSamples samples; null channels are skipped.
    if (outputChannels != nullptr)
    {
        for (std::int32_t c = 0; c < channelCount; ++c)
            if (outputChannels[c] != nullptr)
                VectorOps::fill(outputChannels[c] + startSample, 0.0f, static_cast<std::size_t>(numSamples));
    }
    if (busIndex == 0 && isMidiEnabled() && midiChanged)
    {
        onMidiBlock();
        onChannelPitchBend();
        // The once-per-block refresh passes channel 0's pressure.
        onPressure(channelPressure[0]);
        onTimbre();
        midiChanged = false;
    }
}

void MidiKernel::handleMidiMessage(const std::uint8_t* data, std::int32_t size, std::int64_t timeValue,
                                   std::int64_t /*samplePosition*/)
{
    if (!isMidiEnabled() || data == nullptr || size < 1)
        return;
    const std::uint8_t status = data[0];
    const std::int32_t length = messageLength(status);
    if (length == 0 || size < length)
        return;
    // A data byte with its top bit set means the message is malformed, so the whole message is
    // dropped.
    for (std::int32_t i = 1; i < length; ++i)
        if (data[i] >= 128)
            return;
    const std::int32_t c = status & 0x0F;
    const std::size_t ch = static_cast<std::size_t>(c);
    const std::int32_t d1 = data[1];
    const std::int32_t d2 = length > 2 ? data[2] : 0;

    switch (status & 0xF0)
    {
        case 0x80:
            notes.noteOff(d1);
            // onNoteOff runs before this channel's release velocity is stored, so the hook still
            // sees the previous value.
            onNoteOff(timeValue);
            midiChanged = true;
            releaseVelocity[ch] = unit(d2);
            onReleaseVelocity();
            break;
        case 0x90:
            // A note-on clears the channel's slide and release velocity and records the current
            // timbre, which relative timbre is measured from.
            channelController75[ch] = 0.0f;
            onSlide();
            releaseVelocity[ch] = 0.0f;
            onReleaseVelocity();
            noteOnTimbre[ch] = currentTimbre[ch];
            if (relativeTimbre)
                channelTimbre[ch] = 0.0f;
            onTimbre();
            // Velocity 0 counts as a note-off, as MIDI defines it.
            if (d2 > 0)
            {
                std::int32_t velocity = d2;
                if (velocityCurveAmount != 0.0f)
                    velocity = static_cast<std::int32_t>(std::max(1.0f, 127.0f * shapeCurve(unit(d2), velocityCurveAmount)));
                notes.noteOn(d1, velocity, c);
                onNoteOn(timeValue);
            }
            else
            {
                notes.noteOff(d1);
                onNoteOff(timeValue);
            }
            midiChanged = true;
            break;
        case 0xB0:
            handleController(c, d1, d2);
            break;
        case 0xD0:
        {
            // Pressure is squared: a value of 64 gives about 0.254.
            const float pressure = unit(d1) * unit(d1);
            channelPressure[ch] = pressure;
            onPressure(pressure);
            break;
        }
        case 0xE0:
            if (c > 0)
            {
                // Channels 2..16 read the full 14-bit bend and map it to ±48 semitones: 8192 gives
                // 0, 0 gives -48 and 16383 about +47.99.
                channelPitchBend[ch] = (static_cast<float>(d2 * 128 + d1) / 16384.0f - 0.5f) * 2.0f * 48.0f;
                onChannelPitchBend();
            }
            else
            {
                // Channel 1 uses only the upper 7 bits, mapped to -1..1.
                pitchBend = bipolar(d2);
                onPitchBend();
            }
            break;
        default:
            break;
    }
}

void MidiKernel::handleTimbre(std::int32_t channel, std::int32_t value)
{
    const auto ch = static_cast<std::size_t>(channel);
    currentTimbre[ch] = unit(value);
    if (relativeTimbre)
        channelTimbre[ch] = std::clamp((unit(value) - noteOnTimbre[ch]) * 2.0f, -1.0f, 1.0f);
    else
        channelTimbre[ch] = std::clamp(unit(value), 0.0f, 1.0f);
    onTimbre();
}

void MidiKernel::handleController(std::int32_t channel, std::int32_t controller, std::int32_t value)
{
    switch (controller)
    {
        case 1:
            modWheel = unit(value);
            onModWheel();
            break;
        case 64:
            // The pedal counts as down from value 64 upward (64/127 is just over 0.5).
            notes.setSustain(unit(value) > 0.5f);
            midiChanged = true;
            break;
        case 74:
            handleTimbre(channel, value);
            break;
        case 75:
            // Slide is applied only while some note held on that channel is in the list, sustained
            // ones included.
            if (std::any_of(notes.heldNotes.begin(), notes.heldNotes.end(),
                            [channel](const HeldNote& held) { return held.channel == channel; }))
            {
                channelController75[static_cast<std::size_t>(channel)] = bipolar(value);
                onSlide();
            }
            break;
        case 113:
            controller113 = bipolar(value);
            onController113();
            break;
        case 114:
            controller114 = bipolar(value);
            onController114();
            // Controller 114 drives timbre as well as its own value.
            handleTimbre(channel, value);
            break;
        default:
            break;
    }
}

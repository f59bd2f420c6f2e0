/*
 * Routes MIDI between the host, the kernel and an optional note receiver. Incoming events go to
 * the base class first; then notes, pitch bend, mod wheel and the pad controllers go to the
 * receiver or to setControlX/Y. For an instrument, each sub-block hands the kernel up to two
 * output channel pointers. Afterwards, the kernel's queued output words become host MIDI messages,
 * and their note ons and offs are echoed to the receiver as source 1.
 */
#include "engine/processor/MidiProcessor.h"

MidiProcessor::MidiProcessor(DSPKernel* kernelToOwn, std::string productIdentifier,
                             PresetManager* presetManagerToOwn, const BusesProperties& buses)
    : PluginProcessor(kernelToOwn, std::move(productIdentifier), presetManagerToOwn, buses),
      midiKernel(dynamic_cast<MidiKernel*>(kernel.get()))
{
}

void MidiProcessor::handleMidiEvents(const MidiEventGroup& events)
{
    if (events.eventsBegin == events.eventsEnd)
        return;
    PluginProcessor::handleMidiEvents(events);

    if (! usesMidiControls() || midiControlReceiver == nullptr)
        return;

    for (auto it = events.eventsBegin; it != events.eventsEnd; ++it)
        dispatchToReceiver((*it).getMessage());
}

void MidiProcessor::dispatchToReceiver(const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    // isNoteOn(false) excludes velocity-0 note ons, which isNoteOff(true) then takes as note offs.
    if (message.isNoteOn(false))
    {
        midiControlReceiver->noteOn(message.getNoteNumber(), 0);
    }
    else if (message.isNoteOff(true))
    {
        midiControlReceiver->noteOff(message.getNoteNumber(), 0);
    }
    else if (size >= 3 && data[0] == 0xE0)
    {
        midiControlReceiver->pitchBend(static_cast<float>(data[2] * 128 + data[1]) / 16383.0f);
    }
    else if (message.isController())
    {
        const int controller = message.getControllerNumber();
        const float value = static_cast<float>(message.getControllerValue()) / 127.0f;

        // The mod wheel counts only on the first channel; the pad controllers come from any
        // channel, mapped to -1..1 (0 gives -1, 127 gives 1).
        if (controller == 1 && data[0] == 0xB0)
            midiControlReceiver->modWheel(value);
        else if (controller == 113)
            setControlX(value * 2.0f - 1.0f, 0);
        else if (controller == 114)
            setControlY(value * 2.0f - 1.0f, 0);
        else if (controller == 115)
            setControlX(value * 2.0f - 1.0f, 1);
        else if (controller == 116)
            setControlY(value * 2.0f - 1.0f, 1);
    }
}

void MidiProcessor::processSubBlock(juce::AudioBuffer<float>& buffer, int numSamples, int startSample)
{
    if (isInstrument())
    {
        outputChannelTable = {};
        // Limited by the table, the buffer and the main output bus, so the kernel never reaches a
        // missing channel.
        const int channels = std::min({ 2, buffer.getNumChannels(), getMainBusNumOutputChannels() });

        for (int c = 0; c < channels; ++c)
            outputChannelTable[static_cast<std::size_t>(c)] = buffer.getWritePointer(c);

        kernel->outputChannels = outputChannelTable.data();
        // The kernel clears channelCount channels: never more than the table holds.
        kernel->channelCount = channels;
    }

    kernel->process(static_cast<std::uint64_t>(numSamples), static_cast<std::uint64_t>(startSample), 0);
}

void MidiProcessor::resetNotes()
{
    PluginProcessor::resetNotes();

    // Sends note offs for all 128 notes, so the receiver holds nothing after a reset.
    if (midiControlReceiver != nullptr)
        for (int note = 0; note < 128; ++note)
            midiControlReceiver->noteOff(note, 0);
}

void MidiProcessor::collectMidiOutput(juce::MidiBuffer& midiOut)
{
    // Effects mostly produce none.
    if (midiKernel != nullptr && ! midiKernel->outputMidiQueue.empty())
        collectKernelMidi(midiOut);
}

void MidiProcessor::collectKernelMidi(juce::MidiBuffer& midiOut)
{
    for (const auto packed : midiKernel->outputMidiQueue)
    {
        // Each word holds the status in its low byte, the data bytes in bits 8 to 23 and the
        // sample position in the upper 32 bits.
        const auto status = static_cast<std::uint8_t>(packed & 0xff);

        // A data byte where the status belongs is not a message.
        if (status < 0x80)
            continue;

        const int length = juce::MidiMessage::getMessageLengthFromFirstByte(status);

        // Only two- and three-byte messages are passed on; anything else is skipped.
        if (length != 2 && length != 3)
            continue;

        const std::uint8_t bytes[3] = { status, static_cast<std::uint8_t>((packed >> 8) & 0xff),
                                        static_cast<std::uint8_t>((packed >> 16) & 0xff) };
        midiOut.addEvent(bytes, length, static_cast<int>(packed >> 32));
    }

    // Cleared so that the next block does not send the same messages again.
    midiKernel->outputMidiQueue.clear();

    if (! usesMidiControls() || midiControlReceiver == nullptr)
        return;

    // Echoes every note in midiOut, not just the ones added above.
    for (const auto metadata : midiOut)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn(false))
            midiControlReceiver->noteOn(message.getNoteNumber(), 1);
        else if (message.isNoteOff(true))
            midiControlReceiver->noteOff(message.getNoteNumber(), 1);
    }
}

// Defaults do nothing; subclasses with pads override them.
void MidiProcessor::setControlX(float, int) {}

void MidiProcessor::setControlY(float, int) {}

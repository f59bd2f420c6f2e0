#pragma once

#include "engine/dsp/MidiKernel.h"
#include "engine/processor/MidiControlReceiver.h"
#include "engine/processor/PluginProcessor.h"

#include <array>

// Adds MIDI to the processor base: events go to the kernel and optionally to a control
// receiver; the kernel's output MIDI goes back to the host.
class MidiProcessor : public PluginProcessor
{
public:
    MidiProcessor(DSPKernel* kernel, std::string productId, PresetManager* presetManager,
                  const BusesProperties& buses);

    bool supportsMPE() const override { return true; }

    bool usesMidiControls() const override { return true; }
    void handleMidiEvents(const MidiEventGroup& events) override;
    void processSubBlock(juce::AudioBuffer<float>& buffer, int numSamples, int startSample) override;
    void resetNotes() override;
    void collectMidiOutput(juce::MidiBuffer& midiOut) override;

    virtual void setControlX(float value, int pad);
    virtual void setControlY(float value, int pad);
    virtual bool isInstrument() const { return false; }

    // Not owned; null unless something wants the notes and controls.
    MidiControlReceiver* midiControlReceiver = nullptr;

protected:
    // The kernel's MIDI side; null for a kernel without one.
    MidiKernel* const midiKernel;

private:
    // Kept out of line so that the check before it stays a cheap leaf.
    [[gnu::noinline]] void collectKernelMidi(juce::MidiBuffer& midiOut);
    void dispatchToReceiver(const juce::MidiMessage& message);

    // Output channel pointers handed to an instrument kernel; lives with the processor
    // so that the audio thread never allocates it.
    std::array<float*, 2> outputChannelTable {};
};

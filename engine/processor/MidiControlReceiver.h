#pragma once

// Takes the notes and controls that a MIDI-driven processor passes on (for example an
// on-screen keyboard). source 0: incoming MIDI, source 1: the kernel's own output.
class MidiControlReceiver
{
public:
    virtual ~MidiControlReceiver() = default;

    virtual void noteOn(int noteNumber, int source) = 0;
    virtual void noteOff(int noteNumber, int source) = 0;
    virtual void pitchBend(float value) = 0;  // 0..1
    virtual void modWheel(float value) = 0;   // 0..1
};

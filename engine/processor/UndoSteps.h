#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Undo steps over a value tree state. The tree takes the parameters' values over only on
// its own timer (as much as half a second apart when idle), and whatever it takes lands in
// the step open at that moment; so every action hands its values over before the next step
// opens, and before an undo or redo walks the history. Message thread; each call copies the
// tree once, so it belongs at the start of an action, never in a drag's steps.
namespace UndoSteps
{
// Hands what the parameters hold now over to the tree, into the step still open. Nothing
// happens when the state keeps no history.
void settle(juce::AudioProcessorValueTreeState& state);

// Settles the last action's values, then opens a step for the action starting now.
void beginNew(juce::AudioProcessorValueTreeState& state);

// Right after an undo or redo: opens a step for the corrections that answer the values it
// left. Undo and redo below take such a step together with the step before it, whose
// values it corrects: undone on its own, it would bring back what it corrected.
void beginCorrections(juce::AudioProcessorValueTreeState& state);

// One step back or forward, with the correction steps that belong to it; false when there
// is none. The caller settles first.
bool undo(juce::AudioProcessorValueTreeState& state);
bool redo(juce::AudioProcessorValueTreeState& state);
} // namespace UndoSteps

#include "engine/processor/UndoSteps.h"

namespace UndoSteps
{
void settle(juce::AudioProcessorValueTreeState& state)
{
    // Without a history the tree's own timer is soon enough.
    if (state.undoManager == nullptr)
        return;
    // JUCE 7 keeps its flush private; taking a copy flushes under the state's lock.
    state.copyState();
}

void beginNew(juce::AudioProcessorValueTreeState& state)
{
    if (state.undoManager == nullptr)
        return;
    settle(state);
    state.undoManager->beginNewTransaction();
}
} // namespace UndoSteps

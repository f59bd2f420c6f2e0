#include "engine/processor/UndoSteps.h"

namespace UndoSteps
{
namespace
{
// Every action's step has an empty name; this one marks correction steps.
const juce::String correctionsName { "rule corrections" };
} // namespace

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

void beginCorrections(juce::AudioProcessorValueTreeState& state)
{
    if (state.undoManager != nullptr)
        state.undoManager->beginNewTransaction(correctionsName);
}

bool undo(juce::AudioProcessorValueTreeState& state)
{
    auto* history = state.undoManager;
    if (history == nullptr)
        return false;
    bool walked = false;
    while (history->getUndoDescription() == correctionsName && history->undo())
        walked = true;
    return history->undo() || walked;
}

bool redo(juce::AudioProcessorValueTreeState& state)
{
    auto* history = state.undoManager;
    if (history == nullptr || ! history->redo())
        return false;
    while (history->getRedoDescription() == correctionsName && history->redo())
    {
    }
    return true;
}
} // namespace UndoSteps

#include "engine/processor/ParameterStateIds.h"
#include "engine/processor/ParameterStateSanitiser.h"
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "engine/text/TextCase.h"

void PluginProcessor::initialisePresetManager()
{
    if (presetManager != nullptr)
        presetManager->initialise(this, kernel.get(), valueTreeState.copyState());
}

void PluginProcessor::markPresetModified() noexcept
{
    if (presetManager != nullptr)
    {
        presetManager->modified.store(true);
        presetManager->presetChanged.store(true);
    }
}

void PluginProcessor::handOverPresetList()
{
    // Here on the message thread rather than at the start of a block: it re-sorts the list
    // and reads the settings file.
    if (presetManager != nullptr)
        presetManager->handOverPresetList();
}

void PluginProcessor::saveFavouritesOnClose()
{
    if (presetManager != nullptr)
        presetManager->saveFavourites();
}

void PluginProcessor::replaceState(const juce::ValueTree& newState)
{
    // Anything but a parameter tree would leave the processor without a usable state.
    if (! newState.isValid()
        || ! TextCase::equalIgnoringCase(newState.getType().toString(), valueTreeState.state.getType().toString()))
        return;

    // Whatever asked about the values held so far (the editor's open dialogs) now sees
    // that they are going.
    if (presetManager != nullptr)
        ++presetManager->stateReplacements;

    // Values from outside become finite and in range, or fall back to the default.
    auto state = ParameterStateSanitiser::sanitise(newState, valueTreeState);

    // Keep the root's spelling, so that later saves write what restores expect.
    if (state.getType() != valueTreeState.state.getType())
    {
        juce::ValueTree renamed(valueTreeState.state.getType());
        renamed.copyPropertiesAndChildrenFrom(state, nullptr);
        state = renamed;
    }

    // The timer and the blocks must not send a correction between the values taken over
    // and the queue cleared: it would undo part of the restore.
    const std::lock_guard<std::recursive_mutex> guard(hostChangeLock);
    const bool wasEnabled = hostChangesEnabled.exchange(false);
    kernel->resetPending.store(true);
    valueTreeState.replaceState(state);
    settleHostParameters();
    holdParameterValuesInTree();
    // Everything settles inside this call: what was queued answered values that are gone,
    // and the host reads the new ones back when the call returns. Nothing is left to be
    // sent afterwards, when the host may already be busy with its next call.
    pendingParameterChanges.clear();
    hostChangesEnabled.store(wasEnabled);
}

void PluginProcessor::settleHostParameters()
{
    for (std::size_t i = 0; i < hostParameters.size(); ++i)
    {
        auto* parameter = hostParameters[i];
        if (parameter == nullptr)
            continue;

        // The tree skips a parameter whose plain value already matches, so a host that set
        // an in-between position (0.3 on a switch) would keep reading it back.
        const auto target = parameter->convertTo0to1(hostValues[i]->load());
        if (parameter->getValue() != target)
            parameter->setValueNotifyingHost(target);
    }
}

void PluginProcessor::holdParameterValuesInTree()
{
    using parameterstate::idProperty, parameterstate::valueProperty;
    for (auto child : valueTreeState.state)
    {
        const auto* held = valueTreeState.getRawParameterValue(child.getProperty(idProperty).toString());
        if (held == nullptr)
            continue;
        // Without the undo manager: the history starts at the values taken over.
        const float value = held->load();
        if (! child.hasProperty(valueProperty) || static_cast<float>(child.getProperty(valueProperty)) != value)
            child.setProperty(valueProperty, value, nullptr);
    }
}

bool PluginProcessor::storeFavourites(const juce::String& text)
{
    // At once, not after the file's save delay: another instance may read it next.
    return settingsFile != nullptr && settingsFile->storeValue(favouritesKey(), text);
}

void PluginProcessor::recallFavourites()
{
    if (settingsFile == nullptr)
        return;
    // Another instance may have written the file since this one last read it.
    settingsFile->reload();
    const auto text = settingsFile->getValue(favouritesKey());
    if (text.isNotEmpty() && presetManager != nullptr)
        presetManager->loadFavourites(text);
}

ParameterList* PluginProcessor::getParameterList()
{
    return kernel->parameterList;
}

juce::ValueTree PluginProcessor::copyState()
{
    return valueTreeState.copyState();
}

#include "engine/processor/ParameterStateSanitiser.h"
#include "engine/processor/PluginProcessor.h"
#include "engine/processor/SettingsFile.h"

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
        || ! newState.getType().toString().equalsIgnoreCase(valueTreeState.state.getType().toString()))
        return;

    // Values from outside become finite and in range, or fall back to the default.
    auto state = ParameterStateSanitiser::sanitise(newState, valueTreeState);

    // Keep the root's spelling, so that later saves write what restores expect.
    if (state.getType() != valueTreeState.state.getType())
    {
        juce::ValueTree renamed(valueTreeState.state.getType());
        renamed.copyPropertiesAndChildrenFrom(state, nullptr);
        state = renamed;
    }

    const bool wasEnabled = hostChangesEnabled.exchange(false);
    kernel->resetPending.store(true);
    valueTreeState.replaceState(state);
    hostChangesEnabled.store(wasEnabled);
}

void PluginProcessor::storeFavourites(const juce::String& text)
{
    if (settingsFile == nullptr)
        return;
    settingsFile->setValue(favouritesKey(), text);
    // At once, not after the file's save delay: another instance may read it next.
    settingsFile->saveIfNeeded();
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

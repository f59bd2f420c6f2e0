#include "engine/processor/HostStateBlob.h"
#include "engine/processor/PluginProcessor.h"

namespace
{
const juce::Identifier presetNameProperty { "PresetName" };
const juce::Identifier modifiedProperty { "HasPresetBeenModified" };
} // namespace

void PluginProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    auto name = presetManager != nullptr ? presetManager->getCurrentPresetName() : juce::String();
    if (name.isEmpty())
        name = "Default";

    auto state = copyState();
    if (presetManager != nullptr)
        presetManager->getParser()->writeCustomState(state);

    state.setProperty(presetNameProperty, name, nullptr);
    state.setProperty(modifiedProperty, presetManager != nullptr && presetManager->modified.load(), nullptr);

    if (const auto xml = state.createXml())
        HostStateBlob::write(*xml, destination);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Hosts may restore on a thread of their own: the timer waits until the restore is done.
    const std::lock_guard<std::recursive_mutex> guard(hostChangeLock);
    const auto xml = HostStateBlob::read(data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase(valueTreeState.state.getType().toString()))
        return;

    const auto restored = juce::ValueTree::fromXml(*xml);
    if (! restored.isValid())
        return;

    replaceState(restored);

    if (presetManager == nullptr)
        return;

    presetManager->getParser()->readCustomState(xml.get());
    presetManager->presetName = xml->getStringAttribute(presetNameProperty);
    // Overwrites the mark that the listener set while the values were taken over.
    presetManager->modified.store(HostStateBlob::readFlag(xml->getStringAttribute(modifiedProperty)));
    // The stored preset becomes current without being loaded again.
    presetManager->selectPresetByName(presetManager->presetName, false);
}

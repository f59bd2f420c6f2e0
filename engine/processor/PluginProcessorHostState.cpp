#include "engine/processor/HostStateBlob.h"
#include "engine/processor/ParameterStateIds.h"
#include "engine/processor/PluginProcessor.h"
#include "engine/text/TextCase.h"
#include "engine/text/XmlCharacters.h"

namespace
{
const juce::Identifier presetNameProperty { "PresetName" };
const juce::Identifier modifiedProperty { "HasPresetBeenModified" };
// Which preset of that name it was (kind and pack). Added after the two above: earlier
// versions take over no attribute they do not know, and choose by name alone.
const juce::Identifier presetKindProperty { "PresetKind" };
const juce::Identifier presetPackProperty { "PresetPack" };
// A user preset's name as its file spells it ("My Bass"), where PresetName holds it as listed
// ("MY BASS"): a save after a restore on a machine without the file writes it as it was.
const juce::Identifier presetStoredNameProperty { "PresetStoredName" };
using parameterstate::paramType;
using parameterstate::idProperty;
using parameterstate::valueProperty;

// What a restore takes over of a stored state: one entry per parameter it names (the
// first one), with its value. Foreign elements and attributes are left out, so that a
// later save writes only what the restore took over.
juce::ValueTree knownContentOf(const juce::XmlElement& stored, const juce::Identifier& type,
                               const juce::StringArray& parameterIds)
{
    juce::ValueTree tree(type);
    juce::StringArray taken;
    for (const auto* child : stored.getChildIterator())
    {
        if (child->isTextElement() || ! child->hasAttribute(idProperty.toString()))
            continue;
        const auto id = child->getStringAttribute(idProperty);
        if (! parameterIds.contains(id) || taken.contains(id))
            continue;
        taken.add(id);

        juce::ValueTree entry(paramType);
        entry.setProperty(idProperty, id, nullptr);
        if (child->hasAttribute(valueProperty.toString()))
            entry.setProperty(valueProperty, child->getStringAttribute(valueProperty), nullptr);
        tree.appendChild(entry, nullptr);
    }
    return tree;
}

// Counts a host call in progress for as long as it lasts.
class ScopedCount
{
public:
    explicit ScopedCount(std::atomic<int>& c) : counter(c) { ++counter; }
    ~ScopedCount() { --counter; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    std::atomic<int>& counter;
};
} // namespace

void PluginProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    const ScopedCount inCall(stateCallsInProgress);
    auto current = presetManager != nullptr ? presetManager->getCurrentPresetIdentity() : PresetIdentity();
    auto storedName = current.isUserPreset() ? presetManager->getCurrentPresetStoredName() : juce::String();
    // A state that XML cannot carry would not restore at all: a preset whose name holds such
    // characters goes unnamed, and its values are marked as no preset's.
    const bool nameCarried = XmlCharacters::canCarry(current.name) && XmlCharacters::canCarry(current.kind)
                             && XmlCharacters::canCarry(current.pack) && XmlCharacters::canCarry(storedName);
    if (! nameCarried)
    {
        current = {};
        storedName.clear();
    }
    const auto name = current.name.isNotEmpty() ? current.name : juce::String("Default");

    auto state = copyState();
    if (presetManager != nullptr)
        presetManager->getParser()->writeCustomState(state);

    state.setProperty(presetNameProperty, name, nullptr);
    // Also for a preset in use that no listed preset holds (deleted in this session): a
    // restore beside a preset of its name must not take these values for that preset's.
    state.setProperty(modifiedProperty,
                      ! nameCarried || (presetManager != nullptr && presetManager->valuesMayDifferFromPresetInUse()),
                      nullptr);
    if (current.kind.isNotEmpty())
        state.setProperty(presetKindProperty, current.kind, nullptr);
    if (current.pack.isNotEmpty())
        state.setProperty(presetPackProperty, current.pack, nullptr);
    if (current.isUserPreset())
        state.setProperty(presetStoredNameProperty, storedName, nullptr);

    if (const auto xml = state.createXml())
        HostStateBlob::write(*xml, destination);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Hosts may restore on a thread of their own: the timer stops sending as soon as this
    // call begins and waits until the restore is done.
    const ScopedCount inCall(stateCallsInProgress);
    const std::lock_guard<std::recursive_mutex> guard(hostChangeLock);
    const auto xml = HostStateBlob::read(data, sizeInBytes);
    if (xml == nullptr || ! TextCase::equalIgnoringCase(xml->getTagName(), valueTreeState.state.getType().toString()))
        return;

    juce::StringArray parameterIds;
    for (const auto* parameter : getParameters())
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter))
            parameterIds.add(withId->paramID);

    replaceState(knownContentOf(*xml, valueTreeState.state.getType(), parameterIds));

    if (presetManager == nullptr)
        return;

    presetManager->getParser()->readCustomState(xml.get());
    presetManager->presetName = xml->getStringAttribute(presetNameProperty);
    // Overwrites the mark that the listener set while the values were taken over.
    presetManager->modified.store(HostStateBlob::readFlag(xml->getStringAttribute(modifiedProperty)));
    // The stored preset becomes current without being loaded again: the very one it was
    // when the state says which, otherwise the first of its name. One this machine lacks
    // stays the preset in use by name, marked modified.
    PresetIdentity stored;
    stored.name = presetManager->presetName;
    stored.kind = xml->getStringAttribute(presetKindProperty);
    stored.pack = xml->getStringAttribute(presetPackProperty);
    presetManager->restorePresetInUse(stored, xml->getStringAttribute(presetStoredNameProperty));
}

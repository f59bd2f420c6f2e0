#include "engine/processor/PluginProcessor.h"

#include <cmath>

namespace
{
// A stored value that is not a number would become a NaN parameter and NaN audio:
// drop it, so that the parameter takes its default instead.
juce::ValueTree withoutNonFiniteValues(const juce::ValueTree& state)
{
    static const juce::Identifier valueId { "value" };
    juce::ValueTree result;

    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        const auto child = state.getChild(i);
        const auto* value = child.getPropertyPointer(valueId);

        if (value == nullptr || std::isfinite(static_cast<double>(*value)))
            continue;

        if (! result.isValid())
            result = state.createCopy();

        result.getChild(i).removeProperty(valueId, nullptr);
    }

    return result.isValid() ? result : state;
}
} // namespace

void PluginProcessor::replaceState(const juce::ValueTree& newState)
{
    // Anything but a parameter tree would leave the processor without a usable state.
    if (! newState.isValid()
        || ! newState.getType().toString().equalsIgnoreCase(valueTreeState.state.getType().toString()))
        return;

    auto state = withoutNonFiniteValues(newState);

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

void PluginProcessor::storeFavourites(const juce::String&)
{
    // Kept in the settings file once it exists.
}

void PluginProcessor::recallFavourites()
{
    // Read back from the settings file and handed to the preset manager once both exist.
}

ParameterList* PluginProcessor::getParameterList()
{
    return kernel->parameterList;
}

juce::ValueTree PluginProcessor::copyState()
{
    return valueTreeState.copyState();
}

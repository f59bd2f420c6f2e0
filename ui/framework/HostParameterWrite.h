#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// Assigns a plain value to a host parameter of any class (float, bool, int, choice), as a
// click or drag in the editor does: snapped into the parameter's range, skipped when the
// parameter already holds (approximately) that value, otherwise set with host
// notification and no change gesture. Message thread.
inline void writePlainValue(juce::RangedAudioParameter& parameter, float plainValue)
{
    if (!std::isfinite(plainValue))
        return;
    const float normalised = parameter.convertTo0to1(parameter.getNormalisableRange().snapToLegalValue(plainValue));
    if (juce::approximatelyEqual(parameter.getValue(), normalised))
        return;
    parameter.setValueNotifyingHost(normalised);
}

// Registers a listener for the host parameter with the given id and hands it the current
// plain value at once, so a control shows the state it was attached to. Null, with nothing
// registered, when the state has no such parameter.
inline juce::RangedAudioParameter* listenToHostParameter(juce::AudioProcessorValueTreeState& state,
                                                         const juce::String& id,
                                                         juce::AudioProcessorValueTreeState::Listener& listener)
{
    auto* hostParameter = state.getParameter(id);
    if (hostParameter == nullptr)
        return nullptr;
    state.addParameterListener(id, &listener);
    listener.parameterChanged(id, hostParameter->convertFrom0to1(hostParameter->getValue()));
    return hostParameter;
}

/*
 * Gives preset tree nodes their stored name and maps names to capitals through TextCase.
 */
#include "presets/PresetObject.h"

#include "engine/text/TextCase.h"

PresetObject::PresetObject(juce::String objectName) : name(std::move(objectName))
{
}

juce::String PresetObject::upperCaseName(const juce::String& text)
{
    return TextCase::upper(text);
}

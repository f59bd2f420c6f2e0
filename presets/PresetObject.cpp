#include "presets/PresetObject.h"

PresetObject::PresetObject(juce::String objectName) : name(std::move(objectName))
{
}

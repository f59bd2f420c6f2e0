#include "engine/processor/PluginProcessor.h"

// The host state blob (the parameter tree with the current preset's name and modified
// mark) is written and read here; until then a host saves and restores nothing.
void PluginProcessor::getStateInformation(juce::MemoryBlock&) {}

void PluginProcessor::setStateInformation(const void*, int) {}

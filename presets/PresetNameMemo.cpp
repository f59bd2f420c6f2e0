/*
 * Looks a name up in this reading, then moves its stored forms over from the last reading, and
 * only otherwise computes them.
 */
#include "presets/PresetNameMemo.h"

const PresetName::Forms& PresetNameMemo::formsOf(const juce::String& name)
{
    if (const auto met = thisReading.find(name); met != thisReading.end())
        return met->second;
    if (auto known = lastReading.extract(name))
        return thisReading.insert(std::move(known)).position->second;
    return thisReading.emplace(name, PresetName::formsOf(name)).first->second;
}

void PresetNameMemo::readingEnded()
{
    // Names still in lastReading were not met this time; after the swap they sit in thisReading
    // and are cleared.
    lastReading.swap(thisReading);
    thisReading.clear();
}

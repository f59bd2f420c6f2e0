#pragma once

#include <juce_core/juce_core.h>

// What became of a save or a delete asked for in the preset browser: done, or refused with
// the reason in a few words ("the presets folder cannot be written"), which the browser shows.
struct PresetActionResult
{
    bool done = false;
    juce::String refusal;

    static PresetActionResult succeeded() { return { true, {} }; }
    static PresetActionResult refused(juce::String reason) { return { false, std::move(reason) }; }
};

#pragma once

#include <juce_core/juce_core.h>

// What became of a save or a delete asked for in the preset browser: done, or refused with
// the reason in a few words ("the presets folder cannot be written"), which the browser shows.
struct PresetActionResult
{
    bool done = false;
    juce::String refusal;
    // The refusal's cause stays (the preset's file is already gone): asking again cannot
    // succeed. Otherwise it may pass (a folder that cannot be written now).
    bool lasting = false;

    static PresetActionResult succeeded() { return { true, {}, false }; }
    static PresetActionResult refused(juce::String reason) { return { false, std::move(reason), false }; }
    static PresetActionResult refusedForGood(juce::String reason) { return { false, std::move(reason), true }; }
};

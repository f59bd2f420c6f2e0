#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>

class ParameterBase;

// The range and id of a parameter, for views that map positions to values.
struct ParameterRange
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    std::string parameterId;

    // Null for a null or non-Parameter entry.
    static std::unique_ptr<ParameterRange> from(const ParameterBase* parameter);
};

// Display values cross from the audio thread as plain floats; every access goes through
// std::atomic_ref so neither side tears or races.
inline float loadShared(const float* value) noexcept
{
    return std::atomic_ref<float>(*const_cast<float*>(value)).load(std::memory_order_relaxed);
}

inline void storeShared(float* value, float v) noexcept
{
    std::atomic_ref<float>(*value).store(v, std::memory_order_relaxed);
}

// Takes the value and leaves v in one step, so a value written in between is not lost.
inline float exchangeShared(float* value, float v) noexcept
{
    return std::atomic_ref<float>(*value).exchange(v, std::memory_order_relaxed);
}

// The plain value a host parameter holds (message thread or listener thread).
inline float plainValueOf(const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1(parameter.getValue());
}

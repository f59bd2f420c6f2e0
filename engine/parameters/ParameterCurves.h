#pragma once

#include <cstdint>

// Converts `count` values of `row` in place between normalised 0..1 and plain values in
// minValue..maxValue. count is at most 4096 (kMaxRowLength).
using CurveFunction = void (*)(float minValue, float maxValue, float* row, std::int32_t count);

// Pitch in semitones, MIDI note 69 = 440 Hz. Pitches at or below -1500 stand for 0 Hz.
float pitchToFrequency(float pitch) noexcept;
// Frequency in Hz; 0, negative and NaN give -1500.
float frequencyToPitch(float frequency) noexcept;

inline constexpr float kZeroFrequencyPitch = -1500.0f;
inline constexpr float kPitchToLogFrequency = 0.057762265f;   // ln 2 / 12
inline constexpr float kLogFrequencyToPitch = 17.31234f;      // 12 / ln 2
inline constexpr float kPitchZeroFrequency = 8.175799f;       // Hz at pitch 0
inline constexpr float kInversePitchZeroFrequency = 0.1223122f;

// Values spaced evenly in pitch between min and max (Hz).
void pitchCurveFromNormalised(float minValue, float maxValue, float* row, std::int32_t count);
void pitchCurveToNormalised(float minValue, float maxValue, float* row, std::int32_t count);
// value = min + (max - min) * x^3
void cubicCurveFromNormalised(float minValue, float maxValue, float* row, std::int32_t count);
void cubicCurveToNormalised(float minValue, float maxValue, float* row, std::int32_t count);

// Process-wide rows of kMaxRowLength exponents (3.0 and 1/3 as float) used by the cubic curves.
const float* cubicExponentRow() noexcept;
const float* inverseCubicExponentRow() noexcept;

#pragma once

#include <array>
#include <cstddef>

// Attack/release smoothing of up to four gain rows (dB) side by side, one per vector lane,
// without a branch per sample. Each step moves the smoothed gain s towards the target g by
// the fraction c of the distance (c = 1 / time constant in samples, capped at 1), taking
// the release fraction when g - s points the release way, then snaps |s| below
// snapThreshold and anything not finite to 0.
struct GainFollowerLane
{
    float* gain = nullptr;              // targets in, smoothed gains out; null: lane unused
    float state = 0.0f;                 // smoothed gain carried between calls
    float attack = 0.0f;                // fractions per sample, when the rows below are null
    float release = 0.0f;
    const float* attackRow = nullptr;   // per-sample fractions (both rows or neither)
    const float* releaseRow = nullptr;
    bool releaseWhenRising = false;     // with a non-negative ratio
    float ratio = 1.0f;                 // a negative (or NaN) ratio flips the release way ...
    const float* ratioRow = nullptr;    // ... or per sample, when not null
    float snapThreshold = 0.00005f;
};

namespace GainFollower
{
// The fraction for a time in ms at a rate: 1000 / (clamp(ms, 0.01, FLT_MAX) * rate), NaN kept.
float fraction(float milliseconds, float rate) noexcept;
// The same over a row.
void fractions(const float* milliseconds, float rate, float* out, std::size_t n) noexcept;

// Runs the used lanes over n samples; `spare` is a row of at least n floats that unused
// lanes may write.
void follow(std::array<GainFollowerLane, 4>& lanes, std::size_t n, float* spare) noexcept;
} // namespace GainFollower

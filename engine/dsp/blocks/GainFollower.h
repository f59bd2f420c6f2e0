#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Attack/release smoothing of up to four gain rows (dB) side by side, one per vector lane,
// without a branch per sample. Each step moves the smoothed gain s towards the target g by
// the fraction c of the distance (c = 1 / time constant in samples, capped at 1), taking
// the release fraction when g - s points the release way, then snaps |s| below
// snapThreshold and anything not finite to 0.
//
// The lanes are stored side by side so the caller fills them in place and the smoothing
// loads each setting of all four lanes at once. A lane is used when its gain row is set;
// every field of every lane is read, so unused lanes keep their defaults (clearLane).
struct GainFollowerLanes
{
    static constexpr std::size_t count = 4;

    alignas(16) std::array<float, count> state {};   // smoothed gains carried between calls
    alignas(16) std::array<float, count> attack {};  // fractions per sample, used without time rows
    alignas(16) std::array<float, count> release {};
    alignas(16) std::array<float, count> ratio {};   // a negative (or NaN) ratio flips the release way
    alignas(16) std::array<float, count> snapThreshold {};
    // All ones: the release way is rising (with a non-negative ratio); 0: falling.
    alignas(16) std::array<std::uint32_t, count> releaseWhenRising {};
    // The smoothed gains are written multiplied by this (1 writes them as they are); the
    // state stays unscaled.
    alignas(16) std::array<float, count> outputScale { 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<float*, count> gain {};                // targets in, smoothed gains out; null: unused
    std::array<const float*, count> attackRow {};     // per-sample fractions (both rows or neither)
    std::array<const float*, count> releaseRow {};
    std::array<const float*, count> ratioRow {};      // per-sample ratios, when not null

    // Lane k unused (and its fields harmless).
    void clearLane(std::size_t k) noexcept
    {
        state[k] = attack[k] = release[k] = snapThreshold[k] = 0.0f;
        ratio[k] = outputScale[k] = 1.0f;
        releaseWhenRising[k] = 0;
        gain[k] = nullptr;
        attackRow[k] = releaseRow[k] = ratioRow[k] = nullptr;
    }
};

namespace GainFollower
{
// The fraction for a time in ms at a rate: 1000 / (clamp(ms, 0.01, FLT_MAX) * rate), NaN kept.
float fraction(float milliseconds, float rate) noexcept;
// The same over a row.
void fractions(const float* milliseconds, float rate, float* out, std::size_t n) noexcept;

// Runs the used lanes over n samples and updates their states; `spare` is a row of at
// least n floats that unused lanes may read and write.
void follow(GainFollowerLanes& lanes, std::size_t n, float* spare) noexcept;
} // namespace GainFollower

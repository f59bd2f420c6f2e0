#pragma once

// ln(10) / 20: linear = e^(dB * factor). The double form is for one constant, the
// float form for whole rows.
inline constexpr double kDecibelToNeperDouble = 0.11512925464970002;
inline constexpr float kDecibelToNeper = 0.115129255f;
// Levels are floored here before taking the logarithm: -120 dB.
inline constexpr float kLevelFloor = 0.000001f;
// What a meter in dB reads for silence: the level of kLevelFloor.
inline constexpr float kLevelFloorDb = -120.0f;
inline constexpr float kLargestFloat = 3.4028235e38f;
// A difference counts as positive from the smallest normal float up, so region tests
// are strict with that margin.
inline constexpr float kPositiveMargin = 1.17549435e-38f;

inline bool countsAsPositive(float x) noexcept { return x >= kPositiveMargin; }

#pragma once

#include <cstddef>

// Linear interpolation of table (tableLength >= 1) at fractional positions: positions below
// 0 give table[0], positions at or past the last entry (and NaN) give the last entry.
void interpolateTable(const float* positions, const float* table, std::size_t tableLength, float* out,
                      std::size_t count) noexcept;

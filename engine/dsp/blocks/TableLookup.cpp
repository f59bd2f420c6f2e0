/*
 * Linearly interpolates a float table at fractional positions, holding the first entry below
 * position 0 and the last entry at or past the final position.
 */
#include "engine/dsp/blocks/TableLookup.h"

#include <cmath>

void interpolateTable(const float* positions, const float* table, std::size_t tableLength, float* out,
                      std::size_t count) noexcept
{
    if (tableLength == 0)
        return;
    const float lastPosition = static_cast<float>(tableLength - 1);
    for (std::size_t i = 0; i < count; ++i)
    {
        const float q = positions[i];
        // NaN fails both comparisons and falls through to the last entry.
        if (q < 0.0f)
            out[i] = table[0];
        else if (q < lastPosition)
        {
            // q < lastPosition keeps k + 1 inside the table. For example, q = 2.25 gives 0.75
            // table[2] + 0.25 table[3], with the left product taken in double.
            const auto k = static_cast<std::size_t>(std::floor(q));
            const float f = q - static_cast<float>(k);
            const double left = static_cast<double>(table[k]) * static_cast<double>(1.0f - f);
            out[i] = static_cast<float>(left + static_cast<double>(f * table[k + 1]));
        }
        else
            out[i] = table[tableLength - 1];
    }
}

#pragma once

#include <cstddef>

// One input of a block's parameter record: a constant, or a row of per-sample values.
struct ParameterInput
{
    float value = 0.0f;
    float* row = nullptr;   // not owned; at least as long as the block being processed
    bool perSample = false; // read row instead of value

    // The value that sample i uses.
    float at(std::size_t i) const noexcept { return perSample && row != nullptr ? row[i] : value; }

    // A row of n values for this input: its own row when it has one, otherwise `spare`
    // filled with the constant. Lets row-wise code treat both forms alike.
    const float* rowOr(float* spare, std::size_t n) const noexcept;
};

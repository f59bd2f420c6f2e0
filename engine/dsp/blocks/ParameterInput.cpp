/*
 * Gives row-wise code a row per input, filling the spare when needed.
 */
#include "engine/dsp/blocks/ParameterInput.h"

#include "engine/dsp/vector/VectorOps.h"

const float* ParameterInput::rowOr(float* spare, std::size_t n) const noexcept
{
    if (row != nullptr)
        return row;
    VectorOps::fill(spare, value, n);
    return spare;
}

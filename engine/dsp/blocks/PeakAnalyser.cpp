#include "engine/dsp/blocks/PeakAnalyser.h"

#include <cmath>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/Decibels.h"
#include "engine/dsp/vector/VectorDispatch.h"
#include "engine/dsp/vector/VectorOps.h"

namespace
{
// One pass for the product, the magnitudes, the channel maximum and the clamps; the
// comparisons keep the row operations' order, so NaNs fall the same way. `out` shares no
// memory with the other rows, which spares the loop its overlap checks.
template <bool withGain, bool moreThanTwo>
inline void peaks(const float* const* inputs, std::size_t count, const float* gain, float* __restrict out,
                  std::size_t n) noexcept
{
    const auto at = [=](const float* x, std::size_t i) {
        if constexpr (withGain)
            return std::fabs(x[i] * gain[i]);
        else
            return std::fabs(x[i]);
    };
    const float* first = inputs[0];
    const float* second = count > 1 ? inputs[1] : inputs[0];
    for (std::size_t i = 0; i < n; ++i)
    {
        float m = at(first, i);
        const float a = at(second, i);
        m = m > a ? m : a;
        if constexpr (moreThanTwo)
            for (std::size_t c = 2; c < count; ++c)
            {
                const float b = at(inputs[c], i);
                m = m > b ? m : b;
            }
        m = m < kLevelFloor ? kLevelFloor : m;
        out[i] = m > kLargestFloat ? kLargestFloat : m;
    }
}

// The common forms, compiled for the vector width the processor offers.
VANTOR_VECTOR_CLONES void peaksOfTwo(const float* const* inputs, std::size_t count, const float* gain, float* __restrict out,
                                     std::size_t n) noexcept
{
    if (gain != nullptr)
        peaks<true, false>(inputs, count, gain, out, n);
    else
        peaks<false, false>(inputs, count, nullptr, out, n);
}
} // namespace

PeakAnalyser::PeakAnalyser() : rowLength(kMaxRowLength) {}

void PeakAnalyser::linkedPeaks(const float* const* inputs, std::size_t count, const float* gain, float* out,
                               std::size_t numSamples) noexcept
{
    if (count == 0)
        VectorOps::fill(out, kLevelFloor, numSamples);
    else if (count > 2)
        gain != nullptr ? peaks<true, true>(inputs, count, gain, out, numSamples)
                        : peaks<false, true>(inputs, count, nullptr, out, numSamples);
    else
        peaksOfTwo(inputs, count, gain, out, numSamples);
}

void PeakAnalyser::analyse(float* const* inputs, std::size_t numSamples, float* out)
{
    const std::size_t n = numSamples;
    const auto count = static_cast<std::size_t>(channels > 0 ? channels : 0);
    if (count == 0)
    {
        VectorOps::fill(out, -120.0f, n);
        return;
    }
    linkedPeaks(inputs, count, nullptr, out, n);
    VectorOps::log10(out, out, n);
    VectorOps::multiplyConstant(out, 20.0f, out, n);
}

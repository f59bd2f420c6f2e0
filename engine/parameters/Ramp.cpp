/*
 * Hands parameter targets from any thread to the audio thread without locks and renders them as
 * linear per-sample rows. publish packs the target's float bits and its sample count into one
 * 64-bit atomic, so the pair arrives whole and a newer publication replaces an older one.
 * applyPending takes that word and rampTo recomputes the slope from the position reached, then
 * render writes each block clamped to the ramp's span. RampState sends a setting to its ramp or,
 * when it has none, to a plain atomic value.
 */
#include "engine/parameters/Ramp.h"

#include "engine/dsp/vector/VectorOps.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// Keeps a publication non-zero even for target 0.0f over 0 samples, whose other bits are all zero.
constexpr std::uint64_t kPendingBit = 1;

float roundedTarget(float v) noexcept
{
    // Round in float first: targets are whole numbers within the parameter's range.
    return std::round(v);
}
}  // namespace

void Ramp::publish(float v, std::uint64_t n) noexcept
{
    // Capping at 31 bits keeps samples << 1 below bit 32, clear of the float bits.
    const std::uint64_t samples = std::min(n, kMaxRampSamples);
    const std::uint64_t packed = (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v)) << 32)
                                 | (samples << 1) | kPendingBit;
    pending.store(packed, std::memory_order_release);
    if (touched != nullptr)
        touched->store(true, std::memory_order_release);
}

bool Ramp::applyPending(bool roundToInteger) noexcept
{
    // A plain load first avoids the locked exchange in the common case where nothing is pending.
    if (pending.load(std::memory_order_relaxed) == 0)
        return false;
    const std::uint64_t packed = pending.exchange(0, std::memory_order_acquire);
    if ((packed & kPendingBit) == 0)
        return false;
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(packed >> 32));
    const std::uint64_t n = (packed & 0xffffffffu) >> 1;
    rampTo(v, n, roundToInteger);
    return true;
}

void Ramp::rampTo(float v, std::uint64_t n, bool roundToInteger) noexcept
{
    if (roundToInteger)
        v = roundedTarget(v);
    // A jump starts at v itself, so the span collapses to the target.
    const float from = n == 0 ? v : currentValue();
    spanLow = std::min(from, v);
    spanHigh = std::max(from, v);
    if (n == 0)
    {
        // Forces render to refill the buffer with the new target.
        constantRendered = false;
        step = 0.0f;
    }
    else
    {
        // Restart from the position reached so a retarget glides, never jumps.
        step = (static_cast<float>(remaining) * step + target - v) / static_cast<float>(n);
    }
    target = v;
    remaining = n;
}

void Ramp::restOnTarget() noexcept
{
    spanLow = spanHigh = target;
    step = 0.0f;
    remaining = 0;
    constantRendered = false;
    if (touched != nullptr)
        touched->store(true, std::memory_order_release);
}

bool Ramp::render(std::size_t numSamples) noexcept
{
    const std::size_t n = std::min(numSamples, kMaxRowLength);
    float* out = buffer.data();
    if (remaining > 0)
    {
        const float start = currentValue();
        const std::size_t rampPart = remaining < n ? static_cast<std::size_t>(remaining) : n;
        // Writes start, start - step, start - 2 * step and so on, since step is the per-sample
        // fall.
        VectorOps::slope(out, start, -step, rampPart);
        // Never overshoot, whatever the rounding of the slope.
        VectorOps::thresholdBelow(out, std::max(std::min(start, target), spanLow), out, rampPart);
        VectorOps::thresholdAbove(out, std::min(std::max(start, target), spanHigh), out, rampPart);
        // From the ramp's end on the row holds the target exactly.
        if (rampPart < n)
            VectorOps::fill(out + rampPart, target, n - rampPart);
        remaining = n >= remaining ? 0 : remaining - n;
        if (remaining == 0)
            step = 0.0f;
        constantRendered = false;
        lastRowConstant = false;
        return true;
    }
    lastRowConstant = true;
    // Two resting blocks of 256 fill the buffer once, and the second returns false so the caller
    // leaves its row alone; a following block of 128 refills it.
    if (constantRendered && constantLength == n)
        return false;
    VectorOps::fill(out, target, n);
    constantRendered = true;
    constantLength = n;
    return true;
}

RampState::RampState(bool withRamp, bool roundToIntegerTargets)
    : ramp(withRamp ? std::make_unique<Ramp>() : nullptr), roundToInteger(roundToIntegerTargets)
{
}

void RampState::rampTo(float v, std::uint64_t n) noexcept
{
    if (!ramp)
    {
        // Without a ramp the value changes at once and n plays no part.
        value.store(v, std::memory_order_relaxed);
        return;
    }
    // A jump lands on the rounded value, so that is what was requested.
    ramp->requested.store(n == 0 && roundToInteger ? roundedTarget(v) : v, std::memory_order_relaxed);
    ramp->publish(v, n);
}

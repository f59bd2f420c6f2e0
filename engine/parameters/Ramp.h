#pragma once

#include "engine/dsp/DspConstants.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// A linear per-sample ramp of one parameter's engine value.
//
// Threads: `requested` and the pending hand-over are written by whatever thread sets the
// parameter; everything else belongs to the audio thread, which takes the newest pending
// target at the start of each render (applyPending). No locks, no allocation.
class Ramp
{
public:
    Ramp() = default;
    Ramp(const Ramp&) = delete;
    Ramp& operator=(const Ramp&) = delete;

    // Longest ramp the hand-over can carry (about 13.5 hours at 44.1 kHz).
    static constexpr std::uint64_t kMaxRampSamples = 0x7fffffffu;

    // Any thread: publish a new target v (engine units) reached after n samples.
    // Only the newest publication before a render is applied.
    void publish(float v, std::uint64_t n) noexcept;

    // Audio thread: apply the newest published target, if any. Returns whether one was.
    bool applyPending(bool roundToInteger) noexcept;

    // Audio thread: restart from the position reached towards v over n samples
    // (n = 0 jumps). v is rounded first when roundToInteger is set.
    void rampTo(float v, std::uint64_t n, bool roundToInteger) noexcept;

    // Audio thread (or before audio runs): stop where the target is.
    void restOnTarget() noexcept;

    // Audio thread: writes numSamples (at most kMaxRowLength) values into buffer.
    // Returns whether the buffer changed.
    bool render(std::size_t numSamples) noexcept;

    // The value the next rendered row starts from.
    float currentValue() const noexcept { return static_cast<float>(remaining) * step + target; }

    std::atomic<float> requested { 0.0f };  // last engine value set, at once on the setting thread
    float target = 0.0f;
    float step = 0.0f;                      // per-sample fall; value at next row start = target + remaining * step
    std::uint64_t remaining = 0;            // samples until target; 0 when resting
    bool constantRendered = false;          // buffer holds target for constantLength samples
    bool lastRowConstant = false;           // the last rendered row holds one value throughout
    std::uint64_t constantLength = 0;
    // Raised by publish and restOnTarget (set once before audio runs, may stay null): tells
    // the owner's walk over all ramps that some ramp needs a render.
    std::atomic<bool>* touched = nullptr;

private:
    // The span between where the current ramp started and its target: rows stay inside
    // it even where the float slope would round a hair past either end.
    float spanLow = 0.0f;
    float spanHigh = 0.0f;

    // Packed pending target: float bits << 32 | samples << 1 | 1. Zero means nothing pending.
    // Beside the other fields, so a render of a resting ramp reads one cache line.
    std::atomic<std::uint64_t> pending { 0 };

public:
    alignas(64) std::array<float, kMaxRowLength> buffer {};
};

// Per-parameter ramp state: a ramp for continuous parameters, a plain atomic value for
// switch-like ones.
class RampState
{
public:
    RampState(bool withRamp, bool roundToIntegerTargets);
    RampState(const RampState&) = delete;
    RampState& operator=(const RampState&) = delete;

    // Any thread: hands a new target to the ramp (see Ramp::publish) and makes it the
    // requested value at once. With n = 0 and rounding the requested value is rounded too.
    void rampTo(float v, std::uint64_t n) noexcept;

    std::unique_ptr<Ramp> ramp;            // null for switch-like parameters
    std::atomic<float> value { 0.0f };     // engine value of a parameter without a ramp
    bool roundToInteger = false;           // targets are rounded to whole numbers
};

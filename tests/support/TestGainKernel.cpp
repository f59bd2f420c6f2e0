/*
 * Implements a test kernel: one ramped gain in dB, a polarity switch and a whole-sample delay,
 * plus one display value. The constructor binds the four-slot parameter list and pushes every
 * default through `setParameter`. `parameterChanged` latches the invert and delay values into
 * atomics that the audio path reads. `process` first runs the base kernel, then, for bus 0 only,
 * runs each of two channels through a 128-sample ring buffer. It multiplies each sample by the
 * per-sample gain and the polarity and publishes the output peak to the meter slot.
 */
#include "tests/support/TestGainKernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
class TestGainParameterList : public ParameterList
{
public:
    TestGainParameterList()
    {
        // One entry per Index value, up to kSlotCount, before any parameter is added.
        slots.resize(TestGainKernel::kSlotCount, nullptr);

        ParameterSettings gain;
        gain.minValue = -60.0f;
        gain.maxValue = 12.0f;
        gain.unitType = kUnitDecibels;
        // -60 to +12 dB, with a default of 0 dB (unity).
        addParameter(TestGainKernel::kGain, "Gain", gain, 0.0f, 0);

        ParameterSettings invert;
        invert.minValue = 0.0f;
        invert.maxValue = 1.0f;
        invert.unitType = kUnitSwitch;
        invert.flags = kFlagSwitchLike;
        addParameter(TestGainKernel::kInvert, "Invert", invert, 0.0f, 0);

        ParameterSettings delay;
        delay.minValue = 0.0f;
        delay.maxValue = static_cast<float>(TestGainKernel::kMaxDelay);
        delay.unitType = kUnitWhole;
        delay.flags = kFlagSwitchLike;
        addParameter(TestGainKernel::kDelay, "Delay", delay, 0.0f, 0);

        addParameterUI(TestGainKernel::kMeter, "Meter", 1);
    }

    std::vector<std::size_t> outputGainIndices() const override { return { TestGainKernel::kGain }; }
};
} // namespace

TestGainKernel::TestGainKernel()
    : rows(kSlotCount)
{
    bindParameterList(new TestGainParameterList());

    // Defaults go in with ramp length 0, and the ramps are then settled, so the first block
    // already runs at the defaults.
    for (auto* parameter : parameterList->parameters)
        setParameter(parameter->id, parameter->defaultValue, 0);

    settleParameterRamps();
    defaultsApplied = true;
}

void TestGainKernel::reset(std::uint64_t, std::uint64_t, std::int32_t)
{
    // Clears both delay lines and the shared position so that no stale samples leak out after a
    // reset. The arguments are not used.
    for (auto& line : delayLines)
        line.fill(0.0f);
    writePosition = 0;
}

// Invert is on only when the clamped value rounds to 1: 0.4 gives off and 0.7 gives on. A NaN
// delay is dropped, so the previous delay stays.
void TestGainKernel::parameterChanged(std::int32_t index, float value)
{
    // The value arrives unclamped: clamp it before it selects anything.
    if (index == kInvert)
        inverted.store(std::round(std::clamp(value, 0.0f, 1.0f)) == 1.0f);
    else if (index == kDelay && ! std::isnan(value))
        delaySamples.store(static_cast<int>(std::round(std::clamp(value, 0.0f, static_cast<float>(kMaxDelay)))));
}

// The reported latency is exactly the current delay in samples.
int TestGainKernel::getLatencySamples()
{
    return delaySamples.load();
}

void TestGainKernel::process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex)
{
    FilterDSPKernel::process(numSamples, startSample, busIndex);

    // Only output bus 0 is processed, and only when output tables exist.
    if (busIndex != 0 || outputBusTables.empty())
        return;

    renderParameterBuffers(numSamples, rows);
    const float* gainRow = rows.row(0, kGain);

    // Capped at kMaxRowLength, the length of the rendered parameter rows.
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(numSamples, kMaxRowLength));
    const float polarity = inverted.load() ? -1.0f : 1.0f;
    const auto delay = static_cast<std::size_t>(delaySamples.load());
    const auto start = static_cast<std::size_t>(startSample);
    // A missing input bus reads as silence through a table of null pointers.
    const ChannelPointerTable noInput {};
    const auto& input = inputBusTables.empty() ? noInput : inputBusTables[0];
    const auto& output = outputBusTables[0];
    float peak = 0.0f;

    for (std::size_t c = 0; c < 2; ++c)
    {
        auto& line = delayLines[c];
        // Both channels start from the same position, so the two lines stay in step.
        auto position = writePosition;

        for (std::size_t i = 0; i < n; ++i)
        {
            line[position] = input[c] != nullptr ? input[c][start + i] : 0.0f;
            // The write comes before the read, so delay 0 reads the current sample. The mask works
            // because the length is a power of two, and unsigned wrap-around handles the start of
            // the buffer: position 3 with delay 10 gives (3 - 10) & 127 = 121.
            const float delayed = line[(position - delay) & (kDelayLength - 1)];
            position = (position + 1) & (kDelayLength - 1);

            const float gainDb = gainRow != nullptr ? gainRow[i] : 0.0f;
            // 0.11512925 is ln(10)/20, so exp(dB · 0.11512925) = 10^(dB/20). For example, -6 dB
            // gives about 0.501.
            const float y = delayed * std::exp(gainDb * 0.11512925f) * polarity;

            if (output[c] != nullptr)
                output[c][start + i] = y;

            // The peak is taken over both channels.
            peak = std::max(peak, std::abs(y));
        }
    }

    // The shared position advances once, by n, after both channels are done.
    writePosition = (writePosition + n) & (kDelayLength - 1);

    // Stored through atomic_ref because a display reader may load the value at the same time.
    if (displayEnabled.load() && uiValues[kMeter] != nullptr)
        std::atomic_ref<float>(uiValues[kMeter][0]).store(peak, std::memory_order_relaxed);
}

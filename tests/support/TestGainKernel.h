#pragma once

#include "engine/dsp/FilterDSPKernel.h"
#include "engine/dsp/ParameterBufferList.h"

#include <array>
#include <atomic>
#include <cstdint>

// A small stand-in kernel: ramped gain in dB, a polarity switch and a whole-sample
// delay that it reports as latency. Reads input bus 0, writes output bus 0.
class TestGainKernel : public FilterDSPKernel
{
public:
    enum Index : std::int32_t
    {
        kGain = 0,    // dB, ramped
        kInvert = 1,  // on/off, switch-like
        kDelay = 2,   // whole samples, switch-like; reported as latency
        kMeter = 3,   // display only: output peak of the last sub-block
        kSlotCount = 4
    };

    static constexpr int kMaxDelay = 64;

    TestGainKernel();

    void reset(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) override;
    void process(std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) override;
    void parameterChanged(std::int32_t index, float value) override;
    int getLatencySamples() override;

private:
    static constexpr std::size_t kDelayLength = 128;  // a power of two above kMaxDelay

    ParameterBufferList rows;
    std::atomic<bool> inverted { false };
    std::atomic<int> delaySamples { 0 };
    std::array<std::array<float, kDelayLength>, 2> delayLines {};
    std::size_t writePosition = 0;
};

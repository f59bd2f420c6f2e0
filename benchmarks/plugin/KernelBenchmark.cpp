// Cost of the three-band compressor kernel driven through block processing, in ns per
// stereo frame (median of three runs over 10 s of stereo pink noise at 48 kHz).
//
//   plugin_benchmarks [seconds [block lookAheadIndex]]
// seconds defaults to 10; with a block and a look-ahead index (1: 2 ms, 2: 5 ms) only that
// configuration runs, once (for profiling under callgrind).
#include "engine/parameters/MultibandCompressorParameterList.h"
#include "tests/support/KernelTestProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
using Index = MultibandCompressorParameterIndex;
constexpr double kRate = 48000.0;

// Pink noise (Paul Kellet's refined filter over white noise), peaks around 0.5.
std::vector<float> pinkNoise(std::size_t length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    std::vector<float> out(length);
    for (auto& x : out)
    {
        const float w = white(generator);
        b0 = 0.99886f * b0 + w * 0.0555179f;
        b1 = 0.99332f * b1 + w * 0.0750759f;
        b2 = 0.96900f * b2 + w * 0.1538520f;
        b3 = 0.86650f * b3 + w * 0.3104856f;
        b4 = 0.55000f * b4 + w * 0.5329522f;
        b5 = -0.7616f * b5 - w * 0.0168980f;
        x = 0.11f * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f);
        b6 = w * 0.115926f;
    }
    return out;
}

struct Signals
{
    std::vector<float> left, right, sideLeft, sideRight;
};

void configure(KernelTestProcessor& p, int lookAhead)
{
    p.set(Index::lookAhead, static_cast<float>(lookAhead));
    p.set(Index::limiterOnOff, 1);
    p.set(Index::sidechainMode, 2);
    p.set(Index::sidechainHighPassState, 1);
    p.set(Index::sidechainLowPassState, 1);
    p.set(Index::sidechainHighPassFrequency, 60);
    p.set(Index::sidechainLowPassFrequency, 10000);
    for (int b = 0; b < 3; ++b)
    {
        const int base = Index::bandBase(b);
        p.set(base + Index::aboveThresholdOffset, -30);
        p.set(base + Index::aboveRatioOffset, 4);
        p.set(base + Index::attackOffset, 10);
        p.set(base + Index::releaseOffset, 100);
    }
    // Half the bands detect on the side-chain, the other half on themselves.
    p.set(Index::lowBandSidechainState + 1, 0);
}

// One run over the whole signal; returns ns per stereo frame.
double run(const Signals& s, int lookAhead, int block)
{
    KernelTestProcessor p;
    configure(p, lookAhead);
    p.prepare(kRate, block);
    p.settle();

    const int total = static_cast<int>(s.left.size());
    juce::AudioBuffer<float> buffer(4, block);
    juce::MidiBuffer midi;
    double seconds = 0.0;
    for (int start = 0; start + block <= total; start += block)
    {
        std::copy_n(s.left.data() + start, block, buffer.getWritePointer(0));
        std::copy_n(s.right.data() + start, block, buffer.getWritePointer(1));
        std::copy_n(s.sideLeft.data() + start, block, buffer.getWritePointer(2));
        std::copy_n(s.sideRight.data() + start, block, buffer.getWritePointer(3));
        const auto t0 = std::chrono::steady_clock::now();
        p.processBlock(buffer, midi);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const int frames = total / block * block;
    return seconds * 1e9 / frames;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const auto length = static_cast<std::size_t>(seconds * kRate);
    const Signals s { pinkNoise(length, 1), pinkNoise(length, 2), pinkNoise(length, 3), pinkNoise(length, 4) };

    if (argc > 3)
    {
        const int block = std::atoi(argv[2]);
        const int lookAhead = std::atoi(argv[3]);
        std::printf("block %d, look-ahead index %d: %.1f ns per stereo frame\n", block, lookAhead,
                    run(s, lookAhead, block));
        return 0;
    }

    std::printf("kernel through block processing, %.0f s stereo pink noise at 48 kHz\n", seconds);
    std::printf("%-12s %-8s %s\n", "look-ahead", "block", "ns per stereo frame (median of 3; runs)");
    for (const int lookAhead : { 1, 2 })
        for (const int block : { 512, 32, 4096 })
        {
            std::vector<double> runs;
            for (int r = 0; r < 3; ++r)
                runs.push_back(run(s, lookAhead, block));
            std::vector<double> sorted = runs;
            std::sort(sorted.begin(), sorted.end());
            std::printf("%-12s %-8d %7.1f   (%.1f, %.1f, %.1f)\n", lookAhead == 1 ? "2 ms" : "5 ms", block, sorted[1],
                        runs[0], runs[1], runs[2]);
        }
    return 0;
}

// Cost of the three-band compressor in-process, in ns per stereo frame, measured exactly as
// vantor_render --benchmark measures the VST3 module: the same pink noise (-18 dBFS RMS,
// 60 s looped, fed to the main and the side-chain bus), the same starting state (the INIT
// preset, then the settings below through the parameters), the same preparation, warm-up
// and timed loop (median of 3, denormals flushed). Two subjects:
//   product  the product processor (bypass path, preset manager, buses), what the module wraps;
//   kernel   the kernel's processor chain alone, handed the product's state.
//
//   plugin_benchmarks [seconds [block lookAheadIndex [product|kernel]]]
// seconds defaults to 60; with a block and a look-ahead index (1: 2 ms, 2: 5 ms) only that
// configuration runs, once per subject asked for (for profiling under callgrind).
#include "engine/processor/MultibandCompressorProcessor.h"
#include "host/ProcessorDriver.h"
#include "tests/support/KernelTestProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;

// The settings the VST3 figure is taken with (vantor_render --benchmark LookAhead=N ...):
// the bands detect from the side-chain bus, through both side-chain filters.
juce::StringArray assignments(int lookAhead)
{
    juce::StringArray a { "LookAhead=" + juce::String(lookAhead), "LimiterOnOff=1", "SidechainMode=External",
                          "SidechainHighPassState=1", "SidechainLowPassState=1", "SidechainHighPassFrequency=60",
                          "SidechainLowPassFrequency=10000", "LowBandSidechainState=1", "MidBandSidechainState=1",
                          "HighBandSidechainState=1" };
    for (const auto* band : { "Low", "Mid", "High" })
        for (const auto* setting : { "AboveThreshold=-30", "AboveRatio=4", "Attack=10", "Release=100" })
            a.add(juce::String(band) + "Band" + setting);
    return a;
}

void apply(juce::AudioProcessor& processor, int lookAhead)
{
    for (const auto& assignment : assignments(lookAhead))
    {
        const auto refusal = vantor::host::applyAssignment(processor, assignment);
        if (refusal.isNotEmpty())
        {
            std::fprintf(stderr, "%s\n", refusal.toRawUTF8());
            std::exit(1);
        }
    }
}

std::unique_ptr<juce::AudioProcessor> makeSubject(bool product, int lookAhead, int block)
{
    auto configured = std::make_unique<MultibandCompressorProcessor>();
    vantor::host::setSidechainEnabled(*configured, true);

    std::unique_ptr<juce::AudioProcessor> subject;
    if (product)
        subject = std::move(configured);
    else
    {
        // The INIT preset the product starts from, then the same settings.
        juce::MemoryBlock state;
        configured->getStateInformation(state);
        subject = std::make_unique<KernelTestProcessor>();
        vantor::host::setSidechainEnabled(*subject, true);
        subject->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }
    apply(*subject, lookAhead);

    subject->setRateAndBufferSizeDetails(kRate, block);
    subject->prepareToPlay(kRate, block);
    vantor::host::settleLatency(*subject, block);
    return subject;
}

double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const auto noise = vantor::host::pinkNoise(static_cast<int>(seconds * kRate));

    if (argc > 3)
    {
        const int block = std::atoi(argv[2]);
        const int lookAhead = std::atoi(argv[3]);
        for (const bool product : { true, false })
        {
            if (argc > 4 && std::strcmp(argv[4], product ? "product" : "kernel") != 0)
                continue;
            auto subject = makeSubject(product, lookAhead, block);
            const auto runs = vantor::host::benchmark(*subject, noise, block, seconds, 1);
            std::printf("%s, block %d, look-ahead index %d (latency %d): %.1f ns per stereo frame\n",
                        product ? "product" : "kernel", block, lookAhead, subject->getLatencySamples(), runs[0]);
        }
        return 0;
    }

    std::printf("in-process, %.0f s stereo pink noise at 48 kHz, -18 dBFS RMS, into main and side-chain\n", seconds);
    std::printf("%-9s %-12s %-8s %s\n", "subject", "look-ahead", "block", "ns per stereo frame (median of 3; runs)");
    for (const int lookAhead : { 1, 2 })
        for (const int block : { 512, 32, 4096 })
            for (const bool product : { true, false })
            {
                auto subject = makeSubject(product, lookAhead, block);
                const auto runs = vantor::host::benchmark(*subject, noise, block, seconds, 3);
                std::printf("%-9s %-12s %-8d %7.1f   (%.1f, %.1f, %.1f)\n", product ? "product" : "kernel",
                            lookAhead == 1 ? "2 ms" : "5 ms", block, median(runs), runs[0], runs[1], runs[2]);
            }
    return 0;
}

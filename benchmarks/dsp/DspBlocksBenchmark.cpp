// Cost of the DSP blocks per stereo frame: 48 kHz, blocks of 512 samples, noise input.
// Every iteration starts from the same input and runs with denormals flushed, as the engine
// does: a block fed its own output would decay into denormals and time those instead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/blocks/BiquadFilter.h"
#include "engine/dsp/blocks/BufferArray.h"
#include "engine/dsp/blocks/DoubleCompressor.h"
#include "engine/dsp/blocks/SimpleDelay.h"
#include "engine/dsp/blocks/ThreeBandsEqualizer.h"
#include "engine/dsp/blocks/Waveshaper.h"
#include "engine/dsp/multiband/ScopedFlushDenormals.h"

namespace
{
// Every block runs at this rate with blocks of 512 frames, the count countFrames multiplies by.
constexpr double rate = 48000.0;
constexpr std::size_t blockLength = 512;

// Uniform noise in [−amplitude, amplitude). A fixed seed gives the same row on every run, and
// seeds 1 and 2 give the two channels different rows.
std::vector<float> noise(std::size_t n, unsigned seed, float amplitude)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> x(n);
    for (auto& v : x)
        v = dist(generator);
    return x;
}

// Reported as time per stereo frame ("ns_per_frame").
void countFrames(benchmark::State& state)
{
    // Frames are counted as iterations × 512; kIsRate turns the count into frames per second, and
    // kInvert turns that into seconds per frame.
    state.counters["ns_per_frame"] = benchmark::Counter(double(state.iterations()) * double(blockLength),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A fixed value with a null row pointer and a false flag, unlike `in` in the compressor benchmark,
// which passes a filled row and true.
ParameterInput constant(float v) { return { v, nullptr, false }; }
} // namespace

static void BM_ThreeBandCrossover(benchmark::State& state)
{
    ThreeBandsEqualizer crossover;
    crossover.prepare(2, rate);
    // Crossover points of 250 and 2500, with the other three inputs at 0.
    const ThreeBandsEqualizerParameters params { constant(250.0f), constant(2500.0f), constant(0.0f), constant(0.0f),
                                                 constant(0.0f) };
    const auto sourceLeft = noise(blockLength, 1, 0.5f);
    const auto sourceRight = noise(blockLength, 2, 0.5f);
    auto left = sourceLeft;
    auto right = sourceRight;
    // Held for the whole loop, so every iteration runs with denormals flushed.
    ScopedFlushDenormals noDenormals;
    for (auto _ : state)
    {
        // Restores the input on each iteration, so every pass processes the same noise rather than
        // the previous pass's output.
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        // Each channel is processed in place by its own call, with channel index 0 or 1.
        crossover.process(left.data(), blockLength, 0, params);
        crossover.process(right.data(), blockLength, 1, params);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    countFrames(state);
}
BENCHMARK(BM_ThreeBandCrossover);

static void BM_BiquadFilterFourSections(benchmark::State& state)
{
    // Low-pass with four sections, processed per channel like the crossover.
    BiquadFilter filter(biquadLowPass, 4);
    filter.prepare(2, rate);
    const BiquadFilterParameters params { constant(1000.0f), constant(-1.8f), constant(0.0f) };
    const auto sourceLeft = noise(blockLength, 1, 0.5f);
    const auto sourceRight = noise(blockLength, 2, 0.5f);
    auto left = sourceLeft;
    auto right = sourceRight;
    ScopedFlushDenormals noDenormals;
    for (auto _ : state)
    {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        filter.process(left.data(), blockLength, 0, params);
        filter.process(right.data(), blockLength, 1, params);
        benchmark::ClobberMemory();
    }
    countFrames(state);
}
BENCHMARK(BM_BiquadFilterFourSections);

static void BM_DoubleCompressorBothSections(benchmark::State& state)
{
    // Declared before the compressor that borrows its buffers, so it is destroyed after the
    // compressor.
    BufferArray<float> scratch(DoubleCompressor::scratchRowCount, kMaxRowLength);
    BufferArray<float> rows(9, kMaxRowLength);
    // Nine parameter rows, each filled across kMaxRowLength with one constant and handed over as a
    // row with the flag true.
    const float values[] = { -20.0f, 4.0f, 10.0f, 100.0f, -45.0f, 2.0f, 20.0f, 200.0f, 4.0f };
    for (std::size_t k = 0; k < 9; ++k)
        std::fill(rows[k], rows[k] + kMaxRowLength, values[k]);
    const auto in = [&](std::size_t k) { return ParameterInput { 0.0f, rows[k], true }; };
    const DoubleCompressorParameters params { in(0), in(1), in(2), in(3), in(4), in(5), in(6), in(7), in(8), 239 };

    DoubleCompressor compressor(scratch.buffers());
    // Enables the section below the threshold as well, so both sections are timed.
    compressor.belowEnabled = true;
    compressor.prepare(2, rate);
    const auto sourceLeft = noise(blockLength, 1, 0.3f);
    const auto sourceRight = noise(blockLength, 2, 0.3f);
    auto left = sourceLeft;
    auto right = sourceRight;
    float* audio[] = { left.data(), right.data() };
    ScopedFlushDenormals noDenormals;
    for (auto _ : state)
    {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        // The same pointers serve as input and output, so the band is processed in place.
        compressor.processBand(audio, audio, blockLength, params);
        benchmark::ClobberMemory();
    }
    countFrames(state);
}
BENCHMARK(BM_DoubleCompressorBothSections);

static void BM_LookAheadDelay(benchmark::State& state)
{
    SimpleDelay delay;
    delay.prepare(2, rate);
    auto left = noise(blockLength, 1, 0.5f);
    auto right = noise(blockLength, 2, 0.5f);
    // Neither refilled nor run with denormals flushed: each iteration delays the previous
    // iteration's output in place.
    for (auto _ : state)
    {
        delay.process(left.data(), blockLength, 0, { 239 });
        delay.process(right.data(), blockLength, 1, { 239 });
        benchmark::ClobberMemory();
    }
    countFrames(state);
}
BENCHMARK(BM_LookAheadDelay);

static void BM_LimiterCurve(benchmark::State& state)
{
    Waveshaper limiter;
    limiter.type = Waveshaper::softLimiter;
    limiter.prepare(2, rate);
    const WaveshaperParameters params { constant(1.0f), {}, {}, {} };
    const auto sourceLeft = noise(blockLength, 1, 1.5f); // much of it in or above the knee
    const auto sourceRight = noise(blockLength, 2, 1.5f);
    auto left = sourceLeft;
    auto right = sourceRight;
    // Input restored on each iteration, but no ScopedFlushDenormals is held here, unlike in the
    // filter benchmarks.
    for (auto _ : state)
    {
        std::copy(sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy(sourceRight.begin(), sourceRight.end(), right.begin());
        limiter.process(left.data(), blockLength, 0, params);
        limiter.process(right.data(), blockLength, 1, params);
        benchmark::ClobberMemory();
    }
    countFrames(state);
}
BENCHMARK(BM_LimiterCurve);

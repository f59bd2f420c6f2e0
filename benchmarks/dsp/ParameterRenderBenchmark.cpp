/*
 * Times how a DSPKernel renders parameter values into a ParameterBufferList, with the kernel's
 * reset and parameterChanged overridden as empty so little besides the rendering is timed. A list
 * of 58 parameters, each ranged −24..24 and starting at 0, is bound to a new kernel in each
 * benchmark. One benchmark sets every target to the opposite sign before each render, and the
 * other renders with no change at all.
 */
#include <benchmark/benchmark.h>

#include "engine/dsp/DSPKernel.h"
#include "engine/dsp/ParameterBufferList.h"

#include <string>
#include <vector>

namespace
{
constexpr int kParameters = 58;  // the product's count of ramped and switch-like parameters

class BenchmarkParameterList : public ParameterList
{
public:
    BenchmarkParameterList()
    {
        // Sized before the parameters are added at indices 0 to 57, named P0 to P57.
        slots.resize(kParameters, nullptr);
        ParameterSettings settings;
        settings.minValue = -24.0f;
        settings.maxValue = 24.0f;
        for (int i = 0; i < kParameters; ++i)
        {
            std::string name = std::to_string(i);
            name.insert(name.begin(), 'P');
            addParameter(i, name, settings, 0.0f, 0);
        }
    }
    std::vector<std::size_t> outputGainIndices() const override { return {}; }
};

class BenchmarkKernel : public DSPKernel
{
public:
    void reset(std::uint64_t, std::uint64_t, std::int32_t) override {}
    void parameterChanged(std::int32_t, float) override {}
};

// Every parameter ramping in every block: the worst case.
void BM_RenderRampingParameters(benchmark::State& state)
{
    BenchmarkKernel kernel;
    kernel.bindParameterList(new BenchmarkParameterList);
    // Set only in the ramping benchmark; the steady one leaves the kernel's default.
    kernel.minimumRampLength = DSPKernel::minimumRampLengthFor(48000.0);
    ParameterBufferList rows(kParameters);
    const auto n = static_cast<std::uint64_t>(state.range(0));
    float target = 1.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kParameters; ++i)
            kernel.setParameter(i, target, 0);
        // Alternates between 1 and −1, so every iteration sets a target different from the last.
        target = -target;
        kernel.renderParameterBuffers(n, rows);
        benchmark::DoNotOptimize(rows.rows[0]->data);
    }
    // One item per parameter per rendered frame: a block of 512 frames counts 512·58 = 29696 items
    // per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n) * kParameters);
}
BENCHMARK(BM_RenderRampingParameters)->Arg(64)->Arg(512)->Arg(4096);

// Steady parameters at a fixed block length: should cost next to nothing.
void BM_RenderSteadyParameters(benchmark::State& state)
{
    BenchmarkKernel kernel;
    kernel.bindParameterList(new BenchmarkParameterList);
    ParameterBufferList rows(kParameters);
    const auto n = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state)
    {
        kernel.renderParameterBuffers(n, rows);
        benchmark::DoNotOptimize(rows.rows[0]->data);
    }
}
BENCHMARK(BM_RenderSteadyParameters)->Arg(512);
}  // namespace

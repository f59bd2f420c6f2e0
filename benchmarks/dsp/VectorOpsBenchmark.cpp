// Time per sample of every vector routine over rows of 4096 floats, for VectorOps and
// for the plain loops of ScalarVectorOps. The "per_sample" column is in seconds per
// sample with an SI prefix: "290p" means 0.29 ns per sample.
//
//   build/<dir>/benchmarks/dsp_benchmarks --benchmark_filter='exp|ln'

#include <benchmark/benchmark.h>

#include "engine/dsp/vector/VectorOps.h"

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t kRowLength = 4096;

struct ValueRange
{
    float low = -1.0f, high = 1.0f;
};

std::vector<float> makeRow(ValueRange range, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> values(range.low, range.high);
    std::vector<float> row(kRowLength);
    for (float& v : row) v = values(random);
    return row;
}

// One routine behind a common signature: a and b rows, c a constant, dst the output.
template <typename Ops, typename Call>
void runRows(benchmark::State& state, ValueRange aRange, ValueRange bRange)
{
    const auto a = makeRow(aRange, 1);
    const auto b = makeRow(bRange, 2);
    const float c = b[0];
    std::vector<float> dst(kRowLength);
    for (auto _ : state)
    {
        Call {}(Ops {}, a.data(), b.data(), c, dst.data(), kRowLength);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(kRowLength),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

#define ROUTINE(expression) [](auto ops, const float* a, const float* b, float c, float* d, std::size_t n) { \
    using Ops = decltype(ops);                                                                                   \
    (void) a, (void) b, (void) c;                                                                                \
    expression;                                                                                                  \
}

template <typename Call>
void registerBoth(const char* name, Call, ValueRange a = {}, ValueRange b = {})
{
    benchmark::RegisterBenchmark((std::string(name) + "/VectorOps").c_str(), runRows<VectorOps, Call>, a, b);
    benchmark::RegisterBenchmark((std::string(name) + "/ScalarVectorOps").c_str(), runRows<ScalarVectorOps, Call>, a, b);
}

// Value ranges as the engine uses them: gains in dB for exp, levels for the logarithms.
const bool registered = [] {
    const ValueRange levels { 1.0e-6f, 4.0f };
    registerBoth("fill", ROUTINE(Ops::fill(d, c, n)));
    registerBoth("copy", ROUTINE(Ops::copy(a, d, n)));
    registerBoth("slope", ROUTINE(Ops::slope(d, c, 1.0e-4f, n)));
    registerBoth("add", ROUTINE(Ops::add(a, b, d, n)));
    registerBoth("addConstant", ROUTINE(Ops::addConstant(a, c, d, n)));
    registerBoth("subtract", ROUTINE(Ops::subtract(a, b, d, n)));
    registerBoth("multiply", ROUTINE(Ops::multiply(a, b, d, n)));
    registerBoth("multiplyConstant", ROUTINE(Ops::multiplyConstant(a, c, d, n)));
    registerBoth("divide", ROUTINE(Ops::divide(a, b, d, n)), {}, { 0.5f, 2.0f });
    registerBoth("constantDivide", ROUTINE(Ops::constantDivide(c, b, d, n)), {}, { 0.5f, 2.0f });
    registerBoth("minimum", ROUTINE(Ops::minimum(a, b, d, n)));
    registerBoth("maximum", ROUTINE(Ops::maximum(a, b, d, n)));
    registerBoth("minimumOf", ROUTINE(d[0] = Ops::minimumOf(a, n)));
    registerBoth("maximumOf", ROUTINE(d[0] = Ops::maximumOf(a, n)));
    registerBoth("abs", ROUTINE(Ops::abs(a, d, n)));
    registerBoth("square", ROUTINE(Ops::square(a, d, n)));
    registerBoth("thresholdBelow", ROUTINE(Ops::thresholdBelow(a, c, d, n)));
    registerBoth("thresholdAbove", ROUTINE(Ops::thresholdAbove(a, c, d, n)));
    registerBoth("exp", ROUTINE(Ops::exp(a, d, n)), { -11.0f, 3.0f }); // -96..+24 dB times 0.115
    registerBoth("ln", ROUTINE(Ops::ln(a, d, n)), levels);
    registerBoth("log10", ROUTINE(Ops::log10(a, d, n)), levels);
    registerBoth("power", ROUTINE(Ops::power(a, b, d, n)), { 0.01f, 4.0f }, { -3.0f, 3.0f });
    registerBoth("powerConstant", ROUTINE(Ops::powerConstant(a, 0.37f, d, n)), { 0.01f, 4.0f });
    registerBoth("tanh", ROUTINE(Ops::tanh(a, d, n)), { -5.0f, 5.0f });
    registerBoth("sin", ROUTINE(Ops::sin(a, d, n)), { -3.2f, 3.2f });
    registerBoth("cos", ROUTINE(Ops::cos(a, d, n)), { -3.2f, 3.2f });
    registerBoth("atan", ROUTINE(Ops::atan(a, d, n)), { -10.0f, 10.0f });
    registerBoth("biquad", [](auto ops, const float*, const float*, float, float* d, std::size_t n) {
        // Filters dst in place; its contents stay bounded (a stable low-pass of a bounded row).
        static BiquadState state = [] {
            BiquadState s;
            const float taps[6] = { 0.0040f, 0.0080f, 0.0040f, 1.0f, -1.9521f, 0.9681f };
            for (int i = 0; i < 6; ++i) s.taps[i] = taps[i];
            return s;
        }();
        decltype(ops)::biquad(state, d, n);
    });
    return true;
}();

#undef ROUTINE
} // namespace

/*
 * Shared helpers for the DSP block tests: parameter inputs that hold one value, repeatable test
 * signals, a single-frequency amplitude measurement, and dB conversions.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "engine/dsp/blocks/ParameterInput.h"

namespace signaltest
{
constexpr double pi = 3.14159265358979323846;

// Builds an input that carries only the value, with no row pointer and the row flag clear.
inline ParameterInput constant(float value) { return { value, nullptr, false }; }

// A per-sample input whose row holds one value throughout.
struct ConstantRow
{
    explicit ConstantRow(float value, std::size_t length = 4096) : values(length, value) {}
    ParameterInput input() { return { 0.0f, values.data(), true }; }
    std::vector<float> values;
};

inline std::vector<float> sineWave(double frequency, double rate, std::size_t n, double amplitude = 1.0)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * pi * frequency * static_cast<double>(i) / rate));
    return x;
}

inline std::vector<float> noise(std::size_t n, unsigned seed = 1, float amplitude = 0.5f)
{
    // A fixed seed gives the same sequence on every run within a build, so two runs can be
    // compared sample by sample.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> x(n);
    for (auto& v : x)
        v = dist(generator);
    return x;
}

// Amplitude of the component at `frequency` in x[start .. start + count); exact when count
// spans whole periods.
inline double amplitudeAt(const std::vector<float>& x, double frequency, double rate, std::size_t start,
                          std::size_t count)
{
    // Correlates x with a cosine and a sine at the frequency. For a unit sine over whole periods,
    // sqrt(c² + s²) is count/2, and 2/count scales that back to 1.
    double c = 0.0;
    double s = 0.0;
    for (std::size_t i = start; i < start + count; ++i)
    {
        const double phase = 2.0 * pi * frequency * static_cast<double>(i) / rate;
        c += x[i] * std::cos(phase);
        s += x[i] * std::sin(phase);
    }
    return 2.0 / static_cast<double>(count) * std::sqrt(c * c + s * s);
}

// A linear 0.5 gives about -6.02 dB, and 0 gives minus infinity.
inline double toDb(double linear) { return 20.0 * std::log10(linear); }
inline double fromDb(double db) { return std::pow(10.0, db / 20.0); }

inline bool allFinite(const float* x, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (! std::isfinite(x[i]))
            return false;
    return true;
}
} // namespace signaltest

#pragma once

#include <cstdint>

// Normalised coefficients of one section:
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
struct BiquadCoefficients
{
    float sampleRate = 44100.0f; // Hz, the design rate; read by the design, never written
    float a1 = 0.0f;
    float a2 = 0.0f;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
};

// Filter shapes of computeBiquadCoefficients.
enum BiquadType : std::int32_t
{
    biquadLowPass = 0,
    biquadHighPass = 1,
    biquadBandPass = 2,
    biquadNotch = 3,
    biquadPeak = 4,      // boost or cut by gain, Q by resonance
    biquadLowShelf = 5,  // shelf gain is the resonance argument
    biquadHighShelf = 6, // shelf gain is the resonance argument
    biquadAllPass = 7,
};

// Designs a section for coefficients.sampleRate. frequency in Hz; resonance in dB
// (Q = 10^(dB/20)) or the shelf gain for the shelves; gain in dB for the peak only.
// Any other type leaves the coefficients as they are. Pure arithmetic, any thread.
void computeBiquadCoefficients(BiquadCoefficients& coefficients, float frequency, float resonance, float gain,
                               std::int32_t type) noexcept;

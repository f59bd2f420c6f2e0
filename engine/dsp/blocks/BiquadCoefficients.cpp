/*
 * Turns a filter type, a frequency, a resonance in dB and a gain in dB into normalised biquad taps
 * for the sample rate already held in c. It prewarps the frequency with the bilinear tangent,
 * builds the numerator and denominator of the chosen shape, and has store divide all five taps by
 * the leading denominator term.
 */
#include "engine/dsp/blocks/BiquadCoefficients.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// norm is the reciprocal of the leading denominator term, so that term becomes 1 and is not
// stored.
void store(BiquadCoefficients& c, float norm, float b0, float b1, float b2, float a1, float a2) noexcept
{
    c.b0 = b0 * norm;
    c.b1 = b1 * norm;
    c.b2 = b2 * norm;
    c.a1 = a1 * norm;
    c.a2 = a2 * norm;
}
} // namespace

void computeBiquadCoefficients(BiquadCoefficients& c, float frequency, float resonance, float gain,
                               std::int32_t type) noexcept
{
    // Types outside the range leave c exactly as it was.
    if (type < biquadLowPass || type > biquadAllPass)
        return;

    // Prewarped frequency: at a quarter of the sample rate, K = tan(pi / 4) = 1.
    const float K = std::tan(static_cast<float>(pi * static_cast<double>(frequency) / static_cast<double>(c.sampleRate)));
    // Resonance in dB gives Q: 0 dB gives Q = 1, 20 dB gives Q = 10.
    const float Q = static_cast<float>(std::pow(10.0, static_cast<double>(resonance) * 0.05));
    // Peaks take their level from gain, the shelves from resonance; the sign of that value picks
    // boost or cut.
    const float s = type == biquadPeak ? gain : resonance;
    const float V = static_cast<float>(std::pow(10.0, std::fabs(static_cast<double>(s)) / 20.0));
    const bool boost = s >= 0.0f;

    const float K2 = K * K;
    const float KQ = K / Q;
    const float poleSum = 1.0f + KQ + K2;
    const float poleDiff = 1.0f - KQ + K2;
    const float a1Pole = 2.0f * (K2 - 1.0f);

    // Shelves: terms with sqrt(2) K are formed in double from the float K.
    const double root2 = std::sqrt(2.0);
    const float root2V = std::sqrt(V + V);
    const auto butterSum = [&] { return 1.0 + root2 * K + static_cast<double>(K2); };
    const auto butterDiff = [&] { return static_cast<float>(1.0 - root2 * K + static_cast<double>(K2)); };

    switch (type)
    {
        case biquadLowPass:
            store(c, 1.0f / poleSum, K2, 2.0f * K2, K2, a1Pole, poleDiff);
            break;
        case biquadHighPass:
            store(c, 1.0f / poleSum, 1.0f, -2.0f, 1.0f, a1Pole, poleDiff);
            break;
        case biquadBandPass:
            store(c, 1.0f / poleSum, KQ, 0.0f, -KQ, a1Pole, poleDiff);
            break;
        case biquadNotch:
            store(c, 1.0f / poleSum, 1.0f + K2, a1Pole, 1.0f + K2, a1Pole, poleDiff);
            break;
        case biquadPeak:
            // A cut swaps the numerator and denominator of the boost at the same level, so a cut
            // of 6 dB exactly undoes a boost of 6 dB.
            if (boost)
                store(c, 1.0f / poleSum, 1.0f + V * KQ + K2, a1Pole, 1.0f - V * KQ + K2, a1Pole, poleDiff);
            else
                store(c, 1.0f / (1.0f + V * KQ + K2), poleSum, a1Pole, poleDiff, a1Pole, 1.0f - V * KQ + K2);
            break;
        case biquadLowShelf:
            // A boost keeps the Butterworth poles and moves the zeros by V; a cut inverts this.
            if (boost)
                store(c, static_cast<float>(1.0 / butterSum()), 1.0f + root2V * K + V * K2, 2.0f * (V * K2 - 1.0f),
                      1.0f - root2V * K + V * K2, a1Pole, butterDiff());
            else
                store(c, 1.0f / (1.0f + root2V * K + V * K2), static_cast<float>(butterSum()), a1Pole, butterDiff(),
                      2.0f * (V * K2 - 1.0f), 1.0f - root2V * K + V * K2);
            break;
        case biquadHighShelf:
            if (boost)
                store(c, static_cast<float>(1.0 / butterSum()), V + root2V * K + K2, 2.0f * (K2 - V),
                      V - root2V * K + K2, a1Pole, butterDiff());
            else
                store(c, 1.0f / (V + root2V * K + K2), static_cast<float>(butterSum()), a1Pole, butterDiff(),
                      2.0f * (K2 - V), V - root2V * K + K2);
            break;
        case biquadAllPass:
            store(c, 1.0f / poleSum, poleDiff, a1Pole, poleSum, a1Pole, poleDiff);
            break;
        default:
            break;
    }
}

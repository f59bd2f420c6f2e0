// e^x, logarithms, powers and the trigonometric and hyperbolic functions of VectorOps.
//
// With VANTOR_USE_LIBMVEC (x86-64 glibc, set by cmake/VectorOps.cmake) the loops below
// call glibc's libmvec: the declarations that follow tell the compiler that a SIMD copy
// of each function exists, and -fno-math-errno (this file only) lets it call them. The
// SSE2 clone calls the 4-wide copies, the AVX2 clone the 8-wide ones and the AVX-512
// clone the 16-wide ones. glibc declares these only under -ffast-math, which this file
// avoids: it would also drop the NaN and infinity handling the engine relies on.
//
// libmvec keeps IEEE special cases (log of 0 is -inf, e^x overflows to +inf, NaN in gives
// NaN out, denormal input is handled) and is accurate to a few ulp where the scalar
// functions are accurate to one; the tests state the allowed error per function.

#include "engine/dsp/vector/VectorOps.h"

#include "engine/dsp/vector/VectorDispatch.h"

#include <cmath>

#if defined(VANTOR_USE_LIBMVEC)
    #if !defined(VANTOR_OPENMP_SIMD)
        #error "libmvec calls need -fopenmp-simd on this file (cmake/VectorOps.cmake)"
    #endif

extern "C"
{
    #pragma omp declare simd notinbranch
    float expf(float) noexcept;
    #pragma omp declare simd notinbranch
    float logf(float) noexcept;
    #pragma omp declare simd notinbranch
    float log10f(float) noexcept;
    #pragma omp declare simd notinbranch
    float powf(float, float) noexcept;
    #pragma omp declare simd notinbranch
    float tanhf(float) noexcept;
    #pragma omp declare simd notinbranch
    float sinf(float) noexcept;
    #pragma omp declare simd notinbranch
    float cosf(float) noexcept;
    #pragma omp declare simd notinbranch
    float atanf(float) noexcept;
}
#endif

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, exp, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::exp(src[i]);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, ln, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::log(src[i]);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, log10, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::log10(src[i]);
}

// The row loops of exp and log10 inside a loop over rows: the same vector widths and tails
// per row, so each element meets the same function as through the single-row calls.
VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, expRows, (float* const* rows, std::size_t count, std::size_t n), (rows, count, n))
{
    for (std::size_t r = 0; r < count; ++r)
    {
        float* row = rows[r];
        VANTOR_VECTOR_LOOP
        for (std::size_t i = 0; i < n; ++i) row[i] = std::exp(row[i]);
    }
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, log10Rows, (float* const* rows, std::size_t count, std::size_t n), (rows, count, n))
{
    for (std::size_t r = 0; r < count; ++r)
    {
        float* row = rows[r];
        VANTOR_VECTOR_LOOP
        for (std::size_t i = 0; i < n; ++i) row[i] = std::log10(row[i]);
    }
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, power, (const float* base, const float* exponent, float* dst, std::size_t n), (base, exponent, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::pow(base[i], exponent[i]);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, powerConstant, (const float* src, float exponent, float* dst, std::size_t n), (src, exponent, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::pow(src[i], exponent);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, tanh, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::tanh(src[i]);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, sin, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::sin(src[i]);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, cos, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::cos(src[i]);
}

VANTOR_VECTOR_ROUTINE(VANTOR_VECTOR_MATH_CLONES, void, atan, (const float* src, float* dst, std::size_t n), (src, dst, n))
{
    VANTOR_VECTOR_LOOP
    for (std::size_t i = 0; i < n; ++i) dst[i] = std::atan(src[i]);
}

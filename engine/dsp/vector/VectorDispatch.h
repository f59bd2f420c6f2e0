#pragma once

#include <cstddef> // brings in the C library's feature macros (__GLIBC__)

// Build switches shared by the vector routines' translation units.
//
// VANTOR_VECTOR_CLONES: on x86-64 glibc builds the compiler emits an AVX2 copy and a
// baseline (SSE2) copy of a routine, and glibc's ifunc resolver picks one when the
// library is loaded, so no -march flag is needed anywhere.
//
// VANTOR_VECTOR_MATH_CLONES: the same with an AVX-512 copy as well, for the loops that
// call libmvec (16 lanes measured 20-65% faster than 8 there). The plain arithmetic
// keeps to AVX2: it is bound by loads and stores, and 512-bit code can lower the clock of
// older CPUs for everything else running on that core.
//
// VANTOR_VECTOR_LOOP: a loop whose iterations are independent. It also tells the
// compiler that dst may equal a source (the only overlap the routines allow; the
// element written at i is never read at a later i), so in-place calls do not fall back
// to the scalar loop through a run-time overlap test. cmake/VectorOps.cmake compiles the
// files that use it with -fopenmp-simd and defines VANTOR_OPENMP_SIMD.

// ThreadSanitizer instruments the ifunc resolvers, which run before its runtime is up
// and crash at load time, so sanitizer builds take the baseline code only. GCC and clang
// (14 and later) both emit the clones; clang names the sanitizer through __has_feature.
#if defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define VANTOR_THREAD_SANITIZER 1
    #endif
#endif
#if defined(__SANITIZE_THREAD__)
    #define VANTOR_THREAD_SANITIZER 1
#endif

#if defined(__x86_64__) && defined(__GNUC__) && defined(__GLIBC__) && ! defined(VANTOR_THREAD_SANITIZER)
    #define VANTOR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
    #define VANTOR_VECTOR_MATH_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
    #define VANTOR_VECTOR_CLONES
    #define VANTOR_VECTOR_MATH_CLONES
#endif

// VANTOR_VECTOR_ROUTINE(clones, result, name, (params), (args)) { body }: defines the
// VectorOps member `name` with the given clones. GCC clones the member itself. Clang 14
// resolves target_clones only for calls inside the defining file (a call from another
// file reaches the resolver, not the routine), so there the clones are a file-local
// function and the member forwards to it: the same run-time choice, one direct call more.
#if defined(__clang__)
    #define VANTOR_VECTOR_ROUTINE(clones, result, name, params, args)          \
        clones static result name##Clones params noexcept;                      \
        result VectorOps::name params noexcept { return name##Clones args; }    \
        clones static result name##Clones params noexcept
#else
    #define VANTOR_VECTOR_ROUTINE(clones, result, name, params, args) clones result VectorOps::name params noexcept
#endif

#if defined(VANTOR_OPENMP_SIMD)
    #define VANTOR_VECTOR_LOOP _Pragma("omp simd")
#else
    #define VANTOR_VECTOR_LOOP
#endif

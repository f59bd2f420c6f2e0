#pragma once

#if defined(__SSE__) || defined(__x86_64__)
    #include <xmmintrin.h>
#endif

// Sets flush-to-zero and denormals-are-zero for the current scope (x86), restoring the
// previous mode afterwards, so recursive filters and followers never slow down on
// denormal tails.
class ScopedFlushDenormals
{
public:
#if defined(__SSE__) || defined(__x86_64__)
    ScopedFlushDenormals() noexcept : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved); }
#else
    ScopedFlushDenormals() noexcept = default;
#endif
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
#if defined(__SSE__) || defined(__x86_64__)
    unsigned int saved;
#endif
};

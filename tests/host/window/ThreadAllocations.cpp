/*
 * Replaces the C allocation functions so each one forwards to glibc's own __libc_ versions and,
 * while the calling thread is armed, counts the call. The armed flag is per thread, but the count
 * and the first counted size are shared by all threads. A caller arms around the code it measures,
 * reads count before and after, then disarms.
 */
#include "ThreadAllocations.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

extern "C"
{
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace
{
// Constant-initialised, so reading it never allocates (malloc runs before main).
thread_local bool armed = false;
std::atomic<long> counted { 0 };
std::atomic<std::size_t> first { 0 };

inline void note(std::size_t size) noexcept
{
    if (!armed)
        return;
    // The count is never reset, so only the very first counted allocation ever stores its size.
    if (counted.fetch_add(1, std::memory_order_relaxed) == 0)
        first.store(size, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
void* malloc(std::size_t size)
{
    note(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size)
{
    note(n * size);
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size)
{
    note(size);
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    note(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    note(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    note(size);
    // Counted even when rejected: alignment 24 gives 24 & 23 = 16, so EINVAL, and result is left
    // untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}
}

namespace vantor::hosttest::allocations
{
void arm(bool on) noexcept { armed = on; }
long count() noexcept { return counted.load(); }
std::size_t firstSize() noexcept { return first.load(); }

std::size_t liveBytes() noexcept
{
    const auto info = mallinfo2();
    // Bytes in use in chunks plus those in mmapped blocks, so large allocations served by mmap
    // count too.
    return info.uordblks + info.hblkhd;
}
} // namespace vantor::hosttest::allocations

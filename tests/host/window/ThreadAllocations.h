#pragma once

#include <cstddef>

// Counts heap allocations made by threads that armed the count. This program's malloc
// family forwards to glibc's and is found before it by everything in the process, the
// loaded module included, so operator new and JUCE's heap blocks are seen too.
namespace vantor::hosttest::allocations
{
// Starts or stops counting the calling thread's allocations.
void arm(bool on) noexcept;

// Allocations made by armed threads since the program started.
long count() noexcept;

// Size asked for by the first counted allocation (0 when there was none).
std::size_t firstSize() noexcept;

// Bytes the allocator holds for live blocks, large mapped ones included.
std::size_t liveBytes() noexcept;
} // namespace vantor::hosttest::allocations

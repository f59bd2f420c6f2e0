#pragma once

#include <cstddef>

// Every DSP row holds at most this many samples; hosts' blocks are cut to fit.
inline constexpr std::size_t kMaxRowLength = 4096;

/*
 * Builds a fixed list of damaged variants of a valid component state, each row holding a printable
 * name, the outcome a restore of it should have, whether it matters only when the processor stores
 * bytes of its own, and a function that derives the damaged bytes. The helpers find the wrapper's
 * tail through WrapperTail::of and then overwrite its private-size field, flip a run of bytes, or
 * cut the state short. Each damage function takes the valid state by reference and returns a new
 * block, leaving its input as it was; Empty, RandomBytes and MagicOnly ignore it.
 */
#pragma once

// Damaged component states, each made from a valid one: what a corrupted project file or
// a careless host may hand to IComponent::setState.

#include "HostFixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

namespace vantor::hosttest
{
enum class Outcome
{
    Unchanged, // nothing in it can be trusted: every value stays as it was
    Sane       // the processor's own bytes may still be intact: values may change, but stay valid
};

// One case: a name for gtest output, the expected outcome, and the damage as a function of the
// valid state alone.
struct DamageRow
{
    const char* name;
    Outcome outcome;
    bool needsProcessorBytes; // meaningless while the processor stores nothing of its own
    std::function<juce::MemoryBlock(const juce::MemoryBlock&)> damage;
};

// gtest calls PrintTo to show a parameter value, so failures name the row instead of dumping its
// bytes.
inline void PrintTo(const DamageRow& row, std::ostream* os)
{
    *os << row.name;
}

// Writes value as eight bytes in the machine's byte order at the tail's size-field offset; when
// that offset is not positive the copy comes back unchanged.
inline juce::MemoryBlock withPrivateSize(const juce::MemoryBlock& valid, std::uint64_t value)
{
    auto bytes = valid;
    const auto tail = WrapperTail::of(bytes);
    if (tail.sizeFieldOffset > 0)
        bytes.copyFrom(&value, static_cast<int>(tail.sizeFieldOffset), sizeof(value));
    return bytes;
}

// XORs each byte in [offset, offset + count) with a fixed mask, clipped at the end of the block;
// an offset at or past the end changes nothing.
inline juce::MemoryBlock flipped(const juce::MemoryBlock& valid, std::size_t offset, std::size_t count)
{
    auto bytes = valid;
    for (std::size_t i = offset; i < std::min(offset + count, bytes.getSize()); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    return bytes;
}

// Length of the processor's own part: the tail's count when a wrapper tail is present, else the
// whole state.
inline std::size_t processorBytes(const juce::MemoryBlock& valid)
{
    const auto tail = WrapperTail::of(valid);
    return tail.present ? tail.processorBytes : valid.getSize();
}

inline std::vector<DamageRow> damagedStateRows()
{
    return {
        DamageRow { "Empty", Outcome::Unchanged, false, [](const auto&) { return juce::MemoryBlock(); } },
        DamageRow { "RandomBytes", Outcome::Unchanged, false,
                    [](const auto&)
                    {
                        juce::MemoryBlock bytes(4096);
                        // A fixed seed gives the same 4096 bytes on every run, so a failure
                        // reproduces.
                        std::mt19937 random(3);
                        for (std::size_t i = 0; i < bytes.getSize(); ++i)
                            bytes[i] = static_cast<char>(random());
                        return bytes;
                    } },
        DamageRow { "TruncatedInsideProcessorData", Outcome::Unchanged, true,
                    [](const auto& valid)
                    {
                        // Half the processor part, at least one byte and never more than the state
                        // holds: 300 processor bytes keep 150.
                        const auto keep = std::max<std::size_t>(1, processorBytes(valid) / 2);
                        return juce::MemoryBlock(valid.getData(), std::min(keep, valid.getSize()));
                    } },
        DamageRow { "TruncatedByOneByte", Outcome::Sane, false,
                    [](const auto& valid) { return juce::MemoryBlock(valid.getData(), valid.getSize() - 1); } },
        DamageRow { "BrokenProcessorHeader", Outcome::Unchanged, true, [](const auto& valid) { return flipped(valid, 0, 4); } },
        DamageRow { "FlippedProcessorPayload", Outcome::Sane, true,
                    [](const auto& valid) { return flipped(valid, processorBytes(valid) / 2, 8); } },
        DamageRow { "MagicOnly", Outcome::Unchanged, false,
                    [](const auto&)
                    {
                        // An eight-byte size field followed by the magic and nothing else, so the
                        // tail's marker is present with no data before it.
                        juce::MemoryBlock bytes;
                        const std::uint64_t size = 0x4040404040404040ULL;
                        bytes.append(&size, sizeof(size));
                        bytes.append(WrapperTail::magic, WrapperTail::magicLength);
                        return bytes;
                    } },
        // The wrapper's private-data size field, which its setState trusts.
        DamageRow { "PrivateSizeZero", Outcome::Sane, false, [](const auto& valid) { return withPrivateSize(valid, 0); } },
        DamageRow { "PrivateSizeOneTooLarge", Outcome::Sane, false,
                    [](const auto& valid) { return withPrivateSize(valid, WrapperTail::of(valid).privateSize + 1); } },
        DamageRow { "PrivateSizeBeyondState", Outcome::Sane, false,
                    [](const auto& valid) { return withPrivateSize(valid, valid.getSize() + 4096); } },
        DamageRow { "PrivateSizeHuge", Outcome::Sane, false, [](const auto& valid) { return withPrivateSize(valid, 0x7fffffffffffffffULL); } },
        DamageRow { "PrivateSizeAllOnes", Outcome::Sane, false, [](const auto& valid) { return withPrivateSize(valid, ~0ULL); } }
    };
}
} // namespace vantor::hosttest

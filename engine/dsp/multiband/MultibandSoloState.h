#pragma once

#include <array>
#include <cstdint>

// Solo bookkeeping of the three bands. A plain value so that the switch-handling thread
// can compute a new state from a packed word (compare-and-swap) and the audio thread can
// take it over whole at the start of a block.
struct MultibandSoloState
{
    static constexpr int bandCount = 3;

    // When `solo[band]` is set: silence every other band; otherwise silence none.
    void applySolo(int band) noexcept;
    // While a solo is active only `band` keeps its marker.
    void markSolo(int band) noexcept;
    void markAllSolo() noexcept;

    // A solo switch of `band` changed to `on`. Keeps the newest solo: the solo-off that
    // the exclusive-solo rule sends to the previously soloed band right after another
    // band's solo is ignored, because that band is no longer marked.
    void handleSoloSwitch(int band, bool on) noexcept;

    std::uint32_t pack() const noexcept;
    static MultibandSoloState unpack(std::uint32_t word) noexcept;

    bool soloActive = false;
    std::array<bool, bandCount> solo { false, false, false };
    std::array<bool, bandCount> soloMarker { true, true, true };
    std::array<bool, bandCount> soloMuted { false, false, false };
};

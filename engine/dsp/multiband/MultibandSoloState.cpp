/*
 * Keeps the three bands' solo flags, the mutes they imply and the markers that decide whose
 * solo-off still counts, and packs all of it into one 32-bit word. handleSoloSwitch is the entry
 * point: it drops offs that must not end a solo, records the switch, recomputes the mutes through
 * applySolo and then narrows the markers through markSolo.
 */
#include "engine/dsp/multiband/MultibandSoloState.h"

void MultibandSoloState::applySolo(int band) noexcept
{
    // Out-of-range bands are ignored here and in every other entry point.
    if (band < 0 || band >= bandCount)
        return;
    const auto b = static_cast<std::size_t>(band);
    // Only band's own flag decides the mutes; the flags of the other bands are not consulted.
    if (solo[b])
    {
        soloMuted.fill(true);
        soloMuted[b] = false;
        soloActive = true;
    }
    else
    {
        soloMuted.fill(false);
        soloActive = false;
    }
}

void MultibandSoloState::markSolo(int band) noexcept
{
    if (band < 0 || band >= bandCount || ! soloActive)
        return;
    soloMarker.fill(false);
    soloMarker[static_cast<std::size_t>(band)] = true;
}

void MultibandSoloState::markAllSolo() noexcept { soloMarker.fill(true); }

void MultibandSoloState::handleSoloSwitch(int band, bool on) noexcept
{
    if (band < 0 || band >= bandCount)
        return;
    const auto b = static_cast<std::size_t>(band);
    // An off for a band that is not soloed changes nothing: the exclusive-solo rule sends
    // one to every other band, and hosts may repeat values; it must not end a solo.
    if (! on && ! solo[b])
        return;
    // Example: band 0 is soloed, then band 1 is soloed, so only band 1 is marked; the off that
    // follows for band 0 lands here, restores all markers and leaves band 1's solo standing.
    if (soloActive && ! soloMarker[b])
    {
        markAllSolo();
        return;
    }
    solo[b] = on;
    const bool wasActive = soloActive;
    applySolo(band);
    if (wasActive)
        markSolo(band);
}

std::uint32_t MultibandSoloState::pack() const noexcept
{
    // Layout: bit 0 active, bits 1-3 solo, bits 4-6 marker, bits 7-9 muted; unpack reads the same
    // positions.
    std::uint32_t word = soloActive ? 1u : 0u;
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        word |= (solo[b] ? 1u : 0u) << (1 + b);
        word |= (soloMarker[b] ? 1u : 0u) << (4 + b);
        word |= (soloMuted[b] ? 1u : 0u) << (7 + b);
    }
    return word;
}

MultibandSoloState MultibandSoloState::unpack(std::uint32_t word) noexcept
{
    MultibandSoloState s;
    s.soloActive = (word & 1u) != 0;
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        s.solo[b] = (word >> (1 + b) & 1u) != 0;
        s.soloMarker[b] = (word >> (4 + b) & 1u) != 0;
        s.soloMuted[b] = (word >> (7 + b) & 1u) != 0;
    }
    return s;
}

#pragma once

#include <cmath>
#include <cstdint>

// The colours (ARGB) shared by the views and looks.
namespace Palette
{
constexpr std::uint32_t accent = 0xff00b8f8;
constexpr std::uint32_t background = 0xff1d1d1d;
constexpr std::uint32_t light = 0xffeee2df;
constexpr std::uint32_t green = 0xff54bd61;
constexpr std::uint32_t red = 0xffff6759;
constexpr std::uint32_t orange = 0xffffa600;
constexpr std::uint32_t yellow = 0xffffcc00;
constexpr std::uint32_t purple = 0xff977be4;
constexpr std::uint32_t grey = 0xff808080;
constexpr std::uint32_t white = 0xffffffff;
constexpr std::uint32_t black = 0xff000000;

// An opacity from 0 to 1 as an alpha byte; NaN and anything at or below 0 are transparent.
inline std::uint8_t alphaByte(float alpha) noexcept
{
    if (!(alpha > 0.0f))
        return 0;
    return alpha >= 1.0f ? 255 : static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
}
} // namespace Palette

#pragma once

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
} // namespace Palette

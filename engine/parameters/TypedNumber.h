#pragma once

#include <optional>
#include <string_view>

// A number at the start of a text a person typed: optional blanks, an optional sign, digits
// with an optional decimal point (at least one digit), an optional exponent, then an
// optional "k" or "K" for thousands ("20k" is 20000, never 20).
struct TypedNumber
{
    double value;
    std::string_view rest;  // what follows the number and its k, without leading blanks
};

// Nothing when the text does not start with a number or the number is not finite.
std::optional<TypedNumber> readTypedNumber(std::string_view text) noexcept;

// A whole typed value: the number, optionally followed by unit (compared without regard to
// ASCII case) and blanks: "-6", "-6 dB", "2.5k", "2.5 kHz" for the unit "Hz". Nothing for
// any other text, so that "1s" typed for milliseconds is refused rather than read as 1 ms.
std::optional<double> readTypedValue(std::string_view text, std::string_view unit) noexcept;

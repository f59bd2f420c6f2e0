/*
 * Reads numbers typed as text, with an optional unit after them. readTypedNumber scans a sign,
 * whole digits, a fraction and an exponent by hand to find where the number ends, then converts
 * exactly that span with std::from_chars. It applies a following 'k' as a factor of 1000 and
 * returns the value with the text left over. readTypedValue accepts the number only when that
 * remainder is empty or equals the expected unit, ignoring ASCII case.
 */
#include "engine/parameters/TypedNumber.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace
{
bool isBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

std::string_view withoutLeadingBlanks(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

std::string_view withoutTrailingBlanks(std::string_view text) noexcept
{
    std::size_t n = text.size();
    while (n > 0 && isBlank(text[n - 1]))
        --n;
    return text.substr(0, n);
}

// Length of the digits at the start of text.
std::size_t digitsAt(std::string_view text, std::size_t from) noexcept
{
    std::size_t i = from;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i - from;
}

// ASCII letters only: std::tolower follows the process's locale, which a host may set.
char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}
} // namespace

std::optional<TypedNumber> readTypedNumber(std::string_view text) noexcept
{
    text = withoutLeadingBlanks(text);
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    const std::size_t whole = digitsAt(text, end);
    end += whole;
    std::size_t fraction = 0;
    if (end < text.size() && text[end] == '.')
    {
        fraction = digitsAt(text, end + 1);
        end += 1 + fraction;
    }
    // With no digit on either side of the point the read fails: "", "-", "." and "abc" all give
    // nullopt.
    if (whole + fraction == 0)
        return std::nullopt;
    // An exponent only when digits follow the e: "5e" is 5 followed by the text "e".
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
    {
        std::size_t at = end + 1;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (const std::size_t exponent = digitsAt(text, at); exponent > 0)
            end = at + exponent;
    }

    // from_chars takes no leading '+'.
    const std::size_t start = text[0] == '+' ? 1 : 0;
    double value = 0.0;
    const auto [ptr, error] = std::from_chars(text.data() + start, text.data() + end, value);
    // from_chars must consume the whole scanned span; it also reports an error for values beyond
    // the range of double.
    if (error != std::errc() || ptr != text.data() + end)
        return std::nullopt;

    auto rest = withoutLeadingBlanks(text.substr(end));
    // The k may follow blanks: "2.5 kHz" gives 2500 with rest "Hz", and "2.5k" gives 2500 with an
    // empty rest.
    if (!rest.empty() && (rest[0] == 'k' || rest[0] == 'K'))
    {
        value *= 1000.0;
        rest = withoutLeadingBlanks(rest.substr(1));
    }
    // Multiplying by 1000 can overflow to infinity, which is refused here.
    if (!std::isfinite(value))
        return std::nullopt;
    // rest views the caller's text and is valid only while that text lives.
    return TypedNumber { value, rest };
}

std::optional<double> readTypedValue(std::string_view text, std::string_view unit) noexcept
{
    const auto number = readTypedNumber(text);
    if (!number)
        return std::nullopt;
    const auto rest = withoutTrailingBlanks(number->rest);
    // An empty unit accepts bare numbers only; with unit "Hz", "440 hz" gives 440 and "440 dB"
    // gives nullopt.
    if (rest.empty() || (!unit.empty() && equalIgnoringCase(rest, unit)))
        return number->value;
    return std::nullopt;
}

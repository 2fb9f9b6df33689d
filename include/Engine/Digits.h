#pragma once
// Strict readers of digits in outside text (ports, byte ranges, escapes): no
// blanks, no signs, nothing after the number.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Tessel3D
{

// The decimal number that is the whole text and fits T; nullopt for anything else.
template <class T> std::optional<T> ParseWholeNumber(std::string_view text)
{
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Value of an ASCII hexadecimal digit, or -1.
constexpr int HexDigitValue(int32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace Tessel3D

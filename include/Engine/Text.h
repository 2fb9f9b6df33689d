#pragma once
// Text helpers. Strings are held as UTF-8 std::string; limits that the protocol
// and the scripting API state in wide characters count UTF-16 code units.

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tessel3D
{

// Conversions; invalid input sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Appends one code point (U+FFFD for an invalid one) as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-16 surrogate pairs: a high half (D800-DBFF) followed by a low half
// (DC00-DFFF) stands for one code point beyond U+FFFF.
constexpr bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr char32_t CombineSurrogates(char32_t high, char32_t low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Valid UTF-8 with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);
// The text with every character that could move a terminal's cursor or start a
// control sequence shown visibly: C0 controls other than tab as "\r", "\n" or
// "\x1B", DEL as "\x7F", C1 controls (U+0080-U+009F) as "\u009B", and bytes that
// are not valid UTF-8 as "\xNN". Everything else, tabs included, stays as it is.
std::string EscapeControlCharacters(std::string_view text);

// Number of UTF-16 code units the text takes.
size_t Utf16Length(std::string_view text);
// The longest prefix of at most maxUnits UTF-16 code units that does not split a character.
std::string TruncateUtf16(std::string_view text, size_t maxUnits);
// The longest prefix of at most maxBytes bytes that does not split a UTF-8 sequence.
std::string_view TruncateUtf8Bytes(std::string_view text, size_t maxBytes);

// ASCII case folding, as the engine's name keys use it.
std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// printf-style formatting into a std::string, cut to maxLength bytes (0: no bound).
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args, size_t maxLength = 0);

// Leading decimal integer as the C runtime parses it (leading blanks and sign
// accepted, stops at the first non-digit, 0 when there are no digits). Values
// beyond the 32-bit range saturate like wcstol on a 32-bit long.
int32_t ParseInt32(std::string_view text);
// ParseInt32 for a number inside a longer text: takes the leading blanks, sign and
// digits off the front of text. Null, with text unchanged, when no digits follow.
std::optional<int32_t> TakeInt32(std::string_view& text);
// Leading decimal number as strtod parses it (0 when there is none).
double ParseDouble(std::string_view text);
// "true"/"1" and "false"/"0"; nullopt for anything else.
std::optional<bool> ParseBoolean(std::string_view text);

} // namespace Tessel3D

/*
 * Text helpers for UTF-8/UTF-16 conversion, validation, sanitising, control-character escaping,
 * truncation, ASCII case handling, printf-style formatting and number parsing. Most of them rest
 * on DecodeUtf8. It treats any malformed sequence as a single byte that decodes to U+FFFD, so
 * every loop over text moves forward on bad input. UTF-16 lengths count code points of U+10000 and
 * above as two units.
 */
#include "Engine/Text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace Tessel3D
{

namespace
{

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; advances i past it (one byte for an
// invalid sequence) and returns the code point or U+FFFD.
char32_t DecodeUtf8(std::string_view text, size_t& i, bool& valid)
{
    // Bytes are read as unsigned so that comparisons against 0x80 and the masks work.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    valid = true;
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    size_t length;
    char32_t codePoint;
    char32_t minimum;
    // The lead byte sets the length: 110xxxxx means two bytes, 1110xxxx three and 11110xxx four,
    // and the low bits start the code point.
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        ++i;
        valid = false;
        return REPLACEMENT_CHARACTER;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + length > text.size())
    {
        ++i;
        valid = false;
        return REPLACEMENT_CHARACTER;
    }
    for (size_t k = 1; k < length; ++k)
    {
        unsigned char continuation = byte(i + k);
        // Every following byte must be of the form 10xxxxxx and adds six bits.
        if ((continuation & 0xC0) != 0x80)
        {
            ++i;
            valid = false;
            return REPLACEMENT_CHARACTER;
        }
        codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum of 0x80), values past U+10FFFF
    // and surrogate values.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    {
        ++i;
        valid = false;
        return REPLACEMENT_CHARACTER;
    }
    i += length;
    return codePoint;
}

// Appends the prefix and the value as upper-case hexadecimal of the given width.
void AppendHexEscape(std::string& out, std::string_view prefix, char32_t value, int digits)
{
    out += prefix;
    // Digits are emitted from the most significant nibble down, so 0x1B at width 2 gives "1B" and
    // 0x85 at width 4 gives "0085".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += "0123456789ABCDEF"[(value >> shift) & 0xF];
}

} // namespace

void AppendUtf8(std::string& out, char32_t codePoint)
{
    // Values out of range and surrogates are written as U+FFFD.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = REPLACEMENT_CHARACTER;
    if (codePoint < 0x80)
    {
        out += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    bool valid;
    for (size_t i = 0; i < text.size();)
    {
        char32_t codePoint = DecodeUtf8(text, i, valid);
        // Split into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving D83D then DE00.
        if (codePoint >= 0x10000)
        {
            codePoint -= 0x10000;
            out += static_cast<char16_t>(0xD800 | (codePoint >> 10));
            out += static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(codePoint);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t unit = text[i];
        // Only a high surrogate followed directly by a low one is combined.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            AppendUtf8(out, CombineSurrogates(unit, text[i + 1]));
            ++i;
        }
        else
        {
            AppendUtf8(out, unit); // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

std::string SanitizeUtf8(std::string_view text)
{
    // Valid input is copied as it is, without re-encoding.
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    bool valid;
    for (size_t i = 0; i < text.size();)
        AppendUtf8(out, DecodeUtf8(text, i, valid));
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    bool valid;
    for (size_t i = 0; i < text.size();)
    {
        DecodeUtf8(text, i, valid);
        if (!valid)
            return false;
    }
    return true;
}

std::string EscapeControlCharacters(std::string_view text)
{
    auto mayNeedEscape = [](char c)
    {
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte >= 0x7F;
    };
    // Tab and printable ASCII never need escaping, and valid non-control UTF-8 is copied through
    // later, so the scan only finds where work starts.
    size_t first = std::find_if(text.begin(), text.end(), mayNeedEscape) - text.begin();
    if (first == text.size())
        return std::string(text);

    std::string out(text.substr(0, first));
    bool valid;
    for (size_t i = first; i < text.size();)
    {
        size_t start = i;
        char32_t codePoint = DecodeUtf8(text, i, valid);
        if (!valid)
            AppendHexEscape(out, "\\x", static_cast<unsigned char>(text[start]), 2);
        else if (codePoint == '\r')
            out += "\\r";
        else if (codePoint == '\n')
            out += "\\n";
        else if ((codePoint < 0x20 && codePoint != '\t') || codePoint == 0x7F)
            AppendHexEscape(out, "\\x", codePoint, 2);
        else if (codePoint >= 0x80 && codePoint <= 0x9F)
            AppendHexEscape(out, "\\u", codePoint, 4);
        else
            out.append(text.substr(start, i - start));
    }
    return out;
}

size_t Utf16Length(std::string_view text)
{
    size_t units = 0;
    bool valid;
    for (size_t i = 0; i < text.size();)
        units += DecodeUtf8(text, i, valid) >= 0x10000 ? 2 : 1;
    return units;
}

std::string TruncateUtf16(std::string_view text, size_t maxUnits)
{
    size_t units = 0;
    bool valid;
    size_t i = 0;
    while (i < text.size())
    {
        size_t next = i;
        size_t width = DecodeUtf8(text, next, valid) >= 0x10000 ? 2 : 1;
        // Stops before a character that would pass the limit: with maxUnits 3, "ab" followed by
        // U+1F600 keeps only "ab", because the last character needs two units.
        if (units + width > maxUnits)
            break;
        units += width;
        i = next;
    }
    // Invalid bytes in the kept part become U+FFFD, so the result can have more bytes than the
    // prefix.
    return SanitizeUtf8(text.substr(0, i));
}

std::string_view TruncateUtf8Bytes(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Step back over continuation bytes so the cut does not split a sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string ToLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
    {
        // Only ASCII letters change, so UTF-8 multibyte sequences are left intact.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

std::string FormatStringV(const char* format, va_list args, size_t maxLength)
{
    va_list copy;
    va_copy(copy, args);
    // A first call with a null buffer only measures; va_copy is needed because that call uses up
    // its va_list.
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Empty output and an encoding error both give an empty string.
    if (needed <= 0)
        return {};
    std::string text(static_cast<size_t>(needed), '\0');
    // size + 1 lets vsnprintf write its terminator into the string's own trailing null.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    // A maxLength of 0 means no limit; otherwise the cut falls on a UTF-8 boundary.
    if (maxLength != 0 && text.size() > maxLength)
        text = std::string(TruncateUtf8Bytes(text, maxLength));
    return text;
}

int32_t ParseInt32(std::string_view text)
{
    return TakeInt32(text).value_or(0);
}

std::optional<int32_t> TakeInt32(std::string_view& text)
{
    // strtoll needs null-terminated input, which a string_view does not promise.
    std::string copy(text);
    char* pEnd;
    long long value = std::strtoll(copy.c_str(), &pEnd, 10);
    // With no number, text is left unchanged. Otherwise it is advanced past everything strtoll
    // consumed, including leading whitespace, and the value is clamped: "-5000000000" gives
    // INT32_MIN.
    if (pEnd == copy.c_str())
        return std::nullopt;
    text.remove_prefix(static_cast<size_t>(pEnd - copy.c_str()));
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

double ParseDouble(std::string_view text)
{
    std::string copy(text);
    // strtod gives 0.0 when no number can be read.
    return std::strtod(copy.c_str(), nullptr);
}

std::optional<bool> ParseBoolean(std::string_view text)
{
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

} // namespace Tessel3D

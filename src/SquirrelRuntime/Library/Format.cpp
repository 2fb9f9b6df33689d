// Each conversion is checked here (flags, at most three digits of width and of
// precision, a known conversion letter); numbers are then written by snprintf
// with the same specification, strings and characters are padded here, in UTF-16
// units.

#include "Library/Format.h"

#include "Objects/Machine.h"
#include "Objects/ThreadState.h"
#include "VM/Values.h"

#include <cstdio>
#include <optional>

namespace Tessel3D::Squirrel
{

namespace
{

// Width and precision each take at most three digits, so neither exceeds 999.
constexpr size_t MAX_DIGITS = 3;
// Flags may repeat in any order. Only '-' changes the padding done here; the others reach snprintf
// alone.
constexpr std::u16string_view FLAGS = u"-+ #0";
// The conversion letters accepted after the flags, width and precision; any other letter makes the
// format invalid.
constexpr std::u16string_view CONVERSIONS = u"diuoxXcsfFeEgG";

struct SSpecification
{
    std::string m_Printf = "%"; // flags, width and precision as snprintf reads them
    bool m_bLeft = false;
    // The minimum width in UTF-16 units for strings and characters; numbers get it through
    // m_Printf.
    size_t m_Width = 0;
    // Empty when there is no '.', and 0 for a '.' with no digits.
    std::optional<size_t> m_Precision;
    char m_Conversion = 0;
};

// Reads up to MAX_DIGITS digits at at; false when there are more.
bool ReadNumber(std::u16string_view format, size_t& at, SSpecification& spec, size_t& number)
{
    // The digits go into m_Printf even when there are too many, but the caller then rejects the
    // whole format. Example: "12x" reads 12 and stops at 'x', while "1234" fails.
    size_t start = at;
    number = 0;
    while (at < format.size() && format[at] >= u'0' && format[at] <= u'9')
    {
        number = number * 10 + (format[at] - u'0');
        spec.m_Printf += char(format[at++]);
    }
    return at - start <= MAX_DIGITS;
}

// Parses the conversion after a '%' at at; at ends after its letter.
bool ParseSpecification(std::u16string_view format, size_t& at, SSpecification& spec)
{
    // Example: "%-08.3f" leaves m_Printf as "%-08.3", left set, width 8, precision 3 and
    // conversion 'f'.
    for (; at < format.size() && FLAGS.find(format[at]) != std::u16string_view::npos; ++at)
    {
        spec.m_bLeft = spec.m_bLeft || format[at] == u'-';
        spec.m_Printf += char(format[at]);
    }
    if (!ReadNumber(format, at, spec, spec.m_Width))
        return false;
    if (at < format.size() && format[at] == u'.')
    {
        spec.m_Printf += '.';
        size_t precision;
        // ++at steps past the '.' before the digits are read.
        if (!ReadNumber(format, ++at, spec, precision))
            return false;
        spec.m_Precision = precision;
    }
    if (at >= format.size() || CONVERSIONS.find(format[at]) == std::u16string_view::npos)
        return false;
    // The letter is left out of m_Printf so AppendConversion can put a length modifier before it.
    spec.m_Conversion = char(format[at++]);
    return true;
}

bool IsNumber(const SValue& value)
{
    return value.m_Tag == ETag::Integer || value.m_Tag == ETag::Float;
}

void AppendPadded(std::u16string& text, std::u16string_view piece, const SSpecification& spec)
{
    // Example: width 5 and piece "ab" give three spaces, before the piece, or after it with '-'. A
    // longer piece is never cut.
    size_t padding = spec.m_Width > piece.size() ? spec.m_Width - piece.size() : 0;
    if (!spec.m_bLeft)
        text.append(padding, u' ');
    text += piece;
    if (spec.m_bLeft)
        text.append(padding, u' ');
}

void AppendPrinted(std::u16string& text, const char* pPrinted)
{
    // Each char becomes one UTF-16 unit of the same value.
    for (; *pPrinted; ++pPrinted)
        text += char16_t(*pPrinted);
}

bool ExpectedError(CThread& thread, const char* pKind, char conversion)
{
    std::u16string message;
    AppendPrinted(message, pKind);
    message += u" expected for the format '%";
    message += char16_t(conversion);
    message += u"'";
    // Returns what ThrowText returns, so callers can pass it back directly as the failure.
    return thread.ThrowText(message);
}

bool AppendConversion(CThread& thread, const SSpecification& spec, const SValue& value, std::u16string& text)
{
    // Three digits of width and of precision keep every number below this size.
    char printed[2200];
    std::string printfSpec = spec.m_Printf;
    switch (spec.m_Conversion)
    {
    case 's':
    {
        std::u16string piece;
        AppendText(piece, value);
        // The precision cuts the text in UTF-16 units: "%.3s" of "hello" gives "hel".
        if (spec.m_Precision && piece.size() > *spec.m_Precision)
            piece.resize(*spec.m_Precision);
        AppendPadded(text, piece, spec);
        return true;
    }
    case 'c':
    {
        if (!IsNumber(value))
            return ExpectedError(thread, "integer", spec.m_Conversion);
        // A float code goes through FloatToInteger first, and the code must fit one UTF-16 unit, 0
        // to 0xFFFF.
        int64_t code = value.m_Tag == ETag::Float ? FloatToInteger(value.m_Float) : value.m_Integer;
        if (code < 0 || code > 0xFFFF)
            return thread.ThrowText(u"the character code is out of range");
        char16_t unit = char16_t(code);
        AppendPadded(text, {&unit, 1}, spec);
        return true;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    {
        if (!IsNumber(value))
            return ExpectedError(thread, "number", spec.m_Conversion);
        // Integers are converted to double, so every float conversion passes one double to
        // snprintf.
        double number = value.m_Tag == ETag::Float ? double(value.m_Float) : double(value.m_Integer);
        printfSpec += spec.m_Conversion;
        std::snprintf(printed, sizeof(printed), printfSpec.c_str(), number);
        break;
    }
    default: // the integer conversions
    {
        if (!IsNumber(value))
            return ExpectedError(thread, "integer", spec.m_Conversion);
        int64_t number = value.m_Tag == ETag::Float ? FloatToInteger(value.m_Float) : value.m_Integer;
        // The length modifier goes between the precision and the letter, matching the 64-bit
        // argument: "%08x" becomes "%08llx".
        printfSpec += "ll";
        printfSpec += spec.m_Conversion;
        // d and i pass the value as signed. The other letters reinterpret it as unsigned, so -1
        // with %x prints ffffffffffffffff.
        if (spec.m_Conversion == 'd' || spec.m_Conversion == 'i')
            std::snprintf(printed, sizeof(printed), printfSpec.c_str(), static_cast<long long>(number));
        else
            std::snprintf(printed, sizeof(printed), printfSpec.c_str(), static_cast<unsigned long long>(number));
        break;
    }
    }
    // Only the number cases reach this point; strings and characters returned early.
    AppendPrinted(text, printed);
    return true;
}

} // namespace

bool FormatValues(CThread& thread, std::u16string_view format, std::span<const SValue> arguments, std::u16string& text)
{
    const CMemory& memory = thread.Machine().Memory();
    // The index of the next argument. Each conversion takes one, in order, and arguments left over
    // are ignored.
    size_t next = 0;
    for (size_t at = 0; at < format.size();)
    {
        char16_t unit = format[at++];
        if (unit != u'%')
        {
            text += unit;
            continue;
        }
        // '%%' writes one '%' and takes no argument.
        if (at < format.size() && format[at] == u'%')
        {
            text += u'%';
            ++at;
            continue;
        }
        SSpecification spec;
        if (!ParseSpecification(format, at, spec))
            return thread.ThrowText(u"invalid format");
        // This is checked after parsing, so an invalid conversion is reported before a missing
        // argument.
        if (next >= arguments.size())
            return thread.ThrowText(u"not enough parameters for the format");
        if (!AppendConversion(thread, spec, arguments[next++], text))
            return false;
        // Widths multiply the format's length; the text must stay within what the
        // machine could still hold as a string.
        if (text.size() > (memory.HardLimit() - memory.Used()) / sizeof(char16_t))
            return thread.ThrowText(u"out of memory");
    }
    return true;
}

} // namespace Tessel3D::Squirrel

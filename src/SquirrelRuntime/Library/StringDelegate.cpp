// The default delegate of strings: length, strict conversions to numbers,
// slicing, searching and ASCII case changes.

#include "Library/DefaultDelegates.h"
#include "Library/NativeHelpers.h"
#include "Objects/String.h"
#include "Objects/ThreadState.h"

#include <charconv>
#include <string>

namespace Tessel3D::Squirrel
{

namespace
{

bool IsSpace(char16_t unit)
{
    // Accepts space and the control range tab through carriage return: tab, line feed, vertical
    // tab, form feed and carriage return.
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// The value of a digit in bases up to 36, or 36 for anything else.
int DigitValue(char16_t unit)
{
    if (IsDigit(unit))
        return unit - u'0';
    if (unit >= u'a' && unit <= u'z')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'Z')
        return unit - u'A' + 10;
    return 36;
}

// Leading white space, an optional sign, for base 16 an optional "0x", then digits
// of the base up to the end; the value must fit 64 bits.
bool ParseInteger(std::u16string_view text, int64_t base, int64_t& result)
{
    // Bases outside 2 to 36 fail at once, before any text is read.
    if (base < 2 || base > 36)
        return false;
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    bool bNegative = at < text.size() && text[at] == u'-';
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    // The prefix is skipped only for base 16; "0x" with nothing after then leaves at at the end
    // and fails below.
    if (base == 16 && text.substr(at, 1) == u"0" && text.size() > at + 1 && (text[at + 1] | 0x20) == u'x')
        at += 2;
    if (at == text.size())
        return false;
    // A negative value may reach 2^63, so "-9223372036854775808" parses while the same digits
    // without the sign overflow.
    const uint64_t limit = bNegative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    uint64_t magnitude = 0;
    for (; at < text.size(); ++at)
    {
        auto digit = uint64_t(DigitValue(text[at]));
        // Checks before multiplying: with limit L, magnitude * base + digit > L exactly when
        // magnitude > (L - digit) / base, so the sum never wraps.
        if (digit >= uint64_t(base) || magnitude > (limit - digit) / uint64_t(base))
            return false;
        magnitude = magnitude * uint64_t(base) + digit;
    }
    // Negation is done in unsigned arithmetic so that a magnitude of 2^63 turns into INT64_MIN
    // without overflow.
    result = int64_t(bNegative ? 0 - magnitude : magnitude);
    return true;
}

// Leading white space, an optional sign, digits with an optional '.', an optional
// exponent, and nothing after; the value must fit a float.
bool ParseFloat(std::u16string_view text, float& result)
{
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    // The accepted characters are copied into ASCII for std::from_chars, which takes narrow text
    // and no leading '+', hence only '-' is kept.
    std::string ascii;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
    {
        if (text[at] == u'-')
            ascii += '-';
        ++at;
    }
    size_t digits = 0;
    auto takeDigits = [&]
    {
        size_t count = 0;
        for (; at < text.size() && IsDigit(text[at]); ++at, ++count)
            ascii += char(text[at]);
        return count;
    };
    digits += takeDigits();
    if (at < text.size() && text[at] == u'.')
    {
        ascii += '.';
        ++at;
        digits += takeDigits();
    }
    // At least one digit must come before or after the point, so "." and "-" fail while "1." and
    // ".5" pass.
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] | 0x20) == u'e')
    {
        ascii += 'e';
        ++at;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
            ascii += char(text[at++]);
        // An exponent marker needs digits: "1e" and "1e+" fail.
        if (takeDigits() == 0)
            return false;
    }
    if (at != text.size())
        return false;
    auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result);
    // A value beyond float range makes from_chars report an error, so it fails here.
    return error == std::errc() && end == ascii.data() + ascii.size();
}

std::u16string_view Self(const CNativeCall& call)
{
    return StringArgument(call, 1).Units();
}

ENativeResult Len(CNativeCall& call)
{
    return call.Return(SValue::FromInteger(int64_t(Self(call).size())));
}

ENativeResult ToInteger(CNativeCall& call)
{
    int64_t value = 0;
    // The base defaults to 10 when the second argument is absent.
    if (!ParseInteger(Self(call), HasArgument(call, 2) ? IntegerArgument(call, 2) : 10, value))
        return call.ThrowError(u"cannot convert the string to an integer");
    return call.Return(SValue::FromInteger(value));
}

ENativeResult ToFloat(CNativeCall& call)
{
    float value = 0;
    if (!ParseFloat(Self(call), value))
        return call.ThrowError(u"cannot convert the string to a float");
    return call.Return(SValue::FromFloat(value));
}

ENativeResult Slice(CNativeCall& call)
{
    std::u16string_view units = Self(call);
    size_t start;
    size_t end;
    if (!SliceBounds(call, 2, units.size(), start, end))
        return call.ThrowError(u"slice out of range");
    return ReturnString(call, units.substr(start, end - start));
}

ENativeResult Find(CNativeCall& call)
{
    std::u16string_view units = Self(call);
    int64_t start = HasArgument(call, 3) ? IntegerArgument(call, 3) : 0;
    if (start < 0)
        return call.ThrowError(u"invalid start index");
    // A start equal to the length is still searched, so an empty needle is found at the end.
    if (uint64_t(start) > units.size())
        return call.ReturnNull();
    size_t found = units.find(StringArgument(call, 2).Units(), size_t(start));
    if (found == std::u16string_view::npos)
        return call.ReturnNull();
    return call.Return(SValue::FromInteger(int64_t(found)));
}

// The string with its ASCII letters from first to last moved by offset.
ENativeResult ChangeCase(CNativeCall& call, char16_t first, char16_t last, int offset)
{
    std::u16string text(Self(call));
    // Only the ASCII range given is moved; other units, including non-ASCII letters, stay as they
    // are.
    for (char16_t& unit : text)
        if (unit >= first && unit <= last)
            unit = char16_t(unit + offset);
    return ReturnString(call, text);
}

ENativeResult ToLower(CNativeCall& call)
{
    return ChangeCase(call, u'A', u'Z', u'a' - u'A');
}

ENativeResult ToUpper(CNativeCall& call)
{
    return ChangeCase(call, u'a', u'z', u'A' - u'a');
}

const SNativeEntry STRING_DELEGATE[] = {
    {"len", &Len, 1, "s"},         {"tostring", &ReturnThis, 1, "s"}, {"tointeger", &ToInteger, -1, "sn"},
    {"tofloat", &ToFloat, 1, "s"}, {"slice", &Slice, -2, "snn"},      {"find", &Find, -2, "ssn"},
    {"tolower", &ToLower, 1, "s"}, {"toupper", &ToUpper, 1, "s"},
};

} // namespace

std::span<const SNativeEntry> StringDelegateEntries()
{
    return STRING_DELEGATE;
}

} // namespace Tessel3D::Squirrel

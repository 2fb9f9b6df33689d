/*
 * Builds the script string library: whitespace stripping, splitting on a set of separator
 * characters, escaping, prefix and suffix tests, and format/printf built on FormatValues. Each
 * function reads its string from argument 2, argument 1 being the library's this.
 * RegisterStringLibrary adds these globals and then the regexp globals, stopping at the first
 * refusal.
 */
#include "Library/StringLibrary.h"

#include "Library/Format.h"
#include "Library/LibrarySupport.h"
#include "Library/NativeHelpers.h"
#include "Library/Registration.h"
#include "Objects/Array.h"
#include "Objects/String.h"
#include "Objects/ThreadState.h"

#include <iterator>

namespace Tessel3D::Squirrel
{

namespace
{

std::u16string_view StringUnits(const CNativeCall& call, uint32_t index)
{
    return StringArgument(call, index).Units();
}

bool IsStripped(char16_t unit)
{
    // Strips space and tab through carriage return, the same set the string delegate treats as
    // white space.
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

ENativeResult Strip(CNativeCall& call, bool bStart, bool bEnd)
{
    std::u16string_view units = StringUnits(call, 2);
    // Trimming narrows a view over the argument, so only the returned string is copied.
    while (bStart && !units.empty() && IsStripped(units.front()))
        units.remove_prefix(1);
    while (bEnd && !units.empty() && IsStripped(units.back()))
        units.remove_suffix(1);
    return ReturnString(call, units);
}

ENativeResult StripBoth(CNativeCall& call)
{
    return Strip(call, true, true);
}

ENativeResult StripStart(CNativeCall& call)
{
    return Strip(call, true, false);
}

ENativeResult StripEnd(CNativeCall& call)
{
    return Strip(call, false, true);
}

ENativeResult Split(CNativeCall& call)
{
    CMachine& machine = call.GetThread().Machine();
    std::u16string_view units = StringUnits(call, 2);
    std::u16string_view separators = StringUnits(call, 3);
    bool bSkipEmpty = HasArgument(call, 4) && call.GetArgument(4).m_Bool;
    CArray* pPieces = CArray::New(machine, 0);
    if (!pPieces)
        return ReturnOutOfMemory(call);
    SValue result = MakeValue(pPieces);
    size_t start = 0;
    // The pass at = size acts as a final separator, so the trailing piece is always emitted:
    // "a,,b" with "," gives ["a", "", "b"], or ["a", "b"] when empty pieces are skipped.
    for (size_t at = 0; at <= units.size(); ++at)
    {
        // separators is a set of single units; any one of them ends a piece, not the whole string.
        if (at < units.size() && separators.find(units[at]) == std::u16string_view::npos)
            continue;
        // An empty input yields [""] unless empty pieces are skipped, in which case the array is
        // empty.
        if (at > start || !bSkipEmpty)
        {
            if (!AppendNew(machine, *pPieces, CString::New(machine, units.substr(start, at - start))))
            {
                // The partly filled array is released so a refused piece leaves nothing behind.
                machine.Release(result);
                return ReturnOutOfMemory(call);
            }
        }
        start = at + 1;
    }
    return ReturnOwned(call, result);
}

ENativeResult Escape(CNativeCall& call)
{
    constexpr std::u16string_view ESCAPED = u"\"\\'\a\b\t\n\v\f\r";
    constexpr std::u16string_view LETTERS = u"\"\\'abtnvfr";
    std::u16string text;
    for (char16_t unit : StringUnits(call, 2))
    {
        // LETTERS is aligned with ESCAPED, so the found index gives the letter after the
        // backslash: '\n' becomes "\n" as two units.
        size_t escape = ESCAPED.find(unit);
        if (escape != std::u16string_view::npos)
        {
            text += u'\\';
            text += LETTERS[escape];
        }
        else if (unit == 0)
            text += u"\\0";
        else if (unit < 0x20 || unit == 0x7F)
        {
            constexpr char16_t HEX[] = u"0123456789abcdef";
            text += u"\\x";
            text += HEX[unit >> 4];
            text += HEX[unit & 0xF];
        }
        else
            text += unit;
    }
    return ReturnString(call, text);
}

ENativeResult StartsWith(CNativeCall& call)
{
    return call.Return(SValue::FromBool(StringUnits(call, 2).starts_with(StringUnits(call, 3))));
}

ENativeResult EndsWith(CNativeCall& call)
{
    return call.Return(SValue::FromBool(StringUnits(call, 2).ends_with(StringUnits(call, 3))));
}

// The format string is argument 2, its values follow it.
bool FormatArguments(CNativeCall& call, std::u16string& text)
{
    CThread& thread = call.GetThread();
    std::span<const SValue> values;
    if (call.GetArgumentCount() > 2)
        values = {&call.GetArgument(3), call.GetArgumentCount() - 2};
    return FormatValues(thread, StringUnits(call, 2), values, text);
}

ENativeResult Format(CNativeCall& call)
{
    std::u16string text;
    if (!FormatArguments(call, text))
        return ENativeResult::Error;
    return ReturnString(call, text);
}

ENativeResult Printf(CNativeCall& call)
{
    std::u16string text;
    if (!FormatArguments(call, text))
        return ENativeResult::Error;
    // printf sends the formatted text to the machine's print output instead of returning it.
    call.GetThread().Machine().Print(text);
    return call.ReturnNull();
}

const SNativeEntry STRING_FUNCTIONS[] = {
    {"format", &Format, -2, ".s"},    {"printf", &Printf, -2, ".s"},         {"strip", &StripBoth, 2, ".s"},
    {"lstrip", &StripStart, 2, ".s"}, {"rstrip", &StripEnd, 2, ".s"},        {"split", &Split, -3, ".ssb"},
    {"escape", &Escape, 2, ".s"},     {"startswith", &StartsWith, 3, ".ss"}, {"endswith", &EndsWith, 3, ".ss"},
};

} // namespace

bool RegisterStringLibrary(CThread& thread, CTable& table)
{
    return RegisterFunctions(thread, table, STRING_FUNCTIONS) && RegisterRegexp(thread, table);
}

} // namespace Tessel3D::Squirrel

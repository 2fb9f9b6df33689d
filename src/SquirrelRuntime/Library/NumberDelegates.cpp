// The default delegates of integers, floats and bools: conversions between them
// and to text.

#include "Library/DefaultDelegates.h"
#include "Library/NativeHelpers.h"
#include "Objects/ThreadState.h"
#include "VM/Values.h"

namespace Tessel3D::Squirrel
{

namespace
{

// Shared by the integer, float and bool delegates. Bools give 1.0 or 0.0, and numbers go through
// FloatArgument.
ENativeResult ToFloat(CNativeCall& call)
{
    const SValue& self = call.GetArgument(1);
    if (self.m_Tag == ETag::Bool)
        return call.Return(SValue::FromFloat(self.m_Bool ? 1.0f : 0.0f));
    return call.Return(SValue::FromFloat(FloatArgument(call, 1)));
}

ENativeResult ToInteger(CNativeCall& call)
{
    const SValue& self = call.GetArgument(1);
    if (self.m_Tag == ETag::Bool)
        return call.Return(SValue::FromInteger(self.m_Bool ? 1 : 0));
    // Floats are truncated toward zero by IntegerArgument, so 2.7 gives 2 and -2.7 gives -2.
    return call.Return(SValue::FromInteger(IntegerArgument(call, 1)));
}

// One UTF-16 unit up to 0xFFFF, a surrogate pair above.
ENativeResult ToChar(CNativeCall& call)
{
    // A float code is truncated first, so 65.9 gives the same text as 65.
    int64_t code = IntegerArgument(call, 1);
    if (code < 0 || code > 0x10FFFF)
        return call.ThrowError(u"the character code is out of range");
    if (code <= 0xFFFF)
        return ReturnString(call, std::u16string(1, char16_t(code)));
    // For 0x1F600 the offset is 0xF600. Its top ten bits give 0xD800 + 0x3D = 0xD83D, and its low
    // ten bits give 0xDC00 + 0x200 = 0xDE00.
    int64_t offset = code - 0x10000;
    const char16_t pair[] = {char16_t(0xD800 + (offset >> 10)), char16_t(0xDC00 + (offset & 0x3FF))};
    return ReturnString(call, {pair, 2});
}

// weakref of these values returns the value itself.
const SNativeEntry INTEGER_DELEGATE[] = {
    {"tofloat", &ToFloat, 1, "i"}, {"tostring", &ReturnThisAsText, 1, "i"}, {"tointeger", &ToInteger, 1, "i"},
    {"tochar", &ToChar, 1, "i"},   {"weakref", &ReturnThis, 1, "i"},
};

const SNativeEntry FLOAT_DELEGATE[] = {
    {"tofloat", &ToFloat, 1, "f"}, {"tostring", &ReturnThisAsText, 1, "f"}, {"tointeger", &ToInteger, 1, "f"},
    {"tochar", &ToChar, 1, "f"},   {"weakref", &ReturnThis, 1, "f"},
};

const SNativeEntry BOOL_DELEGATE[] = {
    {"tofloat", &ToFloat, 1, "b"},
    {"tointeger", &ToInteger, 1, "b"},
    {"tostring", &ReturnThisAsText, 1, "b"},
    {"weakref", &ReturnThis, 1, "b"},
};

} // namespace

// Any tag other than integer or float gets the bool delegate.
std::span<const SNativeEntry> NumberDelegateEntries(ETag tag)
{
    switch (tag)
    {
    case ETag::Integer:
        return INTEGER_DELEGATE;
    case ETag::Float:
        return FLOAT_DELEGATE;
    default:
        return BOOL_DELEGATE;
    }
}

} // namespace Tessel3D::Squirrel

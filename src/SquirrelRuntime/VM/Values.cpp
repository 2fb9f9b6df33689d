/*
 * Gives the interpreter its value-level answers: the typeof name, truthiness, the text of a value
 * and ==. AppendText does the plain formatting. ToStringValue, AppendTextOf and TypeOfValue first
 * offer the value's _tostring or _typeof metamethod through TryMetamethod, then fall back to
 * AppendText or TypeName, creating strings with a reference the caller owns. Errors are raised in
 * the thread and reported as false.
 */
#include "VM/Values.h"

#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/Metamethods.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Tessel3D::Squirrel
{

namespace
{

// Widens each byte to one UTF-16 unit, which is enough for the ASCII that snprintf and the
// literals here produce.
void AppendAscii(std::u16string& text, const char* ascii)
{
    for (; *ascii; ++ascii)
        text += char16_t(*ascii);
}

} // namespace

std::u16string_view TypeName(const SValue& value)
{
    switch (value.m_Tag)
    {
    case ETag::Null:
        return u"null";
    case ETag::Bool:
        return u"bool";
    case ETag::Integer:
        return u"integer";
    case ETag::Float:
        return u"float";
    case ETag::UserPointer:
        return u"userpointer";
    case ETag::String:
        return u"string";
    case ETag::Table:
        return u"table";
    case ETag::Array:
        return u"array";
    case ETag::Closure:
    case ETag::NativeClosure:
        return u"function";
    case ETag::Generator:
        return u"generator";
    case ETag::Thread:
        return u"thread";
    case ETag::Class:
        return u"class";
    case ETag::Instance:
        return u"instance";
    case ETag::WeakRef:
        return u"weakref";
    case ETag::UserData:
        return u"userdata";
    // Prototype and Outer fall through to the name "internal".
    case ETag::Prototype:
    case ETag::Outer:
        break;
    }
    return u"internal";
}

bool ThrowTypeError(CThread& thread, std::u16string_view prefix, const SValue& a, std::u16string_view joiner,
                    const SValue* pB)
{
    std::u16string message(prefix);
    message += u" '";
    message += TypeName(a);
    message += u"'";
    if (pB)
    {
        message += u" ";
        message += joiner;
        message += u" '";
        message += TypeName(*pB);
        message += u"'";
    }
    return thread.ThrowText(message);
}

bool IsTruthy(const SValue& value)
{
    switch (value.m_Tag)
    {
    case ETag::Null:
        return false;
    case ETag::Bool:
        return value.m_Bool;
    case ETag::Integer:
        return value.m_Integer != 0;
    // -0.0 compares equal to 0.0, so it is false too, while a NaN compares unequal and is true.
    case ETag::Float:
        return value.m_Float != 0.0f;
    default:
        return true;
    }
}

void AppendText(std::u16string& text, const SValue& value)
{
    char buffer[64];
    switch (value.m_Tag)
    {
    case ETag::Null:
        AppendAscii(text, "null");
        return;
    case ETag::Bool:
        AppendAscii(text, value.m_Bool ? "true" : "false");
        return;
    case ETag::Integer:
        // Integers print as signed 64-bit decimal, and the 64-byte buffer is ample for 20 digits
        // and a sign.
        std::snprintf(buffer, sizeof(buffer), "%" PRId64, value.m_Integer);
        break;
    case ETag::Float:
        // C prints a NaN with its sign bit as "-nan"; every NaN is "nan" here.
        std::snprintf(buffer, sizeof(buffer), "%g", std::isnan(value.m_Float) ? double(NAN) : double(value.m_Float));
        break;
    case ETag::String:
        text += static_cast<const CString*>(value.m_pObject)->Units();
        return;
    default:
        text += u"(";
        text += TypeName(value);
        // Any other kind prints as its type name and the pointer as 16 zero-padded hex digits, in
        // the form "(array : 0x" then the digits then ")".
        std::snprintf(buffer, sizeof(buffer), " : 0x%016" PRIxPTR ")",
                      reinterpret_cast<uintptr_t>(value.m_pUserPointer));
        break;
    }
    AppendAscii(text, buffer);
}

bool ToStringValue(CThread& thread, const SValue& value, SValue& result)
{
    // The metamethod is offered first, and a _tostring that returns a non-string has its result
    // released and becomes an error.
    switch (TryMetamethod(thread, value, EMetamethod::ToString, {}, result))
    {
    case EMetaCall::Done:
        if (result.m_Tag == ETag::String)
            return true;
        thread.Machine().Release(result);
        result = SValue();
        return thread.ThrowText(u"_tostring must return a string");
    case EMetaCall::Failed:
        return false;
    case EMetaCall::Absent:
        break;
    }
    // A string is its own text, and the extra reference makes the result owned just like a newly
    // created string.
    if (value.m_Tag == ETag::String)
    {
        AddRef(value);
        result = value;
        return true;
    }
    std::u16string text;
    AppendText(text, value);
    CString* pString = CString::New(thread.Machine(), text);
    if (!pString)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pString);
    return true;
}

int64_t FloatToInteger(float value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a float; anything at or beyond it saturates.
    constexpr float LIMIT = 9223372036854775808.0f;
    // For example, 1e19f gives INT64_MAX and -2.5f truncates to -2, while -2^63 itself is exact
    // and converts without saturating.
    if (value >= LIMIT)
        return std::numeric_limits<int64_t>::max();
    if (value < -LIMIT)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

bool AppendTextOf(CThread& thread, std::u16string& text, const SValue& value)
{
    // Only tables, instances and userdata are sent through ToStringValue and its metamethod; every
    // other kind is formatted directly.
    if (value.m_Tag != ETag::Table && value.m_Tag != ETag::Instance && value.m_Tag != ETag::UserData)
    {
        AppendText(text, value);
        return true;
    }
    SValue converted;
    if (!ToStringValue(thread, value, converted))
        return false;
    AppendText(text, converted);
    // The converted string was owned here, so it is released once its units are copied.
    thread.Machine().Release(converted);
    return true;
}

bool TypeOfValue(CThread& thread, const SValue& value, SValue& result)
{
    EMetaCall call = TryMetamethod(thread, value, EMetamethod::TypeOf, {}, result);
    // Done and Failed both end here, and Failed means the metamethod call has already raised the
    // error.
    if (call != EMetaCall::Absent)
        return call == EMetaCall::Done;
    CString* pName = CString::New(thread.Machine(), TypeName(value));
    if (!pName)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pName);
    return true;
}

bool AreEqual(const SValue& a, const SValue& b)
{
    // Mixed integer and float compare in float precision, so 16777217 == 16777216.0 is true
    // because float(16777217) rounds to 16777216.
    if (a.m_Tag == ETag::Integer && b.m_Tag == ETag::Float)
        return float(a.m_Integer) == b.m_Float;
    if (a.m_Tag == ETag::Float && b.m_Tag == ETag::Integer)
        return a.m_Float == float(b.m_Integer);
    // Otherwise equality is the raw equality of keys, with null equal to itself.
    return (a.IsNull() && b.IsNull()) || CTable::SameKey(a, b);
}

void StoreOwned(CThread& thread, size_t slot, SValue owned)
{
    // The slot holds the new value before the old reference is released, and when both are the
    // same object the handed-over reference keeps it alive.
    SValue old = thread.m_Stack[slot];
    thread.m_Stack[slot] = owned;
    thread.Machine().Release(old);
}

} // namespace Tessel3D::Squirrel

/*
 * Holds the helpers that native library functions share. They return values whose reference is
 * handed over, raise "out of memory" when an allocation comes back null, read arguments by index,
 * resolve slice bounds and call back into scripts with the root table as this. The return helpers
 * chain: ReturnString builds a string, ReturnNew checks it for null, and ReturnOwned returns it
 * and then drops the handed-over reference.
 */
#include "Library/NativeHelpers.h"

#include "Objects/Array.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/Values.h"

namespace Tessel3D::Squirrel
{

ENativeResult ReturnOwned(CNativeCall& call, SValue owned)
{
    // The handed-over reference is dropped only after Return has taken the value.
    ENativeResult result = call.Return(owned);
    call.GetThread().Machine().Release(owned);
    return result;
}

ENativeResult ReturnNew(CNativeCall& call, SObject* pObject)
{
    return pObject ? ReturnOwned(call, MakeValue(pObject)) : ReturnOutOfMemory(call);
}

ENativeResult ReturnString(CNativeCall& call, std::u16string_view text)
{
    return ReturnNew(call, CString::New(call.GetThread().Machine(), text));
}

ENativeResult ReturnOutOfMemory(CNativeCall& call)
{
    return call.ThrowError(u"out of memory");
}

bool CallCallback(CThread& thread, SValue function, std::span<const SValue> arguments, CHeldValue& result)
{
    // When the thread has no root table, the callback gets null as this.
    SValue root = thread.RootTable() ? MakeValue(thread.RootTable()) : SValue();
    SValue owned;
    // If the call fails, result is left as it was.
    if (!thread.Call(function, root, arguments, owned))
        return false;
    // Once result holds the value, the reference that Call produced can be dropped.
    result.Set(owned);
    thread.Machine().Release(owned);
    return true;
}

ENativeResult ReturnThis(CNativeCall& call)
{
    return call.Return(call.GetArgument(1));
}

ENativeResult ReturnThisAsText(CNativeCall& call)
{
    SValue text;
    if (!ToStringValue(call.GetThread(), call.GetArgument(1), text))
        return ENativeResult::Error;
    return ReturnOwned(call, text);
}

bool CallPredicate(CThread& thread, SValue function, std::span<const SValue> arguments, bool& bTrue)
{
    // The verdict starts out null and is held on the machine while the callback runs.
    CHeldValue verdict(thread.Machine(), SValue());
    if (!CallCallback(thread, function, arguments, verdict))
        return false;
    bTrue = IsTruthy(*verdict);
    return true;
}

bool HasArgument(const CNativeCall& call, uint32_t index)
{
    // Arguments count from 1 and this is at 1, so index n exists when the count is at least n.
    // With a count of 2, only this and one argument are present.
    return index <= call.GetArgumentCount();
}

int64_t IntegerArgument(const CNativeCall& call, uint32_t index)
{
    const SValue& value = call.GetArgument(index);
    // Relies on the type mask having admitted only a number, since any value that is not a float
    // is read as m_Integer.
    return value.m_Tag == ETag::Float ? FloatToInteger(value.m_Float) : value.m_Integer;
}

float FloatArgument(const CNativeCall& call, uint32_t index)
{
    const SValue& value = call.GetArgument(index);
    return value.m_Tag == ETag::Float ? value.m_Float : float(value.m_Integer);
}

CString& StringArgument(const CNativeCall& call, uint32_t index)
{
    // The caller's type mask must have admitted a string at index. The same rule holds for the
    // table and array readers below.
    return *static_cast<CString*>(call.GetArgument(index).m_pObject);
}

CTable& TableArgument(const CNativeCall& call, uint32_t index)
{
    return *static_cast<CTable*>(call.GetArgument(index).m_pObject);
}

CArray& ArrayArgument(const CNativeCall& call, uint32_t index)
{
    return *static_cast<CArray*>(call.GetArgument(index).m_pObject);
}

bool SliceBounds(const CNativeCall& call, uint32_t startIndex, size_t length, size_t& start, size_t& end)
{
    auto size = int64_t(length);
    int64_t first = IntegerArgument(call, startIndex);
    // If no end argument is given, end defaults to length.
    int64_t last = HasArgument(call, startIndex + 1) ? IntegerArgument(call, startIndex + 1) : size;
    // With length 10, a start of -3 and no end, first becomes 7 and last 10, giving the elements 7
    // to 9.
    if (first < 0)
        first += size;
    if (last < 0)
        last += size;
    // An offset is added only once, so a start of -11 on length 10 stays -1 and fails. A start of
    // 5 with an end of 2 also fails.
    if (first < 0 || first > last || last > size)
        return false;
    start = size_t(first);
    end = size_t(last);
    return true;
}

} // namespace Tessel3D::Squirrel

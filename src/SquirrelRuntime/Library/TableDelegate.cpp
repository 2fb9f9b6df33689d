// The default delegate of tables: raw access without delegation, size, clearing,
// filtering and the lists of keys and values.

#include "Library/DefaultDelegates.h"
#include "Library/NativeHelpers.h"
#include "Objects/Array.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/Operations.h"
#include "VM/Values.h"

namespace Tessel3D::Squirrel
{

namespace
{

ENativeResult Len(CNativeCall& call)
{
    return call.Return(SValue::FromInteger(TableArgument(call, 1).Count()));
}

ENativeResult RawGet(CNativeCall& call)
{
    const SValue* pValue = TableArgument(call, 1).Get(call.GetArgument(2));
    // A missing key raises the error that a failed index would, rather than returning null.
    if (!pValue)
        return MissingIndex(call.GetThread(), call.GetArgument(2)), ENativeResult::Error;
    return call.Return(*pValue);
}

ENativeResult RawSet(CNativeCall& call)
{
    switch (TableArgument(call, 1).NewSlot(call.GetThread().Machine(), call.GetArgument(2), call.GetArgument(3)))
    {
    case ESlotResult::Done:
        return ReturnThis(call);
    case ESlotResult::NullKey:
        return call.ThrowError(u"null cannot be used as a key");
    case ESlotResult::NaNKey:
        return call.ThrowError(u"NaN cannot be used as a key");
    case ESlotResult::OutOfMemory:
        break;
    }
    // Only OutOfMemory falls out of the switch to reach this point.
    return ReturnOutOfMemory(call);
}

ENativeResult RawDelete(CNativeCall& call)
{
    SValue removed;
    if (!TableArgument(call, 1).Remove(call.GetThread().Machine(), call.GetArgument(2), removed))
        return call.ReturnNull();
    return ReturnOwned(call, removed);
}

ENativeResult RawIn(CNativeCall& call)
{
    return call.Return(SValue::FromBool(TableArgument(call, 1).Get(call.GetArgument(2)) != nullptr));
}

ENativeResult Clear(CNativeCall& call)
{
    CTable& table = TableArgument(call, 1);
    CMachine& machine = call.GetThread().Machine();
    uint64_t state = 0;
    SValue lastKey;
    // Removing leaves tombstones, so the walk never loses its place.
    while (std::optional<uint32_t> number = table.Next(state, lastKey))
    {
        SValue removed;
        SValue key = table.Entry(*number).m_Key;
        // The key is referenced before removal so it stays valid for Remove even though the entry
        // holding it is being cleared.
        AddRef(key);
        table.Remove(machine, key, removed);
        // The removed value and the extra key reference are both released on every pass, leaving
        // nothing held when the loop ends.
        machine.Release(removed);
        machine.Release(key);
    }
    return ReturnThis(call);
}

// Fills an array with the key (bKeys) or the value of every slot, in order.
template <bool bKeys> ENativeResult Listing(CNativeCall& call)
{
    const CTable& table = TableArgument(call, 1);
    CMachine& machine = call.GetThread().Machine();
    CArray* pList = CArray::New(machine, 0);
    if (!pList)
        return ReturnOutOfMemory(call);
    CHeldValue list(machine, MakeValue(pList));
    machine.Release(pList);
    uint64_t state = 0;
    SValue lastKey;
    while (std::optional<uint32_t> number = table.Next(state, lastKey))
    {
        const CTable::SEntry& entry = table.Entry(*number);
        // lastKey need not be held here because nothing changes the table during this walk.
        lastKey = entry.m_Key;
        if (!pList->Append(machine, bKeys ? entry.m_Key : entry.m_Value))
            return ReturnOutOfMemory(call);
    }
    return call.Return(*list);
}

// A new table with the slots for which f(key, value) is true.
ENativeResult Filter(CNativeCall& call)
{
    CThread& thread = call.GetThread();
    CMachine& machine = thread.Machine();
    const CTable& table = TableArgument(call, 1);
    CTable* pResult = CTable::New(machine);
    if (!pResult)
        return ReturnOutOfMemory(call);
    CHeldValue result(machine, MakeValue(pResult));
    machine.Release(pResult);
    // Held: the function may remove the key the walk resumes from.
    CHeldValue lastKey(machine, SValue());
    uint64_t state = 0;
    while (std::optional<uint32_t> number = table.Next(state, *lastKey))
    {
        lastKey.Set(table.Entry(*number).m_Key);
        // The value is held too, since the predicate may replace or remove it before it is stored
        // in the result.
        CHeldValue value(machine, table.Entry(*number).m_Value);
        const SValue arguments[] = {*lastKey, *value};
        bool bKeep = false;
        if (!CallPredicate(thread, call.GetArgument(2), arguments, bKeep))
            return ENativeResult::Error;
        // Only slots whose predicate returned true are copied; a predicate error stops the walk
        // and is passed on as is.
        if (bKeep && pResult->NewSlot(machine, *lastKey, *value) != ESlotResult::Done)
            return ReturnOutOfMemory(call);
    }
    return call.Return(*result);
}

const SNativeEntry TABLE_DELEGATE[] = {
    {"len", &Len, 1, "t"},
    {"rawget", &RawGet, 2, "t."},
    {"rawset", &RawSet, 3, "t.."},
    {"rawdelete", &RawDelete, 2, "t."},
    {"rawin", &RawIn, 2, "t."},
    {"tostring", &ReturnThisAsText, 1, "t"},
    {"clear", &Clear, 1, "t"},
    {"filter", &Filter, 2, "tc"},
    {"keys", &Listing<true>, 1, "t"},
    {"values", &Listing<false>, 1, "t"},
};

} // namespace

std::span<const SNativeEntry> TableDelegateEntries()
{
    return TABLE_DELEGATE;
}

} // namespace Tessel3D::Squirrel

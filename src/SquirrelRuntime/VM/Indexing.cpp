#include "Library/FunctionLibrary.h"
#include "Objects/Array.h"
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/Operations.h"
#include "VM/Values.h"

#include <cmath>

namespace Tessel3D::Squirrel
{

namespace
{

bool MissingIndex(CThread& thread, const SValue& key)
{
    std::u16string message = u"the index '";
    AppendText(message, key);
    message += u"' does not exist";
    return thread.ThrowText(message);
}

// The table along the delegate chain that has the slot, or null.
CTable* OwnerOf(CTable* pTable, const SValue& key)
{
    for (; pTable; pTable = pTable->Delegate())
        if (pTable->Get(key))
            return pTable;
    return nullptr;
}

CTable* AsTable(const SValue& value)
{
    return value.m_Tag == ETag::Table ? static_cast<CTable*>(value.m_pObject) : nullptr;
}

// The element index a key names in a sequence of size elements, if any.
bool ElementIndex(const SValue& key, size_t size, size_t& index)
{
    if (key.m_Tag != ETag::Integer || key.m_Integer < 0 || uint64_t(key.m_Integer) >= size)
        return false;
    index = size_t(key.m_Integer);
    return true;
}

bool BadKey(CThread& thread, const SValue& key)
{
    if (key.IsNull())
        return !thread.ThrowText(u"null cannot be used as a key");
    if (key.m_Tag == ETag::Float && std::isnan(key.m_Float))
        return !thread.ThrowText(u"NaN cannot be used as a key");
    return false;
}

bool LookUp(const SValue& container, const SValue& key, SValue& result)
{
    size_t index;
    switch (container.m_Tag)
    {
    case ETag::Table:
        if (CTable* pOwner = OwnerOf(AsTable(container), key))
        {
            result = *pOwner->Get(key);
            AddRef(result);
            return true;
        }
        return false;
    case ETag::Array:
    {
        const CArray& array = *static_cast<const CArray*>(container.m_pObject);
        if (!ElementIndex(key, array.Size(), index))
            return false;
        result = array.At(index);
        AddRef(result);
        return true;
    }
    case ETag::String:
    {
        std::u16string_view units = static_cast<const CString*>(container.m_pObject)->Units();
        if (!ElementIndex(key, units.size(), index))
            return false;
        result = SValue::FromInteger(units[index]);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool GetSlot(CThread& thread, const SValue& container, const SValue& key, SValue& result)
{
    return LookUp(container, key, result) || FindFunctionLibraryMethod(thread, container, key, result) ||
           MissingIndex(thread, key);
}

bool SetSlot(CThread& thread, const SValue& container, const SValue& key, const SValue& value)
{
    CMachine& machine = thread.Machine();
    switch (container.m_Tag)
    {
    case ETag::Table:
    {
        if (BadKey(thread, key))
            return false;
        CTable* pOwner = OwnerOf(AsTable(container), key);
        return pOwner ? pOwner->Set(machine, key, value) : MissingIndex(thread, key);
    }
    case ETag::Array:
    {
        CArray& array = *static_cast<CArray*>(container.m_pObject);
        size_t index;
        if (!ElementIndex(key, array.Size(), index))
            return MissingIndex(thread, key);
        array.Set(machine, index, value);
        return true;
    }
    default:
        return ThrowTypeError(thread, u"cannot set a slot of a", container);
    }
}

bool NewSlot(CThread& thread, const SValue& container, const SValue& key, const SValue& value)
{
    if (container.m_Tag != ETag::Table)
        return SetSlot(thread, container, key, value);
    if (BadKey(thread, key))
        return false;
    if (AsTable(container)->NewSlot(thread.Machine(), key, value) != ESlotResult::Done)
        return thread.ThrowText(u"out of memory");
    return true;
}

bool DeleteSlot(CThread& thread, const SValue& container, const SValue& key, SValue& result)
{
    if (container.m_Tag != ETag::Table)
        return ThrowTypeError(thread, u"cannot delete from a", container);
    return AsTable(container)->Remove(thread.Machine(), key, result) || MissingIndex(thread, key);
}

bool HasSlot(CThread& thread, const SValue& container, const SValue& key, bool& result)
{
    size_t index;
    switch (container.m_Tag)
    {
    case ETag::Table:
        result = OwnerOf(AsTable(container), key) != nullptr;
        return true;
    case ETag::Array:
        result = ElementIndex(key, static_cast<const CArray*>(container.m_pObject)->Size(), index);
        return true;
    default:
        return ThrowTypeError(thread, u"cannot test membership in a", container);
    }
}

bool GetName(CThread& thread, const SValue& thisValue, const SValue& name, SValue& result)
{
    if (LookUp(thisValue, name, result))
        return true;
    CTable* pRoot = thread.RootTable();
    return (pRoot && LookUp(MakeValue(pRoot), name, result)) || MissingIndex(thread, name);
}

bool SetName(CThread& thread, const SValue& thisValue, const SValue& name, const SValue& value)
{
    if (CTable* pThis = AsTable(thisValue); pThis && OwnerOf(pThis, name))
        return SetSlot(thread, thisValue, name, value);
    CTable* pRoot = thread.RootTable();
    if (!pRoot)
        return MissingIndex(thread, name);
    return SetSlot(thread, MakeValue(pRoot), name, value);
}

} // namespace Tessel3D::Squirrel

#include "Library/DefaultDelegates.h"

#include "Objects/Machine.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"

namespace Tessel3D::Squirrel
{

namespace
{

std::span<const SNativeEntry> EntriesOf(ETag tag)
{
    switch (tag)
    {
    case ETag::Integer:
    case ETag::Float:
    case ETag::Bool:
        return NumberDelegateEntries(tag);
    case ETag::String:
        return StringDelegateEntries();
    case ETag::Table:
        return TableDelegateEntries();
    case ETag::Array:
        return ArrayDelegateEntries();
    case ETag::Closure:
    case ETag::NativeClosure:
        return FunctionDelegateEntries();
    default: // null, userpointers and userdata have none
        return {};
    }
}

} // namespace

ELookUp LookUpDefaultDelegate(CThread& thread, const SValue& value, const SValue& key, SValue& result)
{
    std::span<const SNativeEntry> entries = EntriesOf(value.m_Tag);
    if (entries.empty())
        return ELookUp::Missing;
    CMachine& machine = thread.Machine();
    CTable* pDelegate = machine.DefaultDelegate(value.m_Tag);
    if (!pDelegate)
    {
        pDelegate = CTable::New(machine, uint32_t(entries.size()));
        if (!pDelegate || !RegisterFunctions(thread, *pDelegate, entries))
        {
            if (pDelegate)
                machine.Release(pDelegate);
            thread.ThrowText(u"out of memory");
            return ELookUp::Failed;
        }
        machine.SetDefaultDelegate(value.m_Tag, pDelegate);
    }
    const SValue* pMethod = pDelegate->Get(key);
    if (!pMethod)
        return ELookUp::Missing;
    result = *pMethod;
    AddRef(result);
    return ELookUp::Found;
}

} // namespace Tessel3D::Squirrel

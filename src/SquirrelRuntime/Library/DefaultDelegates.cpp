#include "Library/DefaultDelegates.h"

#include "Library/FunctionLibrary.h"
#include "Objects/Machine.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"

namespace Tessel3D::Squirrel
{

namespace
{

// The methods of a kind's delegate; a kind whose methods come from several
// libraries lists one part per library.
struct SDelegateParts
{
    std::span<const SNativeEntry> m_Parts[2];
};

SDelegateParts PartsOf(ETag tag)
{
    switch (tag)
    {
    case ETag::Integer:
    case ETag::Float:
    case ETag::Bool:
        return {NumberDelegateEntries(tag)};
    case ETag::String:
        return {StringDelegateEntries()};
    case ETag::Table:
        return {TableDelegateEntries()};
    case ETag::Array:
        return {ArrayDelegateEntries()};
    case ETag::Closure:
    case ETag::NativeClosure:
        return {FunctionDelegateEntries(), ClosureBindingEntries()};
    case ETag::Generator:
        return {GeneratorDelegateEntries()};
    case ETag::Thread:
        return {ThreadDelegateEntries()};
    default: // null, userpointers and userdata have none
        return {};
    }
}

// Builds a delegate of these methods; null, with the error raised, when memory runs out.
CTable* MakeDelegate(CThread& thread, const SDelegateParts& parts)
{
    CMachine& machine = thread.Machine();
    CTable* pDelegate = CTable::New(machine, uint32_t(parts.m_Parts[0].size() + parts.m_Parts[1].size()));
    bool bComplete = pDelegate != nullptr;
    for (std::span<const SNativeEntry> part : parts.m_Parts)
        bComplete = bComplete && RegisterFunctions(thread, *pDelegate, part);
    if (bComplete)
        return pDelegate;
    if (pDelegate)
        machine.Release(pDelegate);
    thread.ThrowText(u"out of memory");
    return nullptr;
}

} // namespace

ELookUp LookUpDefaultDelegate(CThread& thread, const SValue& value, const SValue& key, SValue& result)
{
    CMachine& machine = thread.Machine();
    CTable* pDelegate = machine.DefaultDelegate(value.m_Tag);
    if (!pDelegate)
    {
        SDelegateParts parts = PartsOf(value.m_Tag);
        if (parts.m_Parts[0].empty())
            return ELookUp::Missing;
        pDelegate = MakeDelegate(thread, parts);
        if (!pDelegate)
            return ELookUp::Failed;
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

/*
 * Builds and caches the per-kind default delegate tables that LookUpDefaultDelegate searches.
 * PartsOf maps a value's tag to up to three spans of native entries gathered from several
 * libraries. MakeDelegate sizes one table for their total and registers each span into it. The
 * lookup then stores the finished table in the machine by tag, so later lookups reuse it. Kinds
 * whose first part is empty get no table and report Missing.
 */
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
    // Three slots fit the longest list, that of closures; unused slots stay empty spans.
    std::span<const SNativeEntry> m_Parts[3];
};

SDelegateParts PartsOf(ETag tag)
{
    switch (tag)
    {
    case ETag::Integer:
    case ETag::Float:
    case ETag::Bool:
        // The three number-like kinds share this branch, but each gets its own entries from the
        // tag and so its own table.
        return {NumberDelegateEntries(tag)};
    case ETag::String:
        return {StringDelegateEntries(), WeakRefMethod()};
    case ETag::Table:
        return {TableDelegateEntries(), TableObjectMethods()};
    case ETag::Array:
        return {ArrayDelegateEntries(), WeakRefMethod()};
    case ETag::Closure:
    case ETag::NativeClosure:
        return {FunctionDelegateEntries(), ClosureBindingEntries(), WeakRefMethod()};
    case ETag::Generator:
        return {GeneratorDelegateEntries(), WeakRefMethod()};
    case ETag::Thread:
        return {ThreadDelegateEntries(), WeakRefMethod()};
    case ETag::Class:
        return {ClassDelegateEntries()};
    case ETag::Instance:
        return {InstanceDelegateEntries()};
    case ETag::WeakRef:
        return {WeakRefDelegateEntries()};
    default: // null, userpointers and userdata have none
        return {};
    }
}

// Builds a delegate of these methods; null, with the error raised, when memory runs out.
CTable* MakeDelegate(CThread& thread, const SDelegateParts& parts)
{
    CMachine& machine = thread.Machine();
    size_t count = 0;
    // Example: for a string, count is the size of StringDelegateEntries plus that of
    // WeakRefMethod.
    for (std::span<const SNativeEntry> part : parts.m_Parts)
        count += part.size();
    CTable* pDelegate = CTable::New(machine, uint32_t(count));
    bool bComplete = pDelegate != nullptr;
    for (std::span<const SNativeEntry> part : parts.m_Parts)
        bComplete = bComplete && RegisterFunctions(thread, *pDelegate, part);
    if (bComplete)
        return pDelegate;
    // A partly filled table is released rather than cached, so a later lookup builds it again.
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
        // Only the first slot is tested, since PartsOf fills slots from the front.
        if (parts.m_Parts[0].empty())
            return ELookUp::Missing;
        pDelegate = MakeDelegate(thread, parts);
        if (!pDelegate)
            return ELookUp::Failed;
        // The table is cached only on success; on Failed nothing is stored for the tag.
        machine.SetDefaultDelegate(value.m_Tag, pDelegate);
    }
    const SValue* pMethod = pDelegate->Get(key);
    if (!pMethod)
        return ELookUp::Missing;
    result = *pMethod;
    // The caller owns the reference, so the copy taken from the table gets its own count.
    AddRef(result);
    return ELookUp::Found;
}

} // namespace Tessel3D::Squirrel

#include "Objects/Machine.h"

#include "Objects/Table.h"
#include "Objects/WeakRef.h"

#include <cstdint>

namespace Tessel3D::Squirrel
{

namespace
{

// A seed that differs between machines and runs (the address moves with address
// space randomisation), so scripts cannot count on which strings collide.
uint32_t SeedFor(const void* pMachine)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(pMachine) * 0x9E3779B97F4A7C15ull;
    return uint32_t(bits >> 32);
}

} // namespace

CMachine::CMachine(size_t hardLimit) : m_HashSeed(SeedFor(this)), m_Memory(hardLimit), m_InternSet(m_HashSeed) {}

void CMachine::Close()
{
    RunReleaseHooks();
    for (CTable*& pDelegate : m_DefaultDelegates)
    {
        if (pDelegate)
            Release(pDelegate);
        pDelegate = nullptr;
    }
}

void CMachine::Destroy(SObject* pObject)
{
    // Nobody may reach a dying object through its weak reference, not even while
    // it waits in the queue.
    if (pObject->m_Flags & OBJECT_HAS_WEAKREF)
    {
        m_WeakRefs.at(pObject)->Clear();
        ForgetWeakRef(pObject);
    }
    if (m_bDestroying)
    {
        m_PendingDestruction.push_back(pObject);
        return;
    }
    m_bDestroying = true;
    FreeObject(*this, pObject);
    while (!m_PendingDestruction.empty())
    {
        SObject* pNext = m_PendingDestruction.back();
        m_PendingDestruction.pop_back();
        FreeObject(*this, pNext);
    }
    m_bDestroying = false;
}

CWeakRef* CMachine::FindWeakRef(const SObject* pTarget) const
{
    if (!(pTarget->m_Flags & OBJECT_HAS_WEAKREF))
        return nullptr;
    return m_WeakRefs.at(pTarget);
}

void CMachine::AddWeakRef(SObject* pTarget, CWeakRef* pWeakRef)
{
    m_WeakRefs[pTarget] = pWeakRef;
    pTarget->m_Flags |= OBJECT_HAS_WEAKREF;
}

void CMachine::ForgetWeakRef(SObject* pTarget)
{
    m_WeakRefs.erase(pTarget);
    pTarget->m_Flags &= uint8_t(~OBJECT_HAS_WEAKREF);
}

void CMachine::QueueReleaseHook(ReleaseHook pHook, void* pUserPointer, size_t size)
{
    m_PendingHooks.push_back({pHook, pUserPointer, size});
}

void CMachine::RunReleaseHooks()
{
    // A hook may release objects whose hooks join the queue; they run too.
    while (!m_PendingHooks.empty())
    {
        SPendingHook hook = m_PendingHooks.front();
        m_PendingHooks.erase(m_PendingHooks.begin());
        hook.m_pHook(hook.m_pUserPointer, hook.m_Size);
    }
}

} // namespace Tessel3D::Squirrel

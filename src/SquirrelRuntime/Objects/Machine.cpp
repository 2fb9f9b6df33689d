#include "Objects/Machine.h"

#include "Objects/Collector.h"
#include "Objects/Table.h"
#include "Objects/WeakRef.h"

#include <cstdint>
#include <utility>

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

CMachine::CMachine(size_t hardLimit)
    : m_HashSeed(SeedFor(this)), m_Memory(hardLimit, &m_bAttention), m_InternSet(m_HashSeed)
{
}

void CMachine::Close()
{
    RunReleaseHooks();
    for (CTable*& pDelegate : m_DefaultDelegates)
    {
        if (pDelegate)
            Release(pDelegate);
        pDelegate = nullptr;
    }
    CollectGarbage();
    RunReleaseHooks();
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

size_t CMachine::CollectGarbage()
{
    size_t freed = CollectCycles(*this);
    m_Memory.SetCollectionBaseline();
    return freed;
}

bool CMachine::AtSafePoint()
{
    m_bAttention.store(false);
    RunReleaseHooks();
    if (m_Memory.TakeCollectionDue())
        CollectGarbage();
    if (m_InterruptBudget != 0 && --m_InterruptBudget == 0)
        m_bInterruptRequested.store(true);
    if (m_bInterruptRequested.exchange(false))
        m_bInterrupting = true;
    // A budget counts every safe point, and an interrupt refuses every one until it
    // has unwound.
    if (m_InterruptBudget != 0 || m_bInterrupting)
        RaiseAttention();
    return !m_bInterrupting;
}

void CMachine::SetInterruptBudget(uint64_t safePoints)
{
    m_InterruptBudget = safePoints;
    if (safePoints != 0)
        RaiseAttention();
}

void CMachine::RequestInterrupt()
{
    m_bInterruptRequested.store(true);
    RaiseAttention();
}

void CMachine::LeaveOutermostEntry()
{
    m_bInterrupting = false;
    RunReleaseHooks();
}

void CMachine::QueueReleaseHook(ReleaseHook pHook, void* pUserPointer, size_t size)
{
    m_PendingHooks.push_back({pHook, pUserPointer, size});
    RaiseAttention();
}

void CMachine::RunReleaseHooks()
{
    // A hook may queue more (its native code can drop the last reference to another
    // object); those run in this loop too.
    while (!m_PendingHooks.empty())
    {
        std::vector<SPendingHook> hooks = std::exchange(m_PendingHooks, {});
        for (const SPendingHook& hook : hooks)
            hook.m_pHook(hook.m_pUserPointer, hook.m_Size);
    }
}

} // namespace Tessel3D::Squirrel

/*
 * Makes and frees weak references, keeping at most one per target through the machine's map. Of
 * reuses the registered weakref, taking a reference for the caller; Free unregisters it unless the
 * target already died.
 */
#include "Objects/WeakRef.h"

#include "Objects/Machine.h"

#include <new>

namespace Tessel3D::Squirrel
{

CWeakRef* CWeakRef::Of(CMachine& machine, SObject* pTarget)
{
    if (CWeakRef* pExisting = machine.FindWeakRef(pTarget))
    {
        ++pExisting->m_RefCount;
        return pExisting;
    }
    void* pMemory = machine.Memory().Allocate(sizeof(CWeakRef));
    if (!pMemory)
        return nullptr;
    CWeakRef* pWeakRef = new (pMemory) CWeakRef(pTarget);
    machine.AddWeakRef(pTarget, pWeakRef);
    return pWeakRef;
}

void CWeakRef::Free(CMachine& machine, CWeakRef* pWeakRef)
{
    // A cleared weakref's target is gone, and nothing for it remains to forget.
    if (pWeakRef->m_pTarget)
        machine.ForgetWeakRef(pWeakRef->m_pTarget);
    pWeakRef->~CWeakRef();
    machine.Memory().Free(pWeakRef, sizeof(CWeakRef));
}

} // namespace Tessel3D::Squirrel

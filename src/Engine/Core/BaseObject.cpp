/*
 * Controls the lifetime of reference-counted engine objects. Release destroys an object when its
 * count reaches zero, unless a script wrapper in the JavaScript user-data slot asks to keep it
 * alive. Whether an object goes through Destroy or is deleted directly, every registered weak
 * pointer to it is set to null first.
 */
#include "Engine/BaseObject.h"

namespace Tessel3D
{

CBaseObject::~CBaseObject()
{
    // Objects deleted directly (not through Release) still clear their weak references.
    m_bDestroying = true;
    ClearWeakReferences();
}

uint32_t CBaseObject::Release()
{
    // fetch_sub returns the old value, so subtracting one gives the new count; acq_rel makes other
    // threads' writes visible before any destruction.
    uint32_t count = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // m_bDestroying stops a release made during teardown from destroying the object a second time.
    if (count != 0 || m_bDestroying)
        return count;
    // The object stays alive with a count of zero while the wrapper wants it kept.
    if (IUserData* pScriptWrapper = GetUserData(EUserDataSlot::JavaScript); pScriptWrapper && pScriptWrapper->KeepAlive())
        return 0;
    Destroy();
    return 0;
}

void CBaseObject::Destroy()
{
    m_bDestroying = true;
    ClearWeakReferences();
    // User data is released while the object is still whole, before the delete.
    for (auto& pUserData : m_UserData)
        pUserData.reset();
    delete this;
}

void CBaseObject::SetUserData(EUserDataSlot slot, IUserData* pUserData)
{
    m_UserData[static_cast<int>(slot)].reset(pUserData);
}

void CBaseObject::AddWeakReference(CBaseObject** ppReference)
{
    if (!m_pWeakReferences)
        m_pWeakReferences = std::make_unique<std::unordered_set<CBaseObject**>>();
    m_pWeakReferences->insert(ppReference);
}

void CBaseObject::RemoveWeakReference(CBaseObject** ppReference)
{
    if (m_pWeakReferences)
        m_pWeakReferences->erase(ppReference);
}

void CBaseObject::ClearWeakReferences()
{
    if (!m_pWeakReferences)
        return;
    // The set is moved out and detached before the pointers are cleared, so the loop works on a
    // copy that nothing else can change.
    auto references = std::move(*m_pWeakReferences);
    m_pWeakReferences.reset();
    for (CBaseObject** ppReference : references)
        *ppReference = nullptr;
}

} // namespace Tessel3D

// Classes, instances and weak handles of the native API.

#include "Api/MachineState.h"
#include "Objects/Class.h"
#include "Objects/String.h"
#include "Objects/WeakRef.h"

namespace Tessel3D::Squirrel::Api
{

namespace
{

// Null unless the handle has type TYPE and is live.
template <class TObject, EType TYPE> TObject* As(const CHandle& handle)
{
    return handle.GetType() == TYPE && handle.IsLive() ? static_cast<TObject*>(View(handle).m_pObject) : nullptr;
}

CClass* AsClass(const CHandle& handle)
{
    return As<CClass, EType::Class>(handle);
}

CInstance* AsInstance(const CHandle& handle)
{
    return As<CInstance, EType::Instance>(handle);
}

} // namespace

CHandle NewClass(const MachineLink& pLink, const CHandle& base)
{
    // A base that is not a live class handle, including null, gives a class with no base.
    CClass* pClass = CClass::New(pLink->m_pState->m_Machine, AsClass(base));
    return pClass ? Adopt(pLink, MakeValue(pClass)) : CHandle();
}

bool NewMember(const CHandle& cls, std::u16string_view name, const CHandle& value, bool bStatic)
{
    CClass* pClass = AsClass(cls);
    if (!pClass)
        return false;
    CHandle key = MakeString(cls.GetLink(), name);
    // The key is a new string in the class's machine; true only when SetMember reports Done.
    return !key.IsNull() &&
           pClass->SetMember(*MachineOf(cls), View(key), View(value), SValue(), bStatic, false) == EMemberResult::Done;
}

bool SetTypeTag(const CHandle& cls, void* pTypeTag)
{
    CClass* pClass = AsClass(cls);
    if (pClass)
        pClass->m_pTypeTag = pTypeTag;
    return pClass != nullptr;
}

void* GetTypeTag(const CHandle& value)
{
    // An instance gives its class's tag, a class its own, and any other value null.
    if (CInstance* pInstance = AsInstance(value))
        return pInstance->Class().m_pTypeTag;
    CClass* pClass = AsClass(value);
    return pClass ? pClass->m_pTypeTag : nullptr;
}

CHandle CreateInstance(const CHandle& cls)
{
    CClass* pClass = AsClass(cls);
    CInstance* pInstance = pClass ? CInstance::New(*MachineOf(cls), *pClass) : nullptr;
    return pInstance ? Adopt(cls.GetLink(), MakeValue(pInstance)) : CHandle();
}

bool SetInstanceUp(const CHandle& instance, void* pUserPointer)
{
    CInstance* pInstance = AsInstance(instance);
    if (pInstance)
        pInstance->m_pUserPointer = pUserPointer;
    return pInstance != nullptr;
}

void* GetInstanceUp(const CHandle& instance, const void* pTypeTag)
{
    CInstance* pInstance = AsInstance(instance);
    // A null pTypeTag skips the check, so any instance's user pointer is returned.
    if (!pInstance || (pTypeTag && !pInstance->HasTypeTag(pTypeTag)))
        return nullptr;
    return pInstance->m_pUserPointer;
}

bool SetReleaseHook(const CHandle& instance, ReleaseHook pHook)
{
    CInstance* pInstance = AsInstance(instance);
    if (pInstance)
        pInstance->m_pReleaseHook = pHook;
    return pInstance != nullptr;
}

// A live counted target is held through a weak reference object; if CWeakRef::Of gives none, the
// handle stays null.
CWeakHandle::CWeakHandle(const CHandle& target)
{
    if (CMachine* pMachine = MachineOf(target))
    {
        if (CWeakRef* pWeakRef = CWeakRef::Of(*pMachine, View(target).m_pObject))
            m_WeakRef = Adopt(target.GetLink(), MakeValue(pWeakRef));
        return;
    }
    // Values that are not live are stored as they are, since they hold no counted object.
    m_WeakRef = target;
}

CHandle CWeakHandle::Get() const
{
    // A directly stored value is returned unchanged; a weak reference whose machine is closed
    // gives null.
    if (m_WeakRef.GetType() != EType::WeakRef)
        return m_WeakRef;
    if (!m_WeakRef.IsLive())
        return {};
    return Wrap(m_WeakRef.GetLink(), static_cast<CWeakRef*>(View(m_WeakRef).m_pObject)->Target());
}

} // namespace Tessel3D::Squirrel::Api

/*
 * Implements the module-facing wrappers for engine objects, streams and functions. Per-object
 * module data lives in a companion that is stored in the object's Module user-data slot. It is
 * created on the first write, and reads never create it. When the companion is destroyed with a
 * destruction handler registered, it builds a temporary wrapper that points straight at the
 * companion, runs the handler, then detaches and releases that wrapper. A function call moves its
 * results into the caller's array only on success.
 */
#include "Modules/ObjectWrappers.h"

#include "Modules/ReflectionWrappers.h"
#include "Modules/ValueWrappers.h"

namespace Tessel3D::Modules
{

// The static_cast assumes the pointer is a CBaseObjectImpl made by this server. Null maps to null.
CBaseObject* ObjectOf(IBaseObject* pObject)
{
    return pObject ? static_cast<CBaseObjectImpl*>(pObject)->GetWrapped() : nullptr;
}

CModuleObjectData* CModuleObjectData::Find(const CBaseObject& object)
{
    return static_cast<CModuleObjectData*>(object.GetUserData(EUserDataSlot::Module));
}

CModuleObjectData& CModuleObjectData::Of(CBaseObject& object)
{
    // The lookup comes first, so repeated calls return the same companion and never create a
    // second one for the slot.
    if (CModuleObjectData* pData = Find(object))
        return *pData;
    // The new companion is handed to the object's Module slot, and from then on the object owns
    // it.
    auto* pData = new CModuleObjectData(&object);
    object.SetUserData(EUserDataSlot::Module, pData);
    return *pData;
}

CModuleObjectData::~CModuleObjectData()
{
    // Without a registered handler there is nothing to notify, so no wrapper is built.
    if (!m_pDestructionHandler)
        return;
    // This wrapper carries the companion directly, so the handler's SetUserData and GetUserData
    // calls work while the object is being torn down.
    auto* pWrapper = new CBaseObjectImpl(m_pObject, this);
    m_pDestructionHandler(pWrapper, m_pDestructionUserData);
    // Detach comes before Release so that dropping the wrapper lets go of the object without
    // releasing the object that is already being destroyed.
    pWrapper->Detach();
    pWrapper->Release();
}

void CBaseObjectImpl::Detach()
{
    m_Object.Detach();
    m_pDyingData = nullptr;
}

CModuleObjectData* CBaseObjectImpl::Data(bool bCreate) const
{
    // A dying wrapper always uses its companion, whatever bCreate is. After Detach, both the
    // object and the companion are null, so the function returns null and the setters report
    // VORTAN_WRONG_STATE.
    if (m_pDyingData || !m_Object)
        return m_pDyingData;
    return bCreate ? &CModuleObjectData::Of(*m_Object) : CModuleObjectData::Find(*m_Object);
}

int32_t CBaseObjectImpl::QueryInterface(const GUID* pIid, void** ppOut)
{
    // A script stream object can also be viewed as IStream. For any other object the cast yields
    // null, and only IBaseObject is answered.
    auto* pStream = dynamic_cast<CScriptStream*>(m_Object.Get());
    if (pStream && ppOut && pIid && IsInterface(pIid, Interfaces::IID_IStream))
        return Hand(CStreamImpl::Wrap(pStream), ppOut);
    return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IBaseObject);
}

int32_t CBaseObjectImpl::SetUserData(void* pUserData)
{
    // This is a write, so it creates the companion when the object has none yet.
    CModuleObjectData* pData = Data(true);
    if (!pData)
        return VORTAN_WRONG_STATE;
    pData->m_pUserData = pUserData;
    return VORTAN_OK;
}

void* CBaseObjectImpl::GetUserData()
{
    // This is a read, so it never creates a companion. An object that never stored anything
    // returns null.
    CModuleObjectData* pData = Data(false);
    return pData ? pData->m_pUserData : nullptr;
}

int32_t CBaseObjectImpl::IsA(IReflectedClass* pClass)
{
    if (!pClass)
        return VORTAN_NULL_ARGUMENT;
    ReflectedClass* pOwnClass = m_Object ? m_Object->GetClass() : nullptr;
    // A detached or classless object answers VORTAN_FALSE, not an error.
    return pOwnClass && pOwnClass->IsA(ClassOf(pClass)) ? VORTAN_OK : VORTAN_FALSE;
}

int32_t CBaseObjectImpl::SetDestructionHandler(DestructionCallback callback, void* pUserData)
{
    if (!callback)
        return VORTAN_NULL_ARGUMENT;
    CModuleObjectData* pData = Data(true);
    // Only one handler per object is accepted. A second registration, including one made from
    // inside the handler itself, returns VORTAN_NOT_SUPPORTED.
    if (!pData || pData->m_pDestructionHandler)
        return VORTAN_NOT_SUPPORTED;
    pData->m_pDestructionHandler = callback;
    pData->m_pDestructionUserData = pUserData;
    return VORTAN_OK;
}

int32_t CBaseObjectImpl::SetClass(IReflectedClass* pClass)
{
    if (!m_Object)
        return VORTAN_WRONG_STATE;
    m_Object->SetClass(ClassOf(pClass));
    return VORTAN_OK;
}

int32_t CBaseObjectImpl::GetClass(IReflectedClass** ppClass)
{
    if (!ppClass)
        return VORTAN_NULL_ARGUMENT;
    // A detached wrapper or an object without a class yields a null output and still returns
    // VORTAN_OK.
    ReflectedClass* pClass = m_Object ? m_Object->GetClass() : nullptr;
    *ppClass = pClass ? CReflectedClassImpl::Wrap(pClass) : nullptr;
    return VORTAN_OK;
}

int32_t CStreamImpl::QueryInterface(const GUID* pIid, void** ppOut)
{
    // A stream also answers IBaseObject by handing out the cached object wrapper for the same
    // underlying object.
    if (ppOut && pIid && IsInterface(pIid, Interfaces::IID_IBaseObject))
        return Hand(CBaseObjectImpl::Wrap(m_Object.Get()), ppOut);
    return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IStream);
}

int32_t CFunctionImpl::QueryInterface(const GUID* pIid, void** ppOut)
{
    // Like streams, functions answer IBaseObject through the wrapper of the underlying object.
    if (ppOut && pIid && IsInterface(pIid, Interfaces::IID_IBaseObject))
        return Hand(CBaseObjectImpl::Wrap(m_Object.Get()), ppOut);
    return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IFunction);
}

int32_t CFunctionImpl::Call(Interfaces::IArray* pArguments, Interfaces::IArray* pResults)
{
    CArgumentArray noArguments;
    // A null argument array is replaced by an empty local one, so the engine call always receives
    // a valid array.
    CArgumentArray& arguments = pArguments ? static_cast<CArrayImpl*>(pArguments)->Elements() : noArguments;
    CReturnValue results;
    // Results are collected only when the caller asked for them. Otherwise null is passed and the
    // return values are not gathered.
    if (!m_Object->Call(&arguments, pResults ? &results : nullptr))
    {
        // On failure the caller's result array is left untouched.
        SetLastErrorText("Function call failed");
        return VORTAN_FAILED;
    }
    if (pResults)
    {
        CArgumentArray& destination = static_cast<CArrayImpl*>(pResults)->Elements();
        // The destination is emptied first, so it ends up holding only this call's results.
        destination.Clear();
        results.MoveTo(destination);
    }
    return VORTAN_OK;
}

} // namespace Tessel3D::Modules

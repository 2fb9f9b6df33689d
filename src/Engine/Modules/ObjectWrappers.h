#pragma once
// Scriptable objects seen by native modules: any object (IBaseObject), a script
// stream object (IStream) and a callable (IFunction). Each wrapper holds one
// reference on its object. What a module keeps in an object (its pointer and its
// destruction handler) lives in the object's module companion.

#include "Modules/ModuleWrapper.h"

#include "Builtins/ScriptStream.h"
#include "Engine/BaseObject.h"
#include "Engine/Function.h"

namespace Tessel3D::Modules
{

using Interfaces::DestructionCallback;
using Interfaces::IBaseObject;
using Interfaces::IFunction;
using Interfaces::IReflectedClass;
using Interfaces::IStream;

// The object behind an IBaseObject the server handed out (null once destroyed).
CBaseObject* ObjectOf(IBaseObject* pObject);

// The module's data in an object. Its destruction is the object's: the handler
// runs then, with a wrapper that outlives the object only as a detached shell.
class CModuleObjectData final : public IUserData
{
public:
    explicit CModuleObjectData(CBaseObject* pObject) : m_pObject(pObject) {}
    ~CModuleObjectData() override;

    // The object's companion, or null when nothing was ever stored in it.
    static CModuleObjectData* Find(const CBaseObject& object);
    // The object's companion, made on first use.
    static CModuleObjectData& Of(CBaseObject& object);

    void* m_pUserData = nullptr;
    DestructionCallback m_pDestructionHandler = nullptr;
    void* m_pDestructionUserData = nullptr;

private:
    CBaseObject* m_pObject;
};

class CBaseObjectImpl final : public TCachedWrapper<CBaseObjectImpl, IBaseObject, CBaseObject, TRef<CBaseObject>>
{
public:
    explicit CBaseObjectImpl(CBaseObject* pObject) : TCachedWrapper(pObject) {}
    // A wrapper, outside the cache, for the destruction handler of an object that
    // is going: it reaches the companion directly, as the object no longer lists it.
    CBaseObjectImpl(CBaseObject* pObject, CModuleObjectData* pDyingData)
        : TCachedWrapper(pObject), m_pDyingData(pDyingData)
    {
    }
    // The object is gone: the wrapper lets go of it without releasing it, and
    // every later call finds nothing.
    void Detach();

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override;
    int32_t SetUserData(void* pUserData) override;
    void* GetUserData() override;
    int32_t IsA(IReflectedClass* pClass) override;
    int32_t SetDestructionHandler(DestructionCallback callback, void* pUserData) override;
    int32_t SetClass(IReflectedClass* pClass) override;
    int32_t GetClass(IReflectedClass** ppClass) override;

private:
    // The companion this wrapper works on; bCreate makes one for an object that
    // has none yet (a read needs none).
    CModuleObjectData* Data(bool bCreate) const;

    CModuleObjectData* m_pDyingData = nullptr;
};

class CStreamImpl final : public TCachedWrapper<CStreamImpl, IStream, CScriptStream, TRef<CScriptStream>>
{
public:
    explicit CStreamImpl(CScriptStream* pHolder) : TCachedWrapper(pHolder) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override;
};

class CFunctionImpl final : public TCachedWrapper<CFunctionImpl, IFunction, CFunction, TRef<CFunction>>
{
public:
    explicit CFunctionImpl(CFunction* pFunction) : TCachedWrapper(pFunction) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override;
    int32_t Call(Interfaces::IArray* pArguments, Interfaces::IArray* pResults) override;
};

} // namespace Tessel3D::Modules

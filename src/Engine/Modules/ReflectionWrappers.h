/*
 * Presents the engine's reflection model to native modules as namespaces and classes. The wrappers
 * are cached per engine object and keep only a raw pointer, because these objects live as long as
 * the host. Conversions go one way: ClassOf turns a handed-out interface back into the engine
 * class.
 */
#pragma once
// The reflected model seen by native modules: namespaces (IReflectedNamespace)
// and classes (IReflectedClass). They live as long as the host, so the wrappers
// hold no reference.

#include "Modules/ModuleWrapper.h"

#include "Engine/Reflection.h"

namespace Tessel3D::Modules
{

using Interfaces::IReflectedClass;
using Interfaces::IReflectedNamespace;
using Interfaces::NativeFunctionCallback;

// The class behind an IReflectedClass the server handed out (null for null).
ReflectedClass* ClassOf(IReflectedClass* pClass);

// Each wrapper answers only IID_IReflectedNamespace, with no cross-casting to other interfaces.
class CReflectedNamespaceImpl final
    : public TCachedWrapper<CReflectedNamespaceImpl, IReflectedNamespace, ReflectedNamespace, ReflectedNamespace*>
{
public:
    explicit CReflectedNamespaceImpl(ReflectedNamespace* pNamespace) : TCachedWrapper(pNamespace) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override
    {
        return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IReflectedNamespace);
    }
    int32_t Clear() override;
    int32_t FindNamespace(const char* name, IReflectedNamespace** ppNamespace) override;
    int32_t AddNamespace(const char* name, IReflectedNamespace** ppNamespace) override;
    int32_t AddFunction(const char* name, const char* mask, NativeFunctionCallback callback, void* pUserData) override;
    int32_t AddProperty(void* pUserData, const char* name, int valueKind, NativeFunctionCallback getter,
                        NativeFunctionCallback setter) override;
    int32_t AddClass(IReflectedClass** ppClass, const char* name, IReflectedClass* pParent) override;
    // The returned pointer points into the namespace's own name string and stays valid while that
    // name is unchanged.
    const char* GetName() override { return m_Object->GetName().c_str(); }
};

// The class wrapper uses the same non-owning raw-pointer storage as namespaces.
class CReflectedClassImpl final
    : public TCachedWrapper<CReflectedClassImpl, IReflectedClass, ReflectedClass, ReflectedClass*>
{
public:
    explicit CReflectedClassImpl(ReflectedClass* pClass) : TCachedWrapper(pClass) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override
    {
        return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IReflectedClass);
    }
    // The pointer points into the class's own name string and is not copied.
    const char* GetName() override { return m_Object->GetName().c_str(); }
    int32_t Clear() override;
    int32_t IsA(IReflectedClass* pOther) override;
    int32_t SetConstructor(const char* mask, NativeFunctionCallback callback, void* pUserData) override;
    int32_t SetClone(NativeFunctionCallback callback, void* pUserData) override;
    int32_t SetMove(NativeFunctionCallback callback, void* pUserData) override;
    int32_t SetToString(NativeFunctionCallback callback, void* pUserData) override;
    int32_t AddMethod(const char* name, const char* mask, NativeFunctionCallback callback, void* pUserData) override;
    int32_t AddProperty(void* pUserData, const char* name, int valueKind, NativeFunctionCallback getter,
                        NativeFunctionCallback setter) override;
};

} // namespace Tessel3D::Modules

/*
 * Implements the module-facing namespace and class wrappers. Each call validates its arguments and
 * then forwards to the engine's reflection objects. Shared helpers apply the same rules to
 * functions, methods and properties on both namespaces and classes. A null required pointer gives
 * VORTAN_NULL_ARGUMENT, an empty name or a bad value kind gives VORTAN_REFUSED, and a null mask is
 * passed on as an empty string. Newly added namespaces and classes are returned through their
 * cached wrappers.
 */
#include "Modules/ReflectionWrappers.h"

namespace Tessel3D::Modules
{

namespace
{

// Names of functions, properties and classes: required, and never empty.
int32_t CheckName(const char* name)
{
    // A null name and an empty name get different codes: null gives VORTAN_NULL_ARGUMENT, and ""
    // gives VORTAN_REFUSED.
    if (!name)
        return VORTAN_NULL_ARGUMENT;
    return *name ? VORTAN_OK : VORTAN_REFUSED;
}

// Adds a function to a namespace, or a method to a class.
template <class Owner>
int32_t AddFunctionTo(Owner& owner, const char* name, const char* mask, NativeFunctionCallback callback,
                      void* pUserData)
{
    // The callback is checked before the name, so a null callback with an empty name reports
    // VORTAN_NULL_ARGUMENT.
    if (!callback)
        return VORTAN_NULL_ARGUMENT;
    if (int32_t status = CheckName(name); status != VORTAN_OK)
        return status;
    // A null mask is stored as the empty string, so the owner never receives a null mask.
    owner.AddFunction(name, mask ? mask : "", callback, pUserData);
    return VORTAN_OK;
}

// Adds a property to a namespace or a class; the value kind must be a value type.
template <class Owner>
int32_t AddPropertyTo(Owner& owner, void* pUserData, const char* name, int valueKind, NativeFunctionCallback getter,
                      NativeFunctionCallback setter)
{
    // Only the getter is required. The setter is forwarded as given and may be null.
    if (!getter)
        return VORTAN_NULL_ARGUMENT;
    if (int32_t status = CheckName(name); status != VORTAN_OK)
        return status;
    // The accepted range is [0, ARGUMENT_TYPE_COUNT). For example, -1 or ARGUMENT_TYPE_COUNT
    // itself is refused before the narrowing to uint8_t.
    if (valueKind < 0 || valueKind >= ARGUMENT_TYPE_COUNT)
        return VORTAN_REFUSED;
    owner.AddProperty(pUserData, name, static_cast<uint8_t>(valueKind), getter, setter);
    return VORTAN_OK;
}

} // namespace

ReflectedClass* ClassOf(IReflectedClass* pClass)
{
    // The static_cast assumes a CReflectedClassImpl made by this server. Null maps to null, which
    // callers pass on as "no class".
    return pClass ? static_cast<CReflectedClassImpl*>(pClass)->GetWrapped() : nullptr;
}

int32_t CReflectedNamespaceImpl::Clear()
{
    // This always succeeds, and the work is left to the engine's namespace.
    m_Object->Clear();
    return VORTAN_OK;
}

int32_t CReflectedNamespaceImpl::FindNamespace(const char* name, IReflectedNamespace** ppNamespace)
{
    if (!name || !ppNamespace)
        return VORTAN_NULL_ARGUMENT;
    // Only an existing child is returned, and nothing is created here. A miss leaves *ppNamespace
    // unwritten.
    ReflectedNamespace* pChild = m_Object->FindNamespace(name);
    if (!pChild)
        return VORTAN_NOT_FOUND;
    *ppNamespace = Wrap(pChild);
    return VORTAN_OK;
}

int32_t CReflectedNamespaceImpl::AddNamespace(const char* name, IReflectedNamespace** ppNamespace)
{
    if (!name || !ppNamespace)
        return VORTAN_NULL_ARGUMENT;
    if (!*name)
        return VORTAN_NOT_FOUND;
    *ppNamespace = Wrap(&m_Object->AddNamespace(name));
    return VORTAN_OK;
}

int32_t CReflectedNamespaceImpl::AddFunction(const char* name, const char* mask, NativeFunctionCallback callback,
                                             void* pUserData)
{
    return AddFunctionTo(*m_Object, name, mask, callback, pUserData);
}

int32_t CReflectedNamespaceImpl::AddProperty(void* pUserData, const char* name, int valueKind,
                                             NativeFunctionCallback getter, NativeFunctionCallback setter)
{
    return AddPropertyTo(*m_Object, pUserData, name, valueKind, getter, setter);
}

int32_t CReflectedNamespaceImpl::AddClass(IReflectedClass** ppClass, const char* name, IReflectedClass* pParent)
{
    if (!ppClass)
        return VORTAN_NULL_ARGUMENT;
    if (int32_t status = CheckName(name); status != VORTAN_OK)
        return status;
    *ppClass = CReflectedClassImpl::Wrap(&m_Object->AddClass(name, ClassOf(pParent)));
    return VORTAN_OK;
}

int32_t CReflectedClassImpl::Clear()
{
    // Only members are cleared, and the class itself stays registered.
    m_Object->ClearMembers();
    return VORTAN_OK;
}

int32_t CReflectedClassImpl::IsA(IReflectedClass* pOther)
{
    if (!pOther)
        return VORTAN_NULL_ARGUMENT;
    // The other class is unwrapped first, and the engine's answer becomes VORTAN_OK or
    // VORTAN_FALSE.
    return m_Object->IsA(ClassOf(pOther)) ? VORTAN_OK : VORTAN_FALSE;
}

int32_t CReflectedClassImpl::SetConstructor(const char* mask, NativeFunctionCallback callback, void* pUserData)
{
    if (!callback)
        return VORTAN_NULL_ARGUMENT;
    // As with methods, a null mask becomes the empty string.
    m_Object->SetConstructor(mask ? mask : "", callback, pUserData);
    return VORTAN_OK;
}

int32_t CReflectedClassImpl::SetClone(NativeFunctionCallback callback, void* pUserData)
{
    if (!callback)
        return VORTAN_NULL_ARGUMENT;
    // Clone, move and to-string hooks each require a callback, and the user data is passed through
    // unchanged.
    m_Object->SetClone(callback, pUserData);
    return VORTAN_OK;
}

int32_t CReflectedClassImpl::SetMove(NativeFunctionCallback callback, void* pUserData)
{
    if (!callback)
        return VORTAN_NULL_ARGUMENT;
    m_Object->SetMove(callback, pUserData);
    return VORTAN_OK;
}

int32_t CReflectedClassImpl::SetToString(NativeFunctionCallback callback, void* pUserData)
{
    if (!callback)
        return VORTAN_NULL_ARGUMENT;
    m_Object->SetToString(callback, pUserData);
    return VORTAN_OK;
}

int32_t CReflectedClassImpl::AddMethod(const char* name, const char* mask, NativeFunctionCallback callback,
                                       void* pUserData)
{
    // Methods go through the same helper as namespace functions, so the same validation applies.
    return AddFunctionTo(*m_Object, name, mask, callback, pUserData);
}

int32_t CReflectedClassImpl::AddProperty(void* pUserData, const char* name, int valueKind,
                                         NativeFunctionCallback getter, NativeFunctionCallback setter)
{
    // Class properties follow the same rules as namespace properties.
    return AddPropertyTo(*m_Object, pUserData, name, valueKind, getter, setter);
}

} // namespace Tessel3D::Modules

/*
 * Implements the interfaces a native module receives from the host. CModuleInterfaceImpl tracks
 * one module's registration, creates factories and base objects, forwards log lines, and records
 * errors. The loader reads HasFailed after RegisterModule returns. CScriptingImpl and
 * CDefineHandlersImpl forward to the host and its define table through their cached wrappers, so
 * repeated Get calls return the same wrapper with its count raised.
 */
#include "Modules/ModuleInterfaceImpl.h"

#include "Modules/ArgumentFactoryImpl.h"
#include "Modules/ObjectWrappers.h"
#include "Modules/ReflectionWrappers.h"

#include "Engine/Log.h"
#include "Engine/Text.h"

#include <algorithm>

namespace Tessel3D::Modules
{

int32_t CModuleInterfaceImpl::GetVersion(int* pMajor, int* pMinor)
{
    if (!pMajor || !pMinor)
        return VORTAN_NULL_ARGUMENT;
    *pMajor = VORTAN_MODULE_VERSION_MAJOR;
    *pMinor = VORTAN_MODULE_VERSION_MINOR;
    return 1;
}

int32_t CModuleInterfaceImpl::Create(const GUID* pIid, void** ppOut)
{
    if (!ppOut || !pIid)
        return VORTAN_NULL_ARGUMENT;
    // Each call makes a new factory whose single reference belongs to the caller.
    if (IsInterface(pIid, Interfaces::IID_IArgumentFactory))
        return Hand(static_cast<Interfaces::IArgumentFactory*>(new CArgumentFactoryImpl()), ppOut);
    // A new empty base object is made and handed out through its cached wrapper.
    if (IsInterface(pIid, Interfaces::IID_IBaseObject))
        return Hand(static_cast<Interfaces::IBaseObject*>(CBaseObjectImpl::Wrap(MakeRef<CBaseObject>().Get())), ppOut);
    return VORTAN_NOT_FOUND;
}

int32_t CModuleInterfaceImpl::GetScripting(Interfaces::IScripting** ppScripting)
{
    if (!ppScripting)
        return VORTAN_NULL_ARGUMENT;
    *ppScripting = CScriptingImpl::Wrap(m_pHost);
    return VORTAN_OK;
}

int32_t CModuleInterfaceImpl::GetModuleNamespace(IReflectedNamespace** ppNamespace)
{
    if (!ppNamespace)
        return VORTAN_NULL_ARGUMENT;
    // The module namespace exists only after Register succeeds. Before that, the call fails with a
    // last-error text.
    if (!m_pNamespace)
    {
        SetLastErrorText("Module not registered");
        return VORTAN_FAILED;
    }
    *ppNamespace = CReflectedNamespaceImpl::Wrap(m_pNamespace);
    return VORTAN_OK;
}

int32_t CModuleInterfaceImpl::Register(const char* name)
{
    if (!name)
        return VORTAN_NULL_ARGUMENT;
    // A module interface registers at most one namespace. A second call fails and leaves the first
    // in place.
    if (m_pNamespace)
    {
        SetLastErrorText("Module already registered");
        return VORTAN_FAILED;
    }
    // The new namespace is added under the host's module namespace. The stored pointer refers into
    // the host's model.
    m_pNamespace = &m_pHost->GetModuleNamespace().AddNamespace(name);
    return VORTAN_OK;
}

int32_t CModuleInterfaceImpl::Log(unsigned level, const char* text)
{
    if (!text)
        return VORTAN_NULL_ARGUMENT;
    // Levels run from 0 up to LOG_CRITICAL. Any higher value is rejected before the cast to
    // ELogLevel.
    if (level > LOG_CRITICAL)
        return VORTAN_OUT_OF_RANGE;
    // The text goes through "%s", so a '%' in a module's message is printed as is.
    Tessel3D::Log(static_cast<ELogLevel>(level), "%s", text);
    return VORTAN_OK;
}

int32_t CModuleInterfaceImpl::SetError(const char* text)
{
    if (!text)
        return VORTAN_NULL_ARGUMENT;
    SetLastErrorText("%s", text);
    // The failure flag stays set. The loader checks it after RegisterModule and then unloads the
    // module.
    m_bFailed = true;
    return VORTAN_OK;
}

const char* CModuleInterfaceImpl::GetError()
{
    const std::string& text = GetLastErrorText();
    // The text is cut at a character boundary to fit 1023 bytes, leaving room for the NUL. The
    // returned pointer stays valid until the next GetError on this interface.
    const size_t length = TruncateUtf8Bytes(text, ERROR_BUFFER_SIZE - 1).size();
    std::copy_n(text.data(), length, m_ErrorText);
    m_ErrorText[length] = '\0';
    return m_ErrorText;
}

int32_t CScriptingImpl::GetRootNamespace(IReflectedNamespace** ppNamespace)
{
    if (!ppNamespace)
        return VORTAN_NULL_ARGUMENT;
    *ppNamespace = CReflectedNamespaceImpl::Wrap(&m_Object->GetRoot());
    return VORTAN_OK;
}

int32_t CScriptingImpl::CollectGarbage()
{
    // Runs a full collection on the wrapped host.
    m_Object->CollectAllGarbage();
    return VORTAN_OK;
}

int32_t CScriptingImpl::GetDefineHandlers(Interfaces::IDefineHandlers** ppDefines)
{
    if (!ppDefines)
        return VORTAN_NULL_ARGUMENT;
    *ppDefines = CDefineHandlersImpl::Wrap(&m_Object->GetDefines());
    return VORTAN_OK;
}

int32_t CDefineHandlersImpl::AddDefine(const char* name, int value)
{
    if (!name)
        return VORTAN_NULL_ARGUMENT;
    // Signed and unsigned defines are forwarded to separate table calls, so a value such as
    // 0xFFFFFFFF keeps its unsigned meaning.
    m_Object->AddDefine(name, value);
    return VORTAN_OK;
}

int32_t CDefineHandlersImpl::AddUnsignedDefine(const char* name, unsigned value)
{
    if (!name)
        return VORTAN_NULL_ARGUMENT;
    m_Object->AddUnsignedDefine(name, value);
    return VORTAN_OK;
}

} // namespace Tessel3D::Modules

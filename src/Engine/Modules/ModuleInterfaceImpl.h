#pragma once
// The host as a native module sees it: the interface given to RegisterModule
// (IModuleInterface), the scripting host (IScripting, one per host) and its
// define table (IDefineHandlers, one per host).

#include "Modules/ModuleWrapper.h"

#include "Engine/ScriptingHost.h"

namespace Tessel3D::Modules
{

using Interfaces::IReflectedNamespace;

class CModuleInterfaceImpl final : public TWrapper<Interfaces::IModuleInterface>
{
public:
    // The last-error text handed out by GetError: at most this many bytes with the NUL.
    static constexpr size_t ERROR_BUFFER_SIZE = 1024;

    explicit CModuleInterfaceImpl(CScriptingHost* pHost) : m_pHost(pHost) {}

    CScriptingHost* GetHost() const { return m_pHost; }
    // True once the module called SetError.
    bool HasFailed() const { return m_bFailed; }

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override
    {
        return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IModuleInterface);
    }
    int32_t GetVersion(int* pMajor, int* pMinor) override;
    int32_t Create(const GUID* pIid, void** ppOut) override;
    int32_t GetScripting(Interfaces::IScripting** ppScripting) override;
    int32_t GetModuleNamespace(IReflectedNamespace** ppNamespace) override;
    int32_t Register(const char* name) override;
    int32_t Log(unsigned level, const char* text) override;
    int32_t SetError(const char* text) override;
    const char* GetError() override;

private:
    CScriptingHost* m_pHost;
    ReflectedNamespace* m_pNamespace = nullptr;
    bool m_bFailed = false;
    char m_ErrorText[ERROR_BUFFER_SIZE] = {};
};

class CScriptingImpl final
    : public TCachedWrapper<CScriptingImpl, Interfaces::IScripting, CScriptingHost, CScriptingHost*>
{
public:
    explicit CScriptingImpl(CScriptingHost* pHost) : TCachedWrapper(pHost) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override
    {
        return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IScripting);
    }
    int32_t GetRootNamespace(IReflectedNamespace** ppNamespace) override;
    int32_t CollectGarbage() override;
    int32_t GetDefineHandlers(Interfaces::IDefineHandlers** ppDefines) override;
};

class CDefineHandlersImpl final
    : public TCachedWrapper<CDefineHandlersImpl, Interfaces::IDefineHandlers, CDefineTable, CDefineTable*>
{
public:
    explicit CDefineHandlersImpl(CDefineTable* pDefines) : TCachedWrapper(pDefines) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override
    {
        return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IDefineHandlers);
    }
    int32_t AddDefine(const char* name, int value) override;
    int32_t AddUnsignedDefine(const char* name, unsigned value) override;
};

} // namespace Tessel3D::Modules

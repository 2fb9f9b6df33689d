#include "Engine/NativeModules.h"

#include "Modules/ModuleInterfaceImpl.h"
#include "Modules/ReflectionWrappers.h"

#include "Engine/Log.h"
#include "Platform/SharedLibrary.h"

#include <algorithm>
#include <string>

namespace Tessel3D
{

namespace
{

using RegisterModuleFunction = void* (*)(Interfaces::IReflectedNamespace*, Interfaces::IModuleInterface*);
using UnregisterModuleFunction = void (*)(void*);

// The module's name in the log: the path after its last separator.
std::string_view DisplayName(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The library file: separators made native, ".so" appended, and a relative path
// anchored at the working directory (a bare name would search the system's library
// directories instead).
std::string LibraryFile(std::string_view path)
{
    std::string file(path);
    std::replace(file.begin(), file.end(), '\\', '/');
    if (!file.starts_with('/'))
        file.insert(0, "./");
    return file + ".so";
}

// Unsets every module callback that points into the library, so a model entry a
// failed module left behind answers "Cannot call" instead of running freed code.
void DisconnectCallbacks(ReflectedNamespace& root, void* pLibrary)
{
    root.VisitFunctionRecords(
        [pLibrary](ScriptFunction& function)
        {
            const auto* pCode = reinterpret_cast<const void*>(function.m_pModuleCallback);
            if (pCode && Platform::IsInSharedLibrary(pLibrary, pCode))
                function.m_pModuleCallback = nullptr;
        });
}

} // namespace

CNativeModules::~CNativeModules()
{
    for (const SModule& module : m_Modules)
        Platform::CloseSharedLibrary(module.m_pLibrary);
}

bool CNativeModules::Load(CScriptingHost& host, std::string_view path)
{
    const std::string name(DisplayName(path));
    std::string failure;
    void* pLibrary = Platform::OpenSharedLibrary(LibraryFile(path), failure);
    if (!pLibrary)
    {
        LogWarning("Module %s failed to load!", name.c_str());
        LogWarning("%s", failure.c_str());
        return false;
    }
    auto registerModule =
        reinterpret_cast<RegisterModuleFunction>(Platform::FindSharedLibrarySymbol(pLibrary, "RegisterModule"));
    if (!registerModule)
    {
        LogWarning("'RegisterModule' undefined in module %s!", name.c_str());
        Platform::CloseSharedLibrary(pLibrary);
        return false;
    }

    Interfaces::IReflectedNamespace* pNamespace = nullptr;
    auto ppModuleName = static_cast<const char* const*>(Platform::FindSharedLibrarySymbol(pLibrary, "MODULE_NAME"));
    if (ppModuleName && *ppModuleName)
        pNamespace = Modules::CReflectedNamespaceImpl::Wrap(&host.GetModuleNamespace().AddNamespace(*ppModuleName));

    auto* pInterface = new Modules::CModuleInterfaceImpl(&host);
    void* pContext = registerModule(pNamespace, pInterface);
    const bool bFailed = pInterface->HasFailed();
    pInterface->Release();
    if (pNamespace)
        pNamespace->Release();
    if (bFailed)
    {
        LogWarning("Module %s failed to register: %s", name.c_str(), GetLastErrorText().c_str());
        DisconnectCallbacks(host.GetRoot(), pLibrary);
        Platform::CloseSharedLibrary(pLibrary);
        return false;
    }
    m_Modules.push_back({pLibrary, pContext});
    return true;
}

void CNativeModules::Unregister()
{
    if (m_bUnregistered)
        return;
    m_bUnregistered = true;
    for (const SModule& module : m_Modules)
    {
        if (auto unregisterModule = reinterpret_cast<UnregisterModuleFunction>(
                Platform::FindSharedLibrarySymbol(module.m_pLibrary, "UnregisterModule")))
            unregisterModule(module.m_pContext);
    }
}

} // namespace Tessel3D

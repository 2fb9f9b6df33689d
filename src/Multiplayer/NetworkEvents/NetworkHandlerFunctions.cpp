#include "NetworkEvents/NetworkHandlerFunctions.h"

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetworkEvents/NetworkHandlers.h"
#include "Scripting/Resources/CallingResource.h"

namespace Tessel3D
{

namespace
{

CNetworkHandlers& RegistryOf(void* pUserData)
{
    return *static_cast<CNetworkHandlers*>(pUserData);
}

// "addNetworkHandler"(name, function): a handler of the calling environment.
bool AddNetworkHandler(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    CFunction* pFunction;
    if (!state.GetString(0, name) || !state.GetFunction(1, pFunction) || !CallerMayRegister(state))
        return false;
    RegistryOf(pUserData).Add(name, std::make_unique<CScriptNetworkHandler>(state.m_pEnvironment, pFunction));
    state.m_RVal.AppendBoolean(true);
    return true;
}

// "removeNetworkHandler"(name): the handlers of the name the calling environment
// added; true if there was one. A caller outside any script owns none.
bool RemoveNetworkHandler(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    state.m_RVal.AppendBoolean(state.m_pEnvironment && RegistryOf(pUserData).Remove(name, state.m_pEnvironment) > 0);
    return true;
}

} // namespace

void RegisterNetworkHandlerFunctions(CNetworkHandlers& handlers, CScriptingHost& host)
{
    ReflectedNamespace& root = host.GetRoot();
    root.AddFunction("addNetworkHandler", "sc", AddNetworkHandler, &handlers);
    root.AddFunction("removeNetworkHandler", "s", RemoveNetworkHandler, &handlers);
}

} // namespace Tessel3D

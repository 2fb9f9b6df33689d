#include "Commands/CommandFunctions.h"
#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"
#include "Scripting/Commands/CommandRegistry.h"
#include "Scripting/Resources/CallingResource.h"
#include "Scripting/Resources/Resource.h"

namespace Tessel3D
{

namespace
{

CCommandRegistry& RegistryOf(void* pUserData)
{
    return *static_cast<CCommandRegistry*>(pUserData);
}

// "addCommandHandler"(name, function[, replace = false]).
bool AddCommandHandler(CNativeState& state, int argumentCount, void* pUserData)
{
    std::string_view name;
    CFunction* pFunction;
    bool bReplace = false;
    if (!state.GetString(0, name) || !state.GetFunction(1, pFunction) ||
        (argumentCount > 2 && !state.GetBoolean(2, bReplace)) || !CallerMayRegister(state))
        return false;
    state.m_RVal.AppendBoolean(RegistryOf(pUserData).AddScriptHandler(name, state.m_pResource, pFunction, bReplace));
    return true;
}

// "removeCommandHandler"(name): only a handler of the calling resource.
bool RemoveCommandHandler(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    state.m_RVal.AppendBoolean(RegistryOf(pUserData).RemoveScriptHandler(name, state.m_pResource));
    return true;
}

// "hasCommandHandler"(name): any handler, built-in or script.
bool HasCommandHandler(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    if (!state.GetString(0, name))
        return false;
    state.m_RVal.AppendBoolean(RegistryOf(pUserData).FindHandler(name) != nullptr);
    return true;
}

// "consoleCommand"(text): executes a console line, privileged when the calling
// resource is; whether it was handled.
bool ConsoleCommand(CNativeState& state, int, void* pUserData)
{
    std::string_view text;
    if (!state.GetString(0, text))
        return false;
    // The line may stop or even drop the calling resource; keep it for the call.
    TRef<CResource> pResource(state.m_pResource);
    bool bPrivileged = pResource && pResource->IsPrivileged();
    state.m_RVal.AppendBoolean(RegistryOf(pUserData).ExecuteLine(text, bPrivileged));
    return true;
}

} // namespace

void RegisterCommandFunctions(CCommandRegistry& registry, CScriptingHost& host)
{
    ReflectedNamespace& root = host.GetRoot();
    root.AddFunction("addCommandHandler", "sc|b", AddCommandHandler, &registry);
    root.AddFunction("removeCommandHandler", "s", RemoveCommandHandler, &registry);
    root.AddFunction("hasCommandHandler", "s", HasCommandHandler, &registry);
    root.AddFunction("consoleCommand", "s", ConsoleCommand, &registry);
}

} // namespace Tessel3D

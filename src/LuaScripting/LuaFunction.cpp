/*
 * Wraps a Lua function for native callers: a registry reference keeps the function, a counted
 * reference keeps its environment, and Call pushes the function and converted arguments, marks the
 * environment current for the run, calls it protected and puts the stack back.
 */
#include "LuaFunction.h"
#include "Engine/Log.h"
#include "LuaBinding.h"
#include "LuaScripting/LuaScripting.h"

namespace Tessel3D
{

CLuaFunction::CLuaFunction(lua_State* L, int index, CLuaScriptEnvironment* pEnvironment)
    : m_Function(CLuaScripting::FromState(L).GetLink(), L, index), m_pEnvironment(pEnvironment)
{
}

bool CLuaFunction::Call(CArgumentArray* pArguments, CReturnValue* pResult)
{
    CLuaScripting* pEngine = m_Function.GetEngine();
    if (!pEngine)
        return false;
    lua_State* L = pEngine->GetState();
    size_t count = pArguments ? pArguments->GetCount() : 0;
    // The first check keeps the int cast in range; the stack needs the function plus each
    // argument, so 3 arguments need 4 slots.
    if (count >= LUAI_MAXSTACK || !lua_checkstack(L, static_cast<int>(count) + 1))
    {
        LogError("SCRIPT ERROR: %s", "stack overflow");
        return false;
    }
    int top = lua_gettop(L);
    m_Function.Push(L);
    for (size_t i = 0; i < count; ++i)
    {
        if (const CArgument* pArgument = pArguments->Get(i))
            pEngine->PushArgument(L, *pArgument);
        else
            lua_pushnil(L);
    }
    CEnvironmentScope scope(pEngine, m_pEnvironment.Get());
    bool bCalled = lua_pcall(L, static_cast<int>(count), pResult ? 1 : 0, 0) == LUA_OK;
    if (!bCalled)
        LogError("SCRIPT ERROR: %s", GetErrorText(L));
    else if (pResult)
    {
        if (TRef<CArgument> pValue = pEngine->ToArgument(L, -1))
            pResult->Append(std::move(pValue));
    }
    lua_settop(L, top);
    return bCalled;
}

} // namespace Tessel3D

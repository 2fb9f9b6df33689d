// The road of one call from Lua into native code: the closure finds its
// ScriptFunction, the arguments become dynamic values in a reused call state, the
// function is invoked, and its first result comes back as a Lua value. A failure
// is raised as a Lua error carrying the last-error text, after every C++ object of
// the call is gone (a Lua error unwinds with longjmp).

#include "Engine/Assert.h"
#include "LuaBinding.h"
#include "LuaScripting/LuaScriptEnvironment.h"
#include "LuaScripting/LuaScripting.h"

namespace Tessel3D
{

namespace
{

const ScriptFunction& FunctionOf(lua_State* L)
{
    return *static_cast<const ScriptFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int CallFunction(lua_State* L)
{
    const ScriptFunction& function = FunctionOf(L);
    return CallFromLua(L, function, function.m_pUserData, 0, 1, lua_gettop(L));
}

int CallMethod(lua_State* L)
{
    const ScriptFunction& function = FunctionOf(L);
    return CallFromLua(L, function, function.m_pUserData, 1, 2, lua_gettop(L));
}

} // namespace

void PushNativeFunction(lua_State* L, const ScriptFunction& function, bool bSelf)
{
    lua_pushlightuserdata(L, const_cast<ScriptFunction*>(&function));
    lua_pushcclosure(L, bSelf ? CallMethod : CallFunction, 1);
}

int CallFromLua(lua_State* L, const ScriptFunction& function, void* pUserData, int selfIndex, int firstArgument,
                int lastArgument)
{
    int results =
        CLuaScripting::FromState(L).CallNative(L, function, pUserData, selfIndex, firstArgument, lastArgument);
    if (results < 0)
        return luaL_error(L, "%s", GetLastErrorText().c_str());
    return results;
}

int CLuaScripting::CallNative(lua_State* L, const ScriptFunction& function, void* pUserData, int selfIndex,
                              int firstArgument, int lastArgument)
{
    CBaseObject* pThis = selfIndex ? ToNativeObject(L, selfIndex) : nullptr;
    CScriptEnvironment* pCaller = GetCurrentEnvironment();
    CNativeCallScope call(m_NativeCalls, GetHost(), pCaller, pThis);
    CNativeState& State = call.GetState();
    for (int index = firstArgument; index <= lastArgument; ++index)
    {
        if (TRef<CArgument> pArgument = ToArgument(L, index))
            State.m_Arguments.Append(std::move(pArgument));
    }
    bool bResult = function.Invoke(State, static_cast<int>(State.GetArgumentCount()), pUserData);
    TESSEL_ASSERT(bResult != State.m_bHasError);
    if (!bResult)
        return -1;
    const CArgument* pResult = State.m_RVal.GetResult();
    if (!pResult)
        return 0;
    PushArgument(L, *pResult);
    return 1;
}

} // namespace Tessel3D

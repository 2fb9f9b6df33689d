/*
 * Owns the Lua state and the shared link that registry references check: the constructor records
 * the engine in the state's extra space, opens the reduced libraries and builds the weak object
 * table and the function-holder metatable; CreateEnvironment fills a fresh globals table with
 * standard globals, host defines and the root namespace, then runs the thread script in it.
 */
#include "LuaScripting/LuaScripting.h"
#include "Engine/Exception.h"
#include "Engine/ScriptingHost.h"
#include "LuaBinding.h"
#include "LuaScripting/LuaScriptEnvironment.h"

#include <utility>

namespace Tessel3D
{

namespace
{

// Every environment runs this right after it is set up: `thread.create` runs a
// function as a coroutine, `thread.wait(ms)` yields it and a timer resumes it.
constexpr char THREAD_SCRIPT[] =
    "local function Resume(Coroutine, ErrorLevel)\r\n"
    "\tlocal Result, durationMillisecondsOrErrorMessage = coroutine.resume(Coroutine)\r\n"
    "\tif not Result then error(durationMillisecondsOrErrorMessage, ErrorLevel and (ErrorLevel + 1) or 2) end\r\n"
    "\tif coroutine.status(Coroutine) == \"suspended\" then setTimeout(Resume, durationMillisecondsOrErrorMessage, "
    "Coroutine) end\r\n"
    "end\r\n"
    "\r\n"
    "thread = {}\r\n"
    "\r\n"
    "thread.create = function (Function) Resume(coroutine.create(Function), 2) end\r\n"
    "thread.wait = coroutine.yield\r\n";

// The call thunk's native side: its user data is the CFunction to call.
// Clears a userdata's box and releases its object (the function holders' finaliser).
int FinaliseHolder(lua_State* L)
{
    // Clearing the box before Release makes a second call on the same userdata do nothing.
    if (ObjectBox* pBox = ToObjectBox(L, 1); pBox && *pBox)
        std::exchange(*pBox, nullptr)->Release();
    return 0;
}

} // namespace

CLuaScripting::CLuaScripting(CScriptingHost* pHost)
    : CScriptingVM(pHost, NAME), m_pLink(std::make_shared<SLuaStateLink>(SLuaStateLink{luaL_newstate(), this})),
      m_CallThunk({}, {}, CallFunctionThunk, nullptr)
{
    lua_State* L = GetState();
    // luaL_newstate gives null when it cannot allocate the state.
    if (!L)
        throw XException("Unable to create the Lua state", __FILE__, __PRETTY_FUNCTION__, __LINE__);
    *static_cast<CLuaScripting**>(lua_getextraspace(L)) = this;
    OpenStandardLibraries();

    // Values are weak ("v"), so an object's userdata leaves this table once nothing else holds it.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    m_Objects = CLuaRegistryRef(m_pLink, L, -1);
    lua_pop(L, 1);

    lua_newtable(L);
    lua_pushcfunction(L, FinaliseHolder);
    lua_setfield(L, -2, "__gc");
    m_FunctionHolder = CLuaRegistryRef(m_pLink, L, -1);
    lua_pop(L, 1);

    lua_gc(L, LUA_GCCOLLECT, 0);
}

CLuaScripting::~CLuaScripting()
{
    // lua_close runs pending finalisers, releasing objects still boxed in userdata; nulling the
    // link afterwards turns later registry releases into no-ops.
    lua_close(m_pLink->m_pState);
    m_pLink->m_pState = nullptr;
    m_pLink->m_pEngine = nullptr;
}

void CLuaScripting::CollectGarbage()
{
    lua_gc(GetState(), LUA_GCCOLLECT, 0);
}

CLuaScriptEnvironment* CLuaScripting::GetCallingEnvironment() const
{
    return static_cast<CLuaScriptEnvironment*>(GetCurrentEnvironment());
}

CScriptEnvironment* CLuaScripting::CreateEnvironment(std::string_view)
{
    lua_State* L = GetState();
    int top = lua_gettop(L);
    lua_newtable(L);
    AddStandardGlobals(L);
    auto* pEnvironment = new CLuaScriptEnvironment(this, CLuaRegistryRef(m_pLink, L, -1));
    for (const SDefine& define : GetHost()->GetDefines())
    {
        // Defines go raw into the new globals table, which is third from the top once name and
        // value are pushed.
        lua_pushlstring(L, define.m_Name.data(), define.m_Name.size());
        lua_pushinteger(L, define.GetValue());
        lua_rawset(L, -3);
    }
    // The table is still on top for RegisterNamespace; bRoot true lets scripts create new globals
    // in it.
    RegisterNamespace(GetHost()->GetRoot(), true);
    // The environment keeps the table through its registry reference.
    lua_settop(L, top);
    // The thread script's chunk name is its own text.
    pEnvironment->RunChunk(L, luaL_loadbufferx(L, THREAD_SCRIPT, sizeof(THREAD_SCRIPT) - 1, THREAD_SCRIPT, nullptr));
    return pEnvironment;
}

const char* GetErrorText(lua_State* L)
{
    if (const char* pText = lua_tostring(L, -1))
        return pText;
    // A non-string error object, such as a table, gives "(error object is a table value)"; a
    // number is converted in place.
    return lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, -1));
}

} // namespace Tessel3D

// The standard library as scripts see it: the shared state opens a reduced set,
// and every environment gets its own shallow copies of the library tables plus
// replacements of `load` (text chunks only, the calling environment by default)
// and `print` (to the server log).

#include "Engine/Log.h"
#include "Engine/Text.h"
#include "LuaBinding.h"
#include "LuaScripting/LuaScriptEnvironment.h"
#include "LuaScripting/LuaScripting.h"

#include <string>

namespace Tessel3D
{

namespace
{

struct SLibrary
{
    const char* m_pName;
    lua_CFunction m_Open;
    // Functions removed from the library table (scripts must not reach them).
    std::initializer_list<const char*> m_Removed;
};

const SLibrary OPENED_LIBRARIES[] = {
    {"_G", luaopen_base, {"dofile", "loadfile", "load", "print"}},
    {LUA_TABLIBNAME, luaopen_table, {}},
    {LUA_STRLIBNAME, luaopen_string, {}},
    {LUA_UTF8LIBNAME, luaopen_utf8, {}},
    {LUA_MATHLIBNAME, luaopen_math, {}},
    {LUA_COLIBNAME, luaopen_coroutine, {}},
    {LUA_DBLIBNAME, luaopen_debug, {}},
    {LUA_OSLIBNAME, luaopen_os, {"execute", "getenv", "remove", "rename", "tmpname"}},
    {LUA_IOLIBNAME, luaopen_io, {"lines", "open", "popen"}},
};

// Base functions every environment shares with the state's global table.
constexpr const char* BASE_FUNCTIONS[] = {
    "assert",   "collectgarbage", "error",  "getmetatable", "ipairs",   "next",   "pairs",
    "pcall",    "rawequal",       "rawlen", "rawget",       "rawset",   "select", "setmetatable",
    "tonumber", "tostring",       "xpcall", "type",         "_VERSION",
};

// Libraries every environment gets a copy of, in this order.
constexpr const char* COPIED_LIBRARIES[] = {"string", "table", "math", "os", "debug", "utf8", "coroutine", "io"};

// Stack slot where the chunk reader keeps the piece the parser is reading.
constexpr int READER_SLOT = 5;

// Reads a chunk from the reader function at index 1, one returned string at a time.
const char* ReadFunctionPiece(lua_State* L, void*, size_t* pSize)
{
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        *pSize = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, READER_SLOT);
    return lua_tolstring(L, READER_SLOT, pSize);
}

// load(chunk [, chunkname [, mode [, env]]]): text chunks only, whatever `mode`
// says; without `env` the chunk runs in the calling environment's globals.
int Load(lua_State* L)
{
    size_t length;
    const char* pText = lua_tolstring(L, 1, &length);
    int envIndex = lua_isnone(L, 4) ? 0 : 4;
    int status;
    if (pText)
    {
        const char* pChunkName = luaL_optstring(L, 2, pText);
        status = luaL_loadbufferx(L, pText, length, pChunkName, "t");
    }
    else
    {
        const char* pChunkName = luaL_optstring(L, 2, "=(load)");
        luaL_checktype(L, 1, LUA_TFUNCTION);
        lua_settop(L, READER_SLOT);
        status = lua_load(L, ReadFunctionPiece, nullptr, pChunkName, "t");
    }
    if (status != LUA_OK)
    {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (envIndex)
        lua_pushvalue(L, envIndex);
    else if (CLuaScriptEnvironment* pEnvironment = CLuaScripting::FromState(L).GetCallingEnvironment())
        pEnvironment->PushTable(L);
    else
        lua_pushnil(L);
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
    return 1;
}

void LogInfoText(std::string_view text)
{
    LogInfo("%s", SanitizeUtf8(text).c_str());
}

// print(...): each argument through the global `tostring`, tab-separated, to the log.
int Print(lua_State* L)
{
    int count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_tostring(L, -1))
            return luaL_error(L, "'tostring' must return a string to 'print'");
        lua_replace(L, i);
    }
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= count; ++i)
    {
        if (i > 1)
            luaL_addchar(&line, '\t');
        size_t length;
        const char* pText = lua_tolstring(L, i, &length);
        luaL_addlstring(&line, pText, length);
    }
    luaL_pushresult(&line);
    size_t length;
    const char* pLine = lua_tolstring(L, -1, &length);
    LogInfoText({pLine, length});
    return 0;
}

} // namespace

void CLuaScripting::OpenStandardLibraries()
{
    lua_State* L = GetState();
    for (const SLibrary& library : OPENED_LIBRARIES)
    {
        luaL_requiref(L, library.m_pName, library.m_Open, 1);
        for (const char* pRemoved : library.m_Removed)
        {
            lua_pushnil(L);
            lua_setfield(L, -2, pRemoved);
        }
        lua_pop(L, 1);
    }
}

void AddStandardGlobals(lua_State* L)
{
    for (const char* pName : BASE_FUNCTIONS)
    {
        lua_getglobal(L, pName);
        lua_setfield(L, -2, pName);
    }
    lua_pushcfunction(L, Load);
    lua_setfield(L, -2, "load");
    lua_pushcfunction(L, Print);
    lua_setfield(L, -2, "print");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "_G");
    for (const char* pName : COPIED_LIBRARIES)
    {
        lua_newtable(L);
        lua_getglobal(L, pName);
        CopyFields(L, -2, -1);
        lua_pop(L, 1);
        lua_setfield(L, -2, pName);
    }
}

} // namespace Tessel3D

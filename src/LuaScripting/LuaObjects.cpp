// Native objects in Lua: one userdata per object while the userdata lives, found
// again through a weak-valued table keyed by the object's address. The userdata
// holds one reference to its object; the class table's finaliser releases it.
// Weak values are cleared before finalisers run, so an object pushed while its old
// userdata waits for finalisation simply gets a new userdata.

#include "Engine/Assert.h"
#include "Engine/ScriptingHost.h"
#include "LuaBinding.h"
#include "LuaScripting/LuaScripting.h"

#include <utility>

namespace Tessel3D
{

namespace
{

// `_base` links followed before giving up (class tables are writable from scripts).
constexpr int MAX_CLASS_DEPTH = 64;

// "%s expected, got %s" as the argument error for argument `index`.
int RaiseTypeError(lua_State* L, int index, const char* pExpected)
{
    const char* pActual;
    if (luaL_getmetafield(L, index, "__name") == LUA_TSTRING)
        pActual = lua_tostring(L, -1);
    else if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
        pActual = "light userdata";
    else
        pActual = luaL_typename(L, index);
    return luaL_argerror(L, index, lua_pushfstring(L, "%s expected, got %s", pExpected, pActual));
}

// The closure of a CFunction handed to Lua; upvalue 1 is the userdata holding it.
int CallHeldFunction(lua_State* L)
{
    ObjectBox* ppUserData = ToObjectBox(L, lua_upvalueindex(1));
    TESSEL_ASSERT(ppUserData);
    if (!ppUserData || !*ppUserData)
        return 0;
    const ScriptFunction& thunk = CLuaScripting::FromState(L).GetCallThunk();
    return CallFromLua(L, thunk, static_cast<CFunction*>(*ppUserData), 0, 1, lua_gettop(L));
}

} // namespace

ObjectBox* ToObjectBox(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != sizeof(ObjectBox))
        return nullptr;
    return static_cast<ObjectBox*>(lua_touserdata(L, index));
}

bool ReachesClassTable(lua_State* L, int index, int classIndex)
{
    classIndex = lua_absindex(L, classIndex);
    if (!lua_getmetatable(L, index))
        return false;
    for (int depth = 0; depth < MAX_CLASS_DEPTH && lua_istable(L, -1); ++depth)
    {
        if (lua_rawequal(L, -1, classIndex))
        {
            lua_pop(L, 1);
            return true;
        }
        lua_pushliteral(L, "_base");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

int IsInstanceOf(lua_State* L)
{
    lua_pushboolean(L, ReachesClassTable(L, 1, 2));
    return 1;
}

int FinaliseObject(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || !ReachesClassTable(L, 1, lua_upvalueindex(2)))
        return RaiseTypeError(L, 1, lua_tostring(L, lua_upvalueindex(1)));
    ObjectBox* pBox = ToObjectBox(L, 1);
    if (!pBox || !*pBox)
        return 0;
    CBaseObject* pObject = std::exchange(*pBox, nullptr);
    // A script may call __gc itself: forget this userdata so the object gets a new one.
    CLuaScripting::FromState(L).ForgetObject(L, pObject, 1);
    pObject->Release();
    return 0;
}

void CLuaScripting::ForgetObject(lua_State* L, CBaseObject* pObject, int index)
{
    index = lua_absindex(L, index);
    m_Objects.Push(L);
    if (lua_rawgetp(L, -1, pObject) != LUA_TNIL && lua_rawequal(L, -1, index))
    {
        lua_pushnil(L);
        lua_rawsetp(L, -3, pObject);
    }
    lua_pop(L, 2);
}

void CLuaScripting::PushObject(lua_State* L, CBaseObject* pObject)
{
    if (!pObject)
        return lua_pushnil(L);
    m_Objects.Push(L);
    if (lua_rawgetp(L, -1, pObject) == LUA_TUSERDATA)
    {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    const ReflectedClass* pClass = pObject->GetClass();
    auto* pClassData = pClass ? static_cast<SLuaClassData*>(pClass->GetEngineData(GetIdentifier())) : nullptr;
    if (!pClassData)
    {
        lua_pop(L, 1);
        return lua_pushnil(L);
    }
    auto* pBox = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
    *pBox = pObject;
    pObject->AddRef();
    pClassData->m_ClassTable.Push(L);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, pObject);
    lua_remove(L, -2);
}

void CLuaScripting::PushFunction(lua_State* L, CFunction* pFunction)
{
    if (!pFunction)
        return lua_pushnil(L);
    auto* pBox = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
    *pBox = pFunction;
    pFunction->AddRef();
    m_FunctionHolder.Push(L);
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, CallHeldFunction, 1);
}

} // namespace Tessel3D

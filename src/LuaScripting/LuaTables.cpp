// Table helpers shared by the binding, and the property lookup of class and
// namespace tables: a Lua table maps each property name to its ReflectedProperty,
// so a lookup is one raw table access.

#include "LuaBinding.h"

namespace Tessel3D
{

void SetRawField(lua_State* L, int tableIndex, std::string_view name)
{
    tableIndex = lua_absindex(L, tableIndex);
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, tableIndex);
}

void CopyFields(lua_State* L, int targetIndex, int sourceIndex)
{
    targetIndex = lua_absindex(L, targetIndex);
    sourceIndex = lua_absindex(L, sourceIndex);
    lua_pushnil(L);
    while (lua_next(L, sourceIndex))
    {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, targetIndex);
    }
}

void AddProperties(lua_State* L, const PropertyList& properties)
{
    for (const auto& pProperty : properties)
    {
        lua_pushlstring(L, pProperty->m_Name.data(), pProperty->m_Name.size());
        if (lua_rawget(L, -2) == LUA_TNIL)
        {
            lua_pushlstring(L, pProperty->m_Name.data(), pProperty->m_Name.size());
            lua_pushlightuserdata(L, pProperty.get());
            lua_rawset(L, -4);
        }
        lua_pop(L, 1);
    }
}

const ReflectedProperty* FindProperty(lua_State* L, int tableIndex, int keyIndex)
{
    lua_pushvalue(L, keyIndex);
    const ReflectedProperty* pProperty = nullptr;
    if (lua_rawget(L, tableIndex) == LUA_TLIGHTUSERDATA)
        pProperty = static_cast<const ReflectedProperty*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return pProperty;
}

int RaisePropertyNotFound(lua_State* L, int keyIndex)
{
    return luaL_error(L, "property '%s' not found", luaL_tolstring(L, keyIndex, nullptr));
}

int RaisePropertyReadOnly(lua_State* L, int keyIndex)
{
    return luaL_error(L, "property '%s' readonly", luaL_tolstring(L, keyIndex, nullptr));
}

} // namespace Tessel3D

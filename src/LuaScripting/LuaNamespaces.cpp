// Reflected namespaces as tables of an environment: functions as closures, class
// tables under their names, child namespaces as nested tables (also under their
// alias), and a metatable that routes the namespace's properties to their native
// getters and setters. The root namespace's table is the environment itself.

#include "Engine/Assert.h"
#include "Engine/ScriptingHost.h"
#include "LuaBinding.h"
#include "LuaScripting/LuaScripting.h"

namespace Tessel3D
{

namespace
{

// Namespace __index(table, key); upvalue: property table.
int GetNamespaceField(lua_State* L)
{
    if (const ReflectedProperty* pProperty = FindProperty(L, lua_upvalueindex(1), 2))
        return CallFromLua(L, pProperty->m_Getter, pProperty->m_Getter.m_pUserData, 0, 1, 0);
    lua_settop(L, 2);
    lua_rawget(L, 1);
    return 1;
}

// Namespace __newindex(table, key, value); upvalues: property table, whether the
// table is the root (new globals are allowed there, not in child namespaces).
int SetNamespaceField(lua_State* L)
{
    const ReflectedProperty* pProperty = FindProperty(L, lua_upvalueindex(1), 2);
    if (pProperty)
    {
        if (pProperty->IsReadOnly())
            return RaisePropertyReadOnly(L, 2);
        CallFromLua(L, pProperty->m_Setter, pProperty->m_Setter.m_pUserData, 0, 3, 3);
        return 0;
    }
    if (!lua_toboolean(L, lua_upvalueindex(2)))
        return RaisePropertyNotFound(L, 2);
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

} // namespace

void CLuaScripting::RegisterNamespace(const ReflectedNamespace& scope, bool bRoot)
{
    lua_State* L = GetState();
    if (!lua_checkstack(L, 8))
        return;
    int table = lua_gettop(L);
    for (const auto& pFunction : scope.GetFunctions())
    {
        PushNativeFunction(L, *pFunction, false);
        SetRawField(L, table, pFunction->m_Name);
    }
    for (const auto& pClass : scope.GetClasses())
    {
        bool pLuaType = PushClassTable(L, *pClass);
        TESSEL_ASSERT(pLuaType);
        if (pLuaType)
            SetRawField(L, table, pClass->GetName());
    }
    for (const auto& pChild : scope.GetNamespaces())
    {
        lua_newtable(L);
        RegisterNamespace(*pChild, false);
        if (!pChild->GetAlias().empty())
        {
            lua_pushvalue(L, -1);
            SetRawField(L, table, pChild->GetAlias());
        }
        SetRawField(L, table, pChild->GetName());
    }

    lua_newtable(L);
    lua_newtable(L);
    AddProperties(L, scope.GetProperties());
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, GetNamespaceField, 1);
    lua_setfield(L, -3, "__index");
    lua_pushboolean(L, bRoot);
    lua_pushcclosure(L, SetNamespaceField, 2);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, table);
}

} // namespace Tessel3D

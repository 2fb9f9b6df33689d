// Reflected classes as class tables. A class table is the metatable of its
// instances' userdata: it holds a copy of the parent's fields (methods are
// inherited by copy), `_base`, `__name`, the finaliser, `is_a`, property access
// through `__index`/`__newindex`, `__tostring` and the methods. Calling the class
// table constructs an instance when the class has a constructor.

#include "Engine/ClassDefinition.h"
#include "Engine/ScriptingHost.h"
#include "LuaBinding.h"
#include "LuaScripting/LuaScripting.h"

namespace Tessel3D
{

namespace
{

// Deleter handed to SetEngineData with the class data; it frees the SLuaClassData and nulls the
// slot handle.
void ReleaseClassData(void** ppHandle)
{
    delete static_cast<SLuaClassData*>(*ppHandle);
    *ppHandle = nullptr;
}

// Instance __index(object, key); upvalues: property table, class table.
int GetInstanceField(lua_State* L)
{
    // A property beats a method of the same key: its getter gets the object at slot 1 and an empty
    // argument range (first 1, last 0). Any other key is read raw from the class table, where
    // copied parent methods also live.
    if (const ReflectedProperty* pProperty = FindProperty(L, lua_upvalueindex(1), 2))
        return CallFromLua(L, pProperty->m_Getter, pProperty->m_Getter.m_pUserData, 1, 1, 0);
    lua_settop(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    return 1;
}

// Instance __newindex(object, key, value); upvalue: property table.
int SetInstanceField(lua_State* L)
{
    // Unknown or read-only keys raise errors, so instances never take new fields; the setter gets
    // the object as self and only the assigned value (slot 3) as its argument.
    const ReflectedProperty* pProperty = FindProperty(L, lua_upvalueindex(1), 2);
    if (!pProperty)
        return RaisePropertyNotFound(L, 2);
    if (pProperty->IsReadOnly())
        return RaisePropertyReadOnly(L, 2);
    CallFromLua(L, pProperty->m_Setter, pProperty->m_Setter.m_pUserData, 1, 3, 3);
    return 0;
}

} // namespace

bool CLuaScripting::PushClassTable(lua_State* L, const ReflectedClass& type) const
{
    // Null engine data means DefineClass has stored no table for this class here; nothing is
    // pushed then.
    auto* pClassData = static_cast<SLuaClassData*>(type.GetEngineData(GetIdentifier()));
    if (!pClassData)
        return false;
    pClassData->m_ClassTable.Push(L);
    return true;
}

bool CLuaScripting::DefineClasses()
{
    // Parents must come first because DefineClass copies the parent's class table fields.
    return DefineClassesParentsFirst(GetHost()->GetRoot(), GetIdentifier(),
                                     [this](ReflectedClass& type) { return DefineClass(type); });
}

bool CLuaScripting::DefineClass(ReflectedClass& type)
{
    ReflectedClass* pParent = type.GetParent();

    lua_State* L = GetState();
    if (!lua_checkstack(L, 8))
        return false;
    int top = lua_gettop(L);
    lua_newtable(L);
    int classTable = lua_gettop(L);
    // Copying the parent's fields first lets the later sets override inherited methods, __index
    // and the rest; the parent table itself is popped into `_base`.
    if (pParent)
    {
        PushClassTable(L, *pParent);
        CopyFields(L, classTable, -1);
        lua_setfield(L, classTable, "_base");
    }
    lua_pushlstring(L, type.GetName().data(), type.GetName().size());
    lua_setfield(L, classTable, "__name");
    // The constructor sits in the class table's own metatable, not among its fields, so CopyFields
    // does not pass it to subclasses; calling Class(a, b) puts the class table in slot 1 as self
    // and passes a, b as arguments.
    if (type.GetConstructor().IsSet())
    {
        lua_newtable(L);
        PushNativeFunction(L, type.GetConstructor(), true);
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, classTable);
    }

    lua_newtable(L);
    // Walking from the class up to the root, the first name added wins, so a child's property
    // shadows a parent's of the same name.
    for (const ReflectedClass* pClass = &type; pClass; pClass = pClass->GetParent())
        AddProperties(L, pClass->GetProperties());
    int propertyTable = lua_gettop(L);

    lua_pushlstring(L, type.GetName().data(), type.GetName().size());
    lua_pushvalue(L, classTable);
    lua_pushcclosure(L, FinaliseObject, 2);
    lua_setfield(L, classTable, "__gc");
    lua_pushcfunction(L, IsInstanceOf);
    lua_setfield(L, classTable, "is_a");
    lua_pushvalue(L, propertyTable);
    lua_pushvalue(L, classTable);
    lua_pushcclosure(L, GetInstanceField, 2);
    lua_setfield(L, classTable, "__index");
    lua_pushvalue(L, propertyTable);
    lua_pushcclosure(L, SetInstanceField, 1);
    lua_setfield(L, classTable, "__newindex");
    // Drops the property table; the two closures keep it as an upvalue.
    lua_settop(L, classTable);
    if (type.GetToString().IsSet())
    {
        PushNativeFunction(L, type.GetToString(), true);
        lua_setfield(L, classTable, "__tostring");
    }
    for (const auto& pMethod : type.GetFunctions())
    {
        PushNativeFunction(L, *pMethod, true);
        SetRawField(L, classTable, pMethod->m_Name);
    }

    // Referenced before the stack is cut back, while classTable is still a valid index.
    auto* pClassData = new SLuaClassData{CLuaRegistryRef(m_pLink, L, classTable)};
    lua_settop(L, top);
    if (!type.SetEngineData(GetIdentifier(), pClassData, ReleaseClassData))
    {
        delete pClassData;
        return false;
    }
    return true;
}

} // namespace Tessel3D

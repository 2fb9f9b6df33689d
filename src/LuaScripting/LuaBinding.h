#pragma once
// Pieces of the Lua binding shared between its source files.

#include "Engine/Reflection.h"
#include "LuaScripting/LuaRegistryRef.h"

namespace Tessel3D
{

class CBaseObject;

// The Lua data of one reflected class, kept in the class's slot for this engine.
struct SLuaClassData
{
    CLuaRegistryRef m_ClassTable;
};

// A native object in Lua is a full userdata holding the object pointer; the
// userdata owns one reference, which its finaliser releases (the pointer is then
// null). The holders behind native functions given to Lua are boxes too: they
// hold the CFunction, itself a native object, so reading one as a box is safe.
using ObjectBox = CBaseObject*;

// The box at the index, or null for any other value.
ObjectBox* ToObjectBox(lua_State* L, int index);
// The native object at the index: null for anything but a live box.
inline CBaseObject* ToNativeObject(lua_State* L, int index)
{
    ObjectBox* pBox = ToObjectBox(L, index);
    return pBox ? *pBox : nullptr;
}

// True when the value's metatable, or a table reached from it through `_base`, is
// the table at classIndex.
bool ReachesClassTable(lua_State* L, int index, int classIndex);

// Class-table fields: the finaliser (upvalues: class name, class table) and is_a.
int FinaliseObject(lua_State* L);
int IsInstanceOf(lua_State* L);

// A closure over the reflected function; with bSelf its first argument is the
// object the function works on (methods, constructors, toString).
void PushNativeFunction(lua_State* L, const ScriptFunction& function, bool bSelf);
// Calls a reflected function from a lua_CFunction and returns the number of
// results, raising the last-error text as a Lua error when the call failed.
int CallFromLua(lua_State* L, const ScriptFunction& function, void* pUserData, int selfIndex, int firstArgument,
                int lastArgument);

// table[name] = the value on top of the stack (popped), without metamethods.
void SetRawField(lua_State* L, int tableIndex, std::string_view name);
// Copies every field of one table into another, without metamethods.
void CopyFields(lua_State* L, int targetIndex, int sourceIndex);

// Adds each property not yet in the table on top of the stack under its name, as
// a light userdata (so the first of two properties of one name wins).
void AddProperties(lua_State* L, const PropertyList& properties);
// The property under the key at keyIndex in the property table at tableIndex, or null.
const ReflectedProperty* FindProperty(lua_State* L, int tableIndex, int keyIndex);
// Raises "property '%s' not found" / "property '%s' readonly" for the key.
int RaisePropertyNotFound(lua_State* L, int keyIndex);
int RaisePropertyReadOnly(lua_State* L, int keyIndex);

// Puts the curated standard globals into the environment table on top of the stack.
void AddStandardGlobals(lua_State* L);

// The error object on top of the stack as text, for "SCRIPT ERROR: %s".
const char* GetErrorText(lua_State* L);

} // namespace Tessel3D

#pragma once
// The Lua 5.3 script engine ("Lua"). One Lua state serves every resource; each
// resource's environment is a table used as the _ENV of its chunks, holding a
// curated copy of the standard library, the host's defines and the reflected
// namespace tree. Reflected classes become class tables: the metatables of the
// full userdata that stand for native objects in Lua.

#include "Engine/Arguments.h"
#include "Engine/NativeCalls.h"
#include "Engine/Reflection.h"
#include "Engine/ScriptingVM.h"
#include "LuaScripting/LuaRegistryRef.h"

#include <string_view>

namespace Tessel3D
{

class CLuaScriptEnvironment;
class ReflectedClass;
class ReflectedNamespace;

class CLuaScripting final : public CScriptingVM
{
public:
    static constexpr std::string_view NAME = "Lua";

    // Creates the shared state with the reduced standard libraries.
    explicit CLuaScripting(CScriptingHost* pHost);
    // Closes the state: every userdata is finalised and releases its native object.
    ~CLuaScripting() override;

    // Builds a class table for every reflected class that has none yet.
    bool DefineClasses() override;
    void CollectGarbage() override;
    CScriptEnvironment* CreateEnvironment(std::string_view name) override;

    // The engine a state (or one of its coroutines) belongs to.
    static CLuaScripting& FromState(lua_State* L) { return **static_cast<CLuaScripting**>(lua_getextraspace(L)); }
    lua_State* GetState() const { return m_pLink->m_pState; }
    const LuaStateLink& GetLink() const { return m_pLink; }
    // The environment whose script code is running, or null.
    CLuaScriptEnvironment* GetCallingEnvironment() const;

    struct SConversion;
    // Lua value at the stack index -> dynamic value; null when it cannot be
    // converted. pParent is the table being converted that holds the value.
    TRef<CArgument> ToArgument(lua_State* L, int index, const SConversion* pParent = nullptr);
    // Dynamic value -> Lua value pushed on the stack (nil for kinds Lua has no form of).
    void PushArgument(lua_State* L, const CArgument& argument);
    // The object's userdata (one per object while it lives), or nil.
    void PushObject(lua_State* L, CBaseObject* pObject);
    // A closure that calls the function through the call thunk, or nil.
    void PushFunction(lua_State* L, CFunction* pFunction);
    // The object no longer has the userdata at the index (finalised early).
    void ForgetObject(lua_State* L, CBaseObject* pObject, int index);
    // The class table of a defined class; false (nothing pushed) for an undefined one.
    bool PushClassTable(lua_State* L, const ReflectedClass& type) const;

    // Calls the CFunction given as its user data (the closures of PushFunction).
    const ScriptFunction& GetCallThunk() const { return m_CallThunk; }

    // The road of one call from Lua into native code: `this` is the native object of
    // the userdata at selfIndex (0: none), the arguments are the stack values from
    // firstArgument to lastArgument. Returns the number of results pushed, or -1
    // when the call failed; the caller then raises the last-error text.
    int CallNative(lua_State* L, const ScriptFunction& function, void* pUserData, int selfIndex, int firstArgument,
                   int lastArgument);

private:
    void OpenStandardLibraries();
    // Defines one class; its parent is defined already.
    bool DefineClass(ReflectedClass& type);
    void RegisterNamespace(const ReflectedNamespace& scope, bool bRoot);

    TRef<CArgument> TableToArgument(lua_State* L, int index, const SConversion* pParent);
    void PushArgument(lua_State* L, const CArgument& argument, int depth);

    LuaStateLink m_pLink;
    // Weak-valued table: native object address -> its userdata.
    CLuaRegistryRef m_Objects;
    // Metatable of the userdata that keep a CFunction alive for its closure.
    CLuaRegistryRef m_FunctionHolder;
    // Calls a CFunction (its user data) with the call's arguments.
    ScriptFunction m_CallThunk;
    CNativeCalls m_NativeCalls;
};

} // namespace Tessel3D

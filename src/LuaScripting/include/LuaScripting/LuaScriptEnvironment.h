#pragma once
// One resource's global scope in the shared Lua state: a table used as the _ENV
// of every chunk the resource loads. Reference counted: functions taken from it
// keep it alive after its owner gave it up.

#include "Engine/ScriptingVM.h"
#include "LuaScripting/LuaRegistryRef.h"

namespace Tessel3D
{

class CLuaScripting;

class CLuaScriptEnvironment final : public CSharedScriptEnvironment
{
public:
    CLuaScriptEnvironment(CLuaScripting* pEngine, CLuaRegistryRef table);

    // The owner gives up its reference.
    void Destroy() override { Release(); }
    // Loads the stream as a text chunk named `name` and runs it with this table as
    // its _ENV. Errors are logged as "SCRIPT ERROR: %s" and give false.
    bool LoadScript(Stream* pStream, std::string_view name) override;

    // Runs the chunk a load left on top of the stack with this table as its _ENV
    // (after a failed load, whose status is given, its message is there instead)
    // and pops it. Errors are logged as "SCRIPT ERROR: %s" and give false.
    bool RunChunk(lua_State* L, int loadStatus);

    void PushTable(lua_State* L) const { m_Table.Push(L); }

private:
    CLuaRegistryRef m_Table;
};

} // namespace Tessel3D

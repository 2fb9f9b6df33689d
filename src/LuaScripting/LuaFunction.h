#pragma once
// A Lua function handed to native code (event handlers, timers, commands). It
// keeps its environment alive and runs in it when called.

#include "Engine/Function.h"
#include "LuaScripting/LuaRegistryRef.h"
#include "LuaScripting/LuaScriptEnvironment.h"

namespace Tessel3D
{

class CLuaFunction final : public CFunction
{
public:
    // References the function at the stack index; pEnvironment may be null.
    CLuaFunction(lua_State* L, int index, CLuaScriptEnvironment* pEnvironment);

    // Calls the function with the arguments converted (a null entry is nil); with
    // a result list, the first result is converted and appended. A Lua error is
    // logged as "SCRIPT ERROR: %s" and gives false.
    bool Call(CArgumentArray* pArguments, CReturnValue* pResult) override;

private:
    CLuaRegistryRef m_Function;
    TRef<CLuaScriptEnvironment> m_pEnvironment;
};

} // namespace Tessel3D

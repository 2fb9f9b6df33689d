#pragma once
// A dynamic value that refers to a Lua value with no dynamic form (a coroutine, a
// foreign userdata) so it can travel through native code and come back unchanged.

#include "Engine/Arguments.h"
#include "LuaScripting/LuaRegistryRef.h"

namespace Tessel3D
{

class CArgumentLuaRef final : public CArgument
{
public:
    explicit CArgumentLuaRef(CLuaRegistryRef value) : CArgument(ARGUMENT_LUAREF), m_Value(std::move(value)) {}

    // A copy takes a registry reference of its own.
    TRef<CArgument> Clone() const override { return MakeCopy<CArgumentLuaRef>(m_Value.Copy()); }

    void Push(lua_State* L) const { m_Value.Push(L); }

private:
    CLuaRegistryRef m_Value;
};

} // namespace Tessel3D

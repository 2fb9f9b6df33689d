#pragma once
// Registry references that know whether their Lua state is still open. Native code
// may keep a script function or value past the engine's shutdown; releasing such a
// reference afterwards must do nothing instead of touching a closed state.

#include <lua.hpp>

#include <memory>

namespace Tessel3D
{

class CLuaScripting;

// Shared by the engine and every reference it hands out; the engine clears both
// fields when it closes the state.
struct SLuaStateLink
{
    lua_State* m_pState;
    CLuaScripting* m_pEngine;
};
using LuaStateLink = std::shared_ptr<SLuaStateLink>;

class CLuaRegistryRef
{
public:
    CLuaRegistryRef() = default;
    // References the value at the stack index (the value stays on the stack).
    CLuaRegistryRef(LuaStateLink pLink, lua_State* L, int index);
    CLuaRegistryRef(CLuaRegistryRef&& other) noexcept;
    CLuaRegistryRef& operator=(CLuaRegistryRef&& other) noexcept;
    ~CLuaRegistryRef() { Reset(); }

    void Reset();
    // A second reference to the same value (empty when the state is closed).
    CLuaRegistryRef Copy() const;
    // Pushes the value (nil when the reference is empty).
    void Push(lua_State* L) const;

    // The engine while its state is open, else null.
    CLuaScripting* GetEngine() const { return m_pLink ? m_pLink->m_pEngine : nullptr; }

private:
    LuaStateLink m_pLink;
    int m_iRef = LUA_NOREF;
};

} // namespace Tessel3D

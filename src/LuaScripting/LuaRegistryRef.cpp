/*
 * Owns one slot in the Lua registry plus a shared link to the state; moves hand the slot over and
 * leave LUA_NOREF behind.
 */
#include "LuaScripting/LuaRegistryRef.h"

#include <utility>

namespace Tessel3D
{

CLuaRegistryRef::CLuaRegistryRef(LuaStateLink pLink, lua_State* L, int index) : m_pLink(std::move(pLink))
{
    // luaL_ref pops what it stores, so a copy of the value is pushed to leave the caller's stack
    // unchanged.
    lua_pushvalue(L, index);
    m_iRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

CLuaRegistryRef::CLuaRegistryRef(CLuaRegistryRef&& other) noexcept
    : m_pLink(std::move(other.m_pLink)), m_iRef(std::exchange(other.m_iRef, LUA_NOREF))
{
}

CLuaRegistryRef& CLuaRegistryRef::operator=(CLuaRegistryRef&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_pLink = std::move(other.m_pLink);
        m_iRef = std::exchange(other.m_iRef, LUA_NOREF);
    }
    return *this;
}

void CLuaRegistryRef::Reset()
{
    // Once the link's state is nulled the slot is only forgotten, never unreferenced.
    if (m_pLink && m_pLink->m_pState)
        luaL_unref(m_pLink->m_pState, LUA_REGISTRYINDEX, m_iRef);
    m_iRef = LUA_NOREF;
    m_pLink.reset();
}

CLuaRegistryRef CLuaRegistryRef::Copy() const
{
    if (!m_pLink || !m_pLink->m_pState)
        return {};
    lua_State* L = m_pLink->m_pState;
    Push(L);
    CLuaRegistryRef copy(m_pLink, L, -1);
    lua_pop(L, 1);
    return copy;
}

void CLuaRegistryRef::Push(lua_State* L) const
{
    if (m_iRef == LUA_NOREF)
        lua_pushnil(L);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_iRef);
}

} // namespace Tessel3D

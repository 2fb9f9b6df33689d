/*
 * Adds a Lua engine to the fixture, keeping a pointer to it before ownership moves.
 */
#include "LuaFixture.h"

LuaFixture::LuaFixture() : ScriptEngineFixture("test.lua")
{
    auto pLua = std::make_unique<Tessel3D::CLuaScripting>(&m_Host);
    m_pLua = pLua.get();
    AddEngine(std::move(pLua));
}

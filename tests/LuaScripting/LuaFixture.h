#pragma once
// The engine fixture with the Lua engine; test scripts load as "test.lua".

#include "LuaScripting/LuaScripting.h"
#include "TestSupport/ScriptEngineFixture.h"

class LuaFixture : public ScriptEngineFixture
{
protected:
    LuaFixture();

    Tessel3D::CLuaScripting* m_pLua = nullptr;
};

/*
 * Runs Lua source with one Lua table as its globals: LoadScript compiles a stream in text mode,
 * and RunChunk binds the table as the chunk's first upvalue and runs it with this environment
 * current, logging any error.
 */
#include "LuaScripting/LuaScriptEnvironment.h"
#include "Engine/Log.h"
#include "LuaBinding.h"
#include "LuaScripting/LuaScripting.h"

#include <string>

namespace Tessel3D
{

namespace
{

// Feeds a stream to the Lua parser in pieces.
struct SStreamReader
{
    static constexpr size_t PIECE_SIZE = 512;

    Stream* m_pStream;
    char m_Piece[PIECE_SIZE];
};

const char* ReadStreamPiece(lua_State*, void* pData, size_t* pSize)
{
    auto* pReader = static_cast<SStreamReader*>(pData);
    *pSize = pReader->m_pStream->Read(pReader->m_Piece, sizeof(pReader->m_Piece));
    // A zero-byte read returns null, which ends the chunk.
    return *pSize ? pReader->m_Piece : nullptr;
}

} // namespace

CLuaScriptEnvironment::CLuaScriptEnvironment(CLuaScripting* pEngine, CLuaRegistryRef table)
    : CSharedScriptEnvironment(pEngine), m_Table(std::move(table))
{
}

bool CLuaScriptEnvironment::LoadScript(Stream* pStream, std::string_view name)
{
    CLuaScripting* pEngine = m_Table.GetEngine();
    if (!pEngine || !pStream)
        return false;
    lua_State* L = pEngine->GetState();
    SStreamReader reader{pStream, {}};
    // Copied so the chunk name is null-terminated.
    std::string chunkName(name);
    return RunChunk(L, lua_load(L, ReadStreamPiece, &reader, chunkName.c_str(), "t"));
}

bool CLuaScriptEnvironment::RunChunk(lua_State* L, int loadStatus)
{
    // lua_load leaves one value, the function or the error message, so top minus one is the stack
    // as it was before the load.
    int top = lua_gettop(L) - 1;
    int status = loadStatus;
    if (status == LUA_OK)
    {
        PushTable(L);
        // lua_setupvalue pops nothing when there is no first upvalue, so the table is popped by
        // hand.
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
        CEnvironmentScope scope(GetVM(), this);
        status = lua_pcall(L, 0, 0, 0);
    }
    if (status != LUA_OK)
        LogError("SCRIPT ERROR: %s", GetErrorText(L));
    lua_settop(L, top);
    return status == LUA_OK;
}

} // namespace Tessel3D

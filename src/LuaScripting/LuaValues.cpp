// Conversions between Lua values and dynamic values, in both directions. Tables
// nested deeper than MAX_TABLE_DEPTH, tables that contain themselves and tables
// that would make more than MAX_CONVERTED_VALUES values (one table reached many
// times, or a sparse array with a huge length) cannot be converted: a script cannot
// crash or stall the server by handing one over.

#include "Engine/ObjectOperations.h"
#include "LuaArgumentRef.h"
#include "LuaBinding.h"
#include "LuaFunction.h"
#include "LuaScripting/LuaScripting.h"

#include <cstdint>
#include <string>

namespace Tessel3D
{

namespace
{

// Tables nest at most this deep: the outermost converted table is depth 1, so a 65th level makes
// TableToArgument give null, and PushArgument turns an array or map reached at depth 64 or more
// into nil.
constexpr int MAX_TABLE_DEPTH = 64;
// Budget shared by one whole Lua-to-dynamic conversion: each array element and each map entry
// visited spends one, those of nested tables included.
constexpr size_t MAX_CONVERTED_VALUES = size_t(1) << 20;
// Integers in this range become 32-bit values, all others 64-bit ones.
constexpr lua_Integer MIN_INTEGER = INT32_MIN;
constexpr lua_Integer MAX_INTEGER = INT32_MAX - 1;

// Picks the narrower kind when the value fits: 5 becomes a 32-bit integer, 5000000000 a 64-bit
// one.
TRef<CArgument> IntegerToArgument(lua_Integer integer, CValuePool& pool)
{
    if (integer >= MIN_INTEGER && integer <= MAX_INTEGER)
        return pool.MakeInteger(static_cast<int32_t>(integer));
    return pool.MakeLongInteger(integer);
}

} // namespace

// One table being converted, linked to the tables that contain it.
struct CLuaScripting::SConversion
{
    // Identity of the Lua table from lua_topointer, compared by Contains to spot a table nested
    // inside itself.
    const void* m_pTable;
    const SConversion* m_pParent;
    int m_Depth;
    // Values the whole conversion may still make, shared by every level.
    size_t* m_pRemaining;

    // Counts one value; false once the conversion has made as many as it may.
    bool Spend() const
    {
        // Zero stays zero: once the budget is spent, every later Spend at any level fails too.
        if (*m_pRemaining == 0)
            return false;
        --*m_pRemaining;
        return true;
    }

    bool Contains(const void* pTable) const
    {
        // Walks only the chain of enclosing tables, so a table reached twice through sibling
        // entries is no cycle; only the value budget limits that.
        for (const SConversion* pLevel = this; pLevel; pLevel = pLevel->m_pParent)
        {
            if (pLevel->m_pTable == pTable)
                return true;
        }
        return false;
    }
};

TRef<CArgument> CLuaScripting::ToArgument(lua_State* L, int index, const SConversion* pParent)
{
    // Integers first: the most common arguments.
    if (lua_isinteger(L, index))
        return IntegerToArgument(lua_tointeger(L, index), m_NativeCalls.GetValuePool());
    switch (lua_type(L, index))
    {
    // An index above the stack top (LUA_TNONE) converts like nil.
    case LUA_TNONE:
    case LUA_TNIL:
        return MakeRef<CArgument>(ARGUMENT_NIL);
    case LUA_TBOOLEAN:
        return MakeRef<CArgumentBoolean>(lua_toboolean(L, index) != 0);
    case LUA_TLIGHTUSERDATA:
        return MakeRef<CArgument>(ARGUMENT_UNDEFINED);
    // Only float numbers get here, integers having been taken above.
    case LUA_TNUMBER:
        return m_NativeCalls.GetValuePool().MakeDouble(lua_tonumber(L, index));
    case LUA_TSTRING:
    {
        size_t length;
        const char* pText = lua_tolstring(L, index, &length);
        return MakeRef<CArgumentString>(std::string_view(pText, length));
    }
    case LUA_TTABLE:
        // May be null: too deep, a cycle, no stack room or over budget.
        return TableToArgument(L, index, pParent);
    case LUA_TFUNCTION:
        // The wrapper gets the environment whose code is running now, which may be null.
        return MakeRef<CArgumentFunction>(MakeRef<CLuaFunction>(L, index, GetCallingEnvironment()).Get());
    case LUA_TUSERDATA:
        if (ObjectBox* pBox = ToObjectBox(L, index))
            return ObjectToArgument(GetHost(), *pBox);
        // Userdata that is not an object box falls through, like any type not listed, to a
        // registry reference that keeps the Lua value alive.
        [[fallthrough]];
    default:
        return MakeRef<CArgumentLuaRef>(CLuaRegistryRef(m_pLink, L, index));
    }
}

TRef<CArgument> CLuaScripting::TableToArgument(lua_State* L, int index, const SConversion* pParent)
{
    // Absolute index, because the loops below push values that would shift a relative one.
    index = lua_absindex(L, index);
    const void* pTable = lua_topointer(L, index);
    int depth = pParent ? pParent->m_Depth + 1 : 1;
    // Refused before anything is made: depth over the limit, the table already being converted by
    // an enclosing level, or no room for the three slots the map loop pushes (key, value, key
    // copy).
    if (depth > MAX_TABLE_DEPTH || (pParent && pParent->Contains(pTable)) || !lua_checkstack(L, 3))
        return nullptr;
    // Only the outermost call uses this local; nested levels reach it through m_pRemaining, and it
    // outlives them since they run inside this call.
    size_t remaining = MAX_CONVERTED_VALUES;
    SConversion level{pTable, pParent, depth, pParent ? pParent->m_pRemaining : &remaining};

    // A table with a nonzero border becomes an array of elements 1..count and its other keys are
    // ignored: {10, 20, x = 1} gives a two-element array.
    if (lua_Unsigned count = lua_rawlen(L, index))
    {
        auto pArray = MakeRef<CArgumentArray>();
        for (lua_Unsigned i = 1; i <= count; ++i)
        {
            if (!level.Spend())
                return nullptr;
            lua_rawgeti(L, index, static_cast<lua_Integer>(i));
            TRef<CArgument> pElement = ToArgument(L, -1, &level);
            lua_pop(L, 1);
            // An element that cannot be converted keeps its place as undefined; if a nested table
            // used up the budget, the next Spend here fails and the whole array is null.
            pArray->Append(pElement ? std::move(pElement) : MakeRef<CArgument>(ARGUMENT_UNDEFINED));
        }
        return pArray;
    }

    auto pMap = MakeRef<CArgumentMap>();
    lua_pushnil(L);
    while (lua_next(L, index))
    {
        if (!level.Spend())
        {
            // Pops the key and value lua_next pushed, leaving the stack as it was.
            lua_pop(L, 2);
            return nullptr;
        }
        int keyType = lua_type(L, -2);
        // Keys of other types, such as booleans or tables, are skipped; a number key is stored
        // under its text, so 3 becomes "3".
        if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER)
        {
            // A number key is converted on a copy: converting it in place would confuse lua_next.
            lua_pushvalue(L, -2);
            size_t length;
            const char* pKey = lua_tolstring(L, -1, &length);
            // The value now sits at -2, under the key copy; a value that cannot be converted drops
            // its key from the map.
            if (TRef<CArgument> pValue = ToArgument(L, -2, &level))
                pMap->Set(std::string_view(pKey, length), std::move(pValue));
            lua_pop(L, 1);
        }
        // Pops the value, leaving the original key for lua_next.
        lua_pop(L, 1);
    }
    return pMap;
}

void CLuaScripting::PushArgument(lua_State* L, const CArgument& argument)
{
    PushArgument(L, argument, 0);
}

void CLuaScripting::PushArgument(lua_State* L, const CArgument& argument, int depth)
{
    switch (argument.GetType())
    {
    case ARGUMENT_BOOLEAN:
        return lua_pushboolean(L, argument.ToBoolean());
    case ARGUMENT_STRING:
    {
        const std::string& text = static_cast<const CArgumentString&>(argument).GetText();
        lua_pushlstring(L, text.data(), text.size());
        return;
    }
    case ARGUMENT_INTEGER:
        return lua_pushinteger(L, static_cast<const CArgumentInteger&>(argument).GetValue());
    case ARGUMENT_LONGINTEGER:
        return lua_pushinteger(L, static_cast<const CArgumentLongInteger&>(argument).GetValue());
    case ARGUMENT_FLOAT:
        return lua_pushnumber(L, static_cast<const CArgumentFloat&>(argument).GetValue());
    case ARGUMENT_DOUBLE:
        return lua_pushnumber(L, static_cast<const CArgumentDouble&>(argument).GetValue());
    case ARGUMENT_OBJECT:
    case ARGUMENT_NETOBJECT:
        return PushObject(L, argument.ToObject());
    case ARGUMENT_VECTOR2D:
    case ARGUMENT_VECTOR3D:
    case ARGUMENT_MATRIX4X4:
        // Vectors and matrices go to Lua as object userdata made from the value.
        return PushObject(L, ValueToObject(GetHost(), argument).Get());
    case ARGUMENT_LUAREF:
        return static_cast<const CArgumentLuaRef&>(argument).Push(L);
    case ARGUMENT_FUNCTION:
        return PushFunction(L, argument.ToFunction());
    case ARGUMENT_BYTES:
    {
        const std::vector<uint8_t>& bytes = static_cast<const CArgumentBytes&>(argument).GetBytes();
        // Lua strings hold any bytes, so the buffer goes across whole, zero bytes included.
        lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return;
    }
    case ARGUMENT_ARRAY:
    case ARGUMENT_MAP:
        break;
    default:
        // Every kind not listed above, such as nil or undefined, becomes nil.
        return lua_pushnil(L);
    }

    // Too deep or no stack room: the whole array or map becomes one nil. The three slots cover the
    // table, a key and a value.
    if (depth >= MAX_TABLE_DEPTH || !lua_checkstack(L, 3))
        return lua_pushnil(L);
    if (argument.IsArray())
    {
        const auto& elements = static_cast<const CArgumentArray&>(argument).GetElements();
        // Preallocates the array part; elements go to 1..n, and a null element leaves a nil hole.
        lua_createtable(L, static_cast<int>(elements.size()), 0);
        lua_Integer index = 0;
        for (const TRef<CArgument>& pElement : elements)
        {
            if (pElement)
                PushArgument(L, *pElement, depth + 1);
            else
                lua_pushnil(L);
            lua_rawseti(L, -2, ++index);
        }
        return;
    }
    const auto& entries = static_cast<const CArgumentMap&>(argument).GetEntries();
    lua_createtable(L, 0, static_cast<int>(entries.size()));
    for (const auto& [key, pValue] : entries)
    {
        lua_pushlstring(L, key.data(), key.size());
        PushArgument(L, *pValue, depth + 1);
        lua_rawset(L, -3);
    }
}

} // namespace Tessel3D

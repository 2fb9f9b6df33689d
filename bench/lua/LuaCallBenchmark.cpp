// The cost of a Lua call into a reflected native function (arguments converted to
// dynamic values, the call state, the result converted back) against a plain Lua
// C function doing the same work: adding two integers. Both loops run in the same
// environment in the same run; the "ratio" counter is reflected / plain.

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"
#include "Engine/Stream.h"
#include "LuaScripting/LuaScriptEnvironment.h"
#include "LuaScripting/LuaScripting.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace Tessel3D;

namespace
{

constexpr int CALLS_PER_LOOP = 1000;

constexpr char LOOPS[] = R"(
function reflectedLoop(n) local sum = 0 for i = 1, n do sum = add(sum, i) end return sum end
function plainLoop(n) local sum = 0 for i = 1, n do sum = plainAdd(sum, i) end return sum end
)";

bool ReflectedAdd(CNativeState& state, int, void*)
{
    int32_t a, b;
    if (!state.GetInteger(0, a) || !state.GetInteger(1, b))
        return false;
    state.m_RVal.AppendInteger(a + b);
    return true;
}

int PlainAdd(lua_State* L)
{
    lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
    return 1;
}

class CLoops
{
public:
    CLoops()
    {
        m_Host.GetRoot().AddFunction("add", "ii", ReflectedAdd, nullptr);
        auto pLua = std::make_unique<CLuaScripting>(&m_Host);
        m_pLua = pLua.get();
        m_Host.AddVM(std::move(pLua));
        m_pLua->DefineClasses();
        m_pEnvironment = static_cast<CLuaScriptEnvironment*>(m_pLua->CreateEnvironment("bench"));
        lua_State* L = m_pLua->GetState();
        m_pEnvironment->PushTable(L);
        lua_pushcfunction(L, PlainAdd);
        lua_setfield(L, -2, "plainAdd");
        lua_pop(L, 1);
        auto pScript = MakeRef<CMemoryStream>(LOOPS, sizeof(LOOPS) - 1);
        m_pEnvironment->LoadScript(pScript.Get(), "loops.lua");
    }
    ~CLoops() { m_pEnvironment->Destroy(); }

    // Runs the named loop once and returns its wall time in nanoseconds.
    double Time(const char* pLoop)
    {
        lua_State* L = m_pLua->GetState();
        m_pEnvironment->PushTable(L);
        lua_getfield(L, -1, pLoop);
        lua_pushinteger(L, CALLS_PER_LOOP);
        auto start = std::chrono::steady_clock::now();
        lua_pcall(L, 1, 1, 0);
        auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_pop(L, 2);
        return std::chrono::duration<double, std::nano>(end - start).count();
    }

private:
    CScriptingHost m_Host;
    CLuaScripting* m_pLua;
    CLuaScriptEnvironment* m_pEnvironment;
};

void BM_ReflectedAgainstPlainCall(benchmark::State& state)
{
    CLoops loops;
    double reflected = 0, plain = 0;
    for (auto _ : state)
    {
        reflected += loops.Time("reflectedLoop");
        plain += loops.Time("plainLoop");
    }
    double calls = static_cast<double>(state.iterations()) * CALLS_PER_LOOP;
    state.counters["reflected_ns"] = reflected / calls;
    state.counters["plain_ns"] = plain / calls;
    state.counters["ratio"] = reflected / plain;
}
BENCHMARK(BM_ReflectedAgainstPlainCall);

} // namespace

BENCHMARK_MAIN();

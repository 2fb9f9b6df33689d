// Squirrel against Lua on the same small programs: a recursive function, a numeric
// loop, table and array access, string building, a method call on a table and a
// reflected native call. Each program is one script whose top level does the work
// and hands its result to the reflected report(value), so both engines are timed
// through the same interface a resource uses (compiling is a negligible part). The "ratio" counter is
// Squirrel / Lua; the goal is at most 2 on every program.

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"
#include "Engine/Stream.h"
#include "LuaScripting/LuaScripting.h"
#include "ReflectedAdd.h"
#include "SquirrelScripting/SqScripting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string_view>

using namespace Tessel3D;

namespace
{

struct SProgram
{
    const char* m_pName;
    const char* m_pLua;
    const char* m_pSquirrel;
    int64_t m_Expected;
};

const SProgram PROGRAMS[] = {
    {"recursion", "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end report(fib(25))",
     "local function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } report(fib(25));", 75025},
    {"numeric_loop", "local s = 0 for i = 1, 2000000 do s = s + i * 3 % 7 end report(s)",
     "local s = 0; for (local i = 1; i <= 2000000; i += 1) s += i * 3 % 7; report(s);", 6000003},
    {"table_array",
     "local a, t = {}, {} for i = 1, 1000 do a[i] = i end "
     "local s = 0 for r = 1, 200 do for i = 1, 1000 do s = s + a[i] t.x = s t.y = t.x end end report(t.y)",
     "local a = array(1001, 0), t = {x = 0, y = 0}; for (local i = 1; i <= 1000; i += 1) a[i] = i; "
     "local s = 0; for (local r = 1; r <= 200; r += 1) for (local i = 1; i <= 1000; i += 1) "
     "{ s += a[i]; t.x = s; t.y = t.x; } report(t.y);",
     100100000},
    {"string_building", "local s = '' for i = 1, 20000 do s = s .. 'ab' end report(#s)",
     "local s = \"\"; for (local i = 1; i <= 20000; i += 1) s += \"ab\"; report(s.len());", 40000},
    {"method_call",
     "local o = {n = 0} function o:add(k) self.n = self.n + k end "
     "for i = 1, 300000 do o:add(i % 3) end report(o.n)",
     "local o = {n = 0, add = function(k) { n += k; }}; "
     "for (local i = 1; i <= 300000; i += 1) o.add(i % 3); report(o.n);",
     300000},
    {"native_call", "local s = 0 for i = 1, 300000 do s = add(s, i % 100) end report(s)",
     "local s = 0; for (local i = 1; i <= 300000; i += 1) s = add(s, i % 100); report(s);", 14850000},
};

int64_t g_Reported = -1;

bool ReflectedReport(CNativeState& state, int, void*)
{
    int32_t value;
    if (!state.GetInteger(0, value))
        return false;
    g_Reported = value;
    return true;
}

// One host with both engines and an environment in each.
class CEngines
{
public:
    CEngines()
    {
        m_Host.GetRoot().AddFunction("add", "ii", Bench::ReflectedAdd, nullptr);
        m_Host.GetRoot().AddFunction("report", "i", ReflectedReport, nullptr);
        m_pLua = AddEngine(std::make_unique<CLuaScripting>(&m_Host));
        m_pSquirrel = AddEngine(CreateSqScripting(&m_Host));
    }
    ~CEngines()
    {
        m_pLua->Destroy();
        m_pSquirrel->Destroy();
    }

    // Wall time of one run in nanoseconds, or a negative value when the program
    // failed or reported something else than expected.
    double TimeLua(const SProgram& program) { return Time(m_pLua, program.m_pLua, program.m_Expected); }
    double TimeSquirrel(const SProgram& program) { return Time(m_pSquirrel, program.m_pSquirrel, program.m_Expected); }

private:
    CScriptEnvironment* AddEngine(std::unique_ptr<CScriptingVM> pVM)
    {
        CScriptingVM* pRaw = pVM.get();
        m_Host.AddVM(std::move(pVM));
        pRaw->DefineClasses();
        return pRaw->CreateEnvironment("bench");
    }

    static double Time(CScriptEnvironment* pEnvironment, std::string_view source, int64_t expected)
    {
        auto pScript = MakeRef<CMemoryStream>(source.data(), source.size());
        g_Reported = -1;
        auto start = std::chrono::steady_clock::now();
        bool bDone = pEnvironment->LoadScript(pScript.Get(), "program");
        auto end = std::chrono::steady_clock::now();
        if (!bDone || g_Reported != expected)
            return -1;
        return std::chrono::duration<double, std::nano>(end - start).count();
    }

    CScriptingHost m_Host;
    CScriptEnvironment* m_pLua;
    CScriptEnvironment* m_pSquirrel;
};

void BM_SquirrelAgainstLua(benchmark::State& state)
{
    const SProgram& program = PROGRAMS[state.range(0)];
    state.SetLabel(program.m_pName);
    CEngines engines;
    double lua = 0, squirrel = 0;
    for (auto _ : state)
    {
        double luaRun = engines.TimeLua(program);
        double squirrelRun = engines.TimeSquirrel(program);
        if (luaRun < 0 || squirrelRun < 0)
        {
            state.SkipWithError("a program failed or reported a wrong result");
            break;
        }
        lua += luaRun;
        squirrel += squirrelRun;
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["lua_ms"] = lua / runs / 1e6;
    state.counters["squirrel_ms"] = squirrel / runs / 1e6;
    state.counters["ratio"] = squirrel / lua;
}
BENCHMARK(BM_SquirrelAgainstLua)->DenseRange(0, std::size(PROGRAMS) - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

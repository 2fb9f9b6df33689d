// The cost of a script call into a reflected native function (arguments converted
// to dynamic values, the call state, the result converted back) against a plain
// native function of the engine doing the same work: adding two integers. For
// each engine (Lua, JavaScript) both loops run in the same environment in the
// same run; the "ratio" counter is reflected / plain. The goal for both engines:
// a reflected call within 3x of the plain one.

#include "Engine/ScriptingHost.h"
#include "Engine/Stream.h"
#include "JSScriptEnvironment.h"
#include "JSScripting.h"
#include "LuaScripting/LuaScriptEnvironment.h"
#include "LuaScripting/LuaScripting.h"
#include "ReflectedAdd.h"

#include <benchmark/benchmark.h>
#include <js/Conversions.h>

#include <chrono>
#include <optional>
#include <string_view>

using namespace Tessel3D;

namespace
{

constexpr int CALLS_PER_LOOP = 1000;
// What a loop returns: the sum of 1 to CALLS_PER_LOOP.
constexpr int64_t LOOP_SUM = int64_t(CALLS_PER_LOOP) * (CALLS_PER_LOOP + 1) / 2;

// A host whose root namespace has the reflected add(a, b), with one engine of the
// kind TVM and one environment in it.
template <class TVM, class TEnvironment> class TEngineLoops
{
protected:
    TEngineLoops()
    {
        m_Host.GetRoot().AddFunction("add", "ii", Bench::ReflectedAdd, nullptr);
        auto pVM = std::make_unique<TVM>(&m_Host);
        m_pVM = pVM.get();
        m_Host.AddVM(std::move(pVM));
        m_pVM->DefineClasses();
        m_pEnvironment = static_cast<TEnvironment*>(m_pVM->CreateEnvironment("bench"));
    }
    ~TEngineLoops() { m_pEnvironment->Destroy(); }

    // Runs the loops' source in the environment, once the plain function is defined.
    void LoadLoops(std::string_view source, std::string_view name)
    {
        auto pScript = MakeRef<CMemoryStream>(source.data(), source.size());
        m_pEnvironment->LoadScript(pScript.Get(), name);
    }

    CScriptingHost m_Host;
    TVM* m_pVM;
    TEnvironment* m_pEnvironment;
};

// The wall time of one run of a loop in nanoseconds; none when the run does not
// return LOOP_SUM (the loop failed, and the engine has logged why).
template <class F> std::optional<double> TimeLoop(F&& run)
{
    auto start = std::chrono::steady_clock::now();
    int64_t sum = run();
    auto end = std::chrono::steady_clock::now();
    if (sum != LOOP_SUM)
        return std::nullopt;
    return std::chrono::duration<double, std::nano>(end - start).count();
}

constexpr char LUA_LOOPS[] = R"(
function reflectedLoop(n) local sum = 0 for i = 1, n do sum = add(sum, i) end return sum end
function plainLoop(n) local sum = 0 for i = 1, n do sum = plainAdd(sum, i) end return sum end
)";

int LuaPlainAdd(lua_State* L)
{
    lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
    return 1;
}

class CLuaLoops : TEngineLoops<CLuaScripting, CLuaScriptEnvironment>
{
public:
    CLuaLoops()
    {
        lua_State* L = m_pVM->GetState();
        m_pEnvironment->PushTable(L);
        lua_pushcfunction(L, LuaPlainAdd);
        lua_setfield(L, -2, "plainAdd");
        lua_pop(L, 1);
        LoadLoops(LUA_LOOPS, "loops.lua");
    }

    std::optional<double> Time(const char* pLoop)
    {
        lua_State* L = m_pVM->GetState();
        m_pEnvironment->PushTable(L);
        lua_getfield(L, -1, pLoop);
        lua_pushinteger(L, CALLS_PER_LOOP);
        std::optional<double> ns = TimeLoop(
            [&]
            {
                lua_pcall(L, 1, 1, 0);
                return lua_tointeger(L, -1);
            });
        lua_pop(L, 2);
        return ns;
    }
};

constexpr char JS_LOOPS[] = R"(
function reflectedLoop(n) { let sum = 0; for (let i = 1; i <= n; ++i) sum = add(sum, i); return sum; }
function plainLoop(n) { let sum = 0; for (let i = 1; i <= n; ++i) sum = plainAdd(sum, i); return sum; }
)";

bool JSPlainAdd(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int32_t a, b;
    if (!JS::ToInt32(cx, args.get(0), &a) || !JS::ToInt32(cx, args.get(1), &b))
        return false;
    args.rval().setInt32(a + b);
    return true;
}

class CJavaScriptLoops : TEngineLoops<CJSScripting, CJSScriptEnvironment>
{
public:
    CJavaScriptLoops()
    {
        JSContext* cx = m_pVM->GetContext();
        JSAutoRealm realm(cx, m_pEnvironment->GetGlobal());
        JS::RootedObject global(cx, m_pEnvironment->GetGlobal());
        JS_DefineFunction(cx, global, "plainAdd", JSPlainAdd, 2, 0);
        LoadLoops(JS_LOOPS, "loops.js");
    }

    std::optional<double> Time(const char* pLoop)
    {
        JSContext* cx = m_pVM->GetContext();
        JSAutoRealm realm(cx, m_pEnvironment->GetGlobal());
        CEnvironmentScope scope(m_pVM, m_pEnvironment);
        JS::RootedObject global(cx, m_pEnvironment->GetGlobal());
        JS::RootedValueArray<1> args(cx);
        args[0].setInt32(CALLS_PER_LOOP);
        JS::RootedValue result(cx);
        std::optional<double> ns = TimeLoop(
            [&]
            {
                bool bDone = JS_CallFunctionName(cx, global, pLoop, args, &result);
                return bDone && result.isInt32() ? int64_t(result.toInt32()) : -1;
            });
        if (JS_IsExceptionPending(cx))
            m_pVM->HandleError();
        return ns;
    }
};

template <class TLoops> void BM_ReflectedAgainstPlainCall(benchmark::State& state)
{
    TLoops loops;
    double reflected = 0, plain = 0;
    for (auto _ : state)
    {
        std::optional<double> reflectedRun = loops.Time("reflectedLoop");
        std::optional<double> plainRun = loops.Time("plainLoop");
        if (!reflectedRun || !plainRun)
        {
            state.SkipWithError("a loop did not return its sum");
            break;
        }
        reflected += *reflectedRun;
        plain += *plainRun;
    }
    double calls = static_cast<double>(state.iterations()) * CALLS_PER_LOOP;
    state.counters["reflected_ns"] = reflected / calls;
    state.counters["plain_ns"] = plain / calls;
    state.counters["ratio"] = reflected / plain;
}
BENCHMARK_TEMPLATE(BM_ReflectedAgainstPlainCall, CLuaLoops);
BENCHMARK_TEMPLATE(BM_ReflectedAgainstPlainCall, CJavaScriptLoops);

} // namespace

BENCHMARK_MAIN();

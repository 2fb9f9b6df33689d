// Values crossing between Lua and native code, in both directions.

#include "LuaFixture.h"

#include "Engine/ObjectValue.h"

using namespace Tessel3D;

namespace
{

using LuaValuesTest = LuaFixture;

TEST_F(LuaValuesTest, LuaValuesArriveAsDynamicValues)
{
    // Integers from -2147483648 up to 2147483646 stay integer, while 2147483647 and anything
    // beyond become long. Tables with only sequence keys become arrays and all others become maps.
    // A key that refers back to its own table is dropped, and an array that contains itself turns
    // the inner copy to undefined. Doubling a table 40 times makes 2^40 paths, and conversion
    // gives up with undefined. Coroutines and files arrive as luaref.
    ExpectEvaluations({
        {"nil", "nil"},
        {"true", "true"},
        {"5", "integer 5"},
        {"-2147483648", "integer -2147483648"},
        {"2147483646", "integer 2147483646"},
        {"2147483647", "long 2147483647"},
        {"-2147483649", "long -2147483649"},
        {"2.5", "double 2.5"},
        {"'text'", "string text"},
        {"{}", "map{}"},
        {"{1, 2}", "array[integer 1, integer 2]"},
        {"{x = 1}", "map{x=integer 1}"},
        {"{[1.5] = true, [7] = 'seven'}", "map{1.5=true, 7=string seven}"},
        {"{1, {2, {y = 'deep'}}}", "array[integer 1, array[integer 2, map{y=string deep}]]"},
        {"(function() local t = {x = 1} t.self = t return t end)()", "map{x=integer 1}"},
        {"{1, (function() local t = {} t[1] = t return t end)()}", "array[integer 1, array[undefined]]"},
        // One table reached 2^40 times: too many values to convert, in no time.
        {"{1, (function() local t = {1} for i = 1, 40 do t = {t, t} end return t end)()}",
         "array[integer 1, undefined]"},
        {"function() end", "function"},
        {"coroutine.create(function() end)", "luaref"},
        {"io.stdout", "luaref"},
        {"Vec3(1, 2, 3)", "vector3 (1, 2, 3)"},
        {"Dog('rex')", "object Dog rex"},
    });
}

TEST_F(LuaValuesTest, DynamicValuesArriveAsLuaValues)
{
    // The array and the map are built up front so that their rows can hold them.
    auto pArray = MakeRef<CArgumentArray>();
    pArray->AppendInteger(1);
    pArray->AppendString("two");
    auto pMap = MakeRef<CArgumentMap>();
    pMap->Set("key", MakeRef<CArgumentDouble>(0.5));
    struct SCase
    {
        TRef<CArgument> m_pValue;
        const char* m_pCheck;
    };
    // Each row pairs a native value with a Lua condition that must hold for it. The float stays a
    // Lua float, the embedded zero byte survives, and both undefined and a null function become
    // nil.
    const SCase cases[] = {
        {MakeRef<CArgumentBoolean>(true), "v == true"},
        {MakeRef<CArgumentString>("text"), "v == 'text'"},
        {MakeRef<CArgumentInteger>(-3), "math.type(v) == 'integer' and v == -3"},
        {MakeRef<CArgumentLongInteger>(int64_t(1) << 40), "v == 1 << 40"},
        {MakeRef<CArgumentFloat>(1.5f), "math.type(v) == 'float' and v == 1.5"},
        {MakeRef<CArgumentDouble>(0.25), "v == 0.25"},
        {MakeRef<CArgumentBytes>("a\0b", 3), "v == 'a\\0b'"},
        {pArray, "#v == 2 and v[1] == 1 and v[2] == 'two'"},
        {pMap, "v.key == 0.5"},
        {MakeRef<CArgumentVector3D>(Vector3D{1, 2, 3}), "v:is_a(Vec3) and v.x == 1 and v.z == 3"},
        {MakeRef<CArgument>(ARGUMENT_UNDEFINED), "v == nil"},
        {MakeRef<CArgumentFunction>(nullptr), "v == nil"},
    };
    for (const SCase& test : cases)
    {
        m_pGiven = test.m_pValue;
        // The check is wrapped in a function that takes given(), so v is bound to the converted
        // value.
        EXPECT_EQ(Evaluate(std::string("(function(v) return ") + test.m_pCheck + " end)(given())"), "true")
            << test.m_pCheck;
    }
}

TEST_F(LuaValuesTest, ValuesKeptByNativeCodeStayUnchanged)
{
    // record() keeps its arguments; later calls must not reuse them for new numbers.
    ASSERT_TRUE(Run("record(5, 2.5) record(6, 3.5) record(7, 4.5)"));
    // The first call's values are read after two later calls, so they show the stored arguments
    // were not overwritten.
    EXPECT_EQ(Describe(Recorded(0).Get(0)), "integer 5");
    EXPECT_EQ(Describe(Recorded(0).Get(1)), "double 2.5");
    EXPECT_EQ(Describe(Recorded(2).Get(0)), "integer 7");
}

TEST_F(LuaValuesTest, LuaReferencesComeBackUnchanged)
{
    ASSERT_TRUE(Run("co = coroutine.create(function() end) record(co)"));
    // The recorded luaref is cloned before the records are cleared. Comparing given() with co
    // shows the reference maps back to the same coroutine.
    m_pGiven = Recorded().Get(0)->Clone();
    m_Records.clear();
    EXPECT_EQ(Evaluate("given() == co"), "true");
}

TEST_F(LuaValuesTest, LuaFunctionsCanBeCalledFromNativeCode)
{
    ASSERT_TRUE(Run("record(function(a, b) return a + b end, function() error('inside', 0) end)"));
    // A recorded Lua function converts to a callable CFunction. Adding 2 and 0.5 returns double
    // 2.5.
    CFunction* pAdd = Recorded().Get(0)->ToFunction();
    ASSERT_TRUE(pAdd);
    CArgumentArray arguments;
    arguments.AppendInteger(2);
    arguments.AppendDouble(0.5);
    CReturnValue result;
    ASSERT_TRUE(pAdd->Call(&arguments, &result));
    EXPECT_EQ(Describe(result.GetResult()), "double 2.5");

    // A Lua error makes Call return false and logs the message. Level 0 leaves the message without
    // a position.
    EXPECT_FALSE(Recorded().Get(1)->ToFunction()->Call(nullptr, nullptr));
    EXPECT_EQ(m_Log.Lines().back(), "SCRIPT ERROR: inside");
}

TEST_F(LuaValuesTest, NativeFunctionsCanBeCalledFromLua)
{
    ASSERT_TRUE(Run("record(function(a) return a * 2 end)"));
    // The CFunction is wrapped back into an argument. Doubling 21 returns integer 42, while a
    // failing call ('x' * 2) surfaces as a generic error.
    m_pGiven = MakeRef<CArgumentFunction>(Recorded().Get(0)->ToFunction());
    EXPECT_EQ(Evaluate("given()(21)"), "integer 42");
    EXPECT_EQ(Evaluate("select(2, pcall(given(), 'x'))"), "string Function call failed");
}

} // namespace

// Environments: the curated standard library, isolation between resources, the
// replaced load and print, defines, namespaces and their properties, script errors
// and the built-in thread script.

#include "LuaFixture.h"

#include <gmock/gmock.h>

using namespace Tessel3D;
using testing::HasSubstr;

namespace
{

using LuaEnvironmentTest = LuaFixture;

// Evaluate describes the value of an expression, so "nil" means the name is absent from the
// environment. Dotted names index the library tables.
TEST_F(LuaEnvironmentTest, OffersTheReducedStandardLibrary)
{
    const char* const missing[] = {"dofile",    "loadfile",  "require",    "package",  "os.execute", "os.getenv",
                                   "os.remove", "os.rename", "os.tmpname", "io.lines", "io.open",    "io.popen"};
    for (const char* pName : missing)
        EXPECT_EQ(Evaluate(pName), "nil") << pName;

    const char* const present[] = {"assert",          "pcall",        "setmetatable",   "_VERSION",
                                   "string.format",   "table.concat", "math.floor",     "os.time",
                                   "debug.traceback", "utf8.char",    "coroutine.wrap", "io.write"};
    for (const char* pName : present)
        EXPECT_NE(Evaluate(pName), "nil") << pName;
    // The environment's _G refers to the environment itself.
    EXPECT_EQ(Evaluate("_G == _ENV"), "true");
}

TEST_F(LuaEnvironmentTest, EnvironmentsShareNothingButTheState)
{
    CScriptEnvironment* pFirst = NewEnvironment();
    CScriptEnvironment* pSecond = NewEnvironment();
    // Both a change to the string table and a new global stay in the first environment.
    ASSERT_TRUE(Run("string.shout = string.upper; answer = 42", pFirst));
    // Recorded().Get(i) is argument i of the latest record call. The second environment sees
    // neither change but still has its own string.upper.
    ASSERT_TRUE(Run("record(string.shout, answer, string.upper ~= nil)", pSecond));
    EXPECT_EQ(Describe(Recorded().Get(0)), "nil");
    EXPECT_EQ(Describe(Recorded().Get(1)), "nil");
    EXPECT_EQ(Describe(Recorded().Get(2)), "true");
}

TEST_F(LuaEnvironmentTest, LoadCompilesTextInTheCallingEnvironment)
{
    ASSERT_TRUE(Run("marker = 'mine'"));
    // Binary chunks are refused even when mode 'b' is requested. The default environment is the
    // caller's, an explicit table replaces it and nil leaves _ENV nil. A '=' prefix makes the
    // chunk name appear verbatim. A reader function's pieces are joined, and a reader that returns
    // a non-string is an error.
    ExpectEvaluations({
        {"load('return 1')()", "integer 1"},
        {"load(string.dump(function() end))", "nil"},
        {"select(2, load(string.dump(function() end), 'dumped', 'b'))",
         "string attempt to load a binary chunk (mode is 't')"},
        {"load('return marker')()", "string mine"},
        {"load('return marker', 'chunk', 't', {marker = 'given'})()", "string given"},
        {"select(2, pcall(load('return marker', 'chunk', 't', nil)))",
         "string [string \"chunk\"]:1: attempt to index a nil value (upvalue '_ENV')"},
        {"select(2, pcall(load('error(\"x\")')))", "string [string \"error(\"x\")\"]:1: x"},
        {"select(2, pcall(load('error(\"x\")', '=named')))", "string named:1: x"},
        {"load(coroutine.wrap(function() coroutine.yield('return ') coroutine.yield('7') end))()", "integer 7"},
        {"select(2, load(function() return {} end))",
         "string [string \"test.lua\"]:1: reader function must return a string"},
    });
}

TEST_F(LuaEnvironmentTest, PrintLogsTabSeparatedText)
{
    // print joins its arguments with tabs and logs the line at info level.
    ASSERT_TRUE(Run("print(1, nil, true)"));
    ASSERT_FALSE(m_Log.Lines().empty());
    EXPECT_EQ(m_Log.Lines().back(), "1\tnil\ttrue");
    EXPECT_EQ(m_Log.Levels().back(), LOG_INFO);

    // print uses the state's own tostring, which a script can only reach through debug.
    ASSERT_TRUE(Run("debug.getregistry()[2].tostring = function() return {} end\n"
                    "record(pcall(print, 1))"));
    // Registry slot 2 holds the state's own globals, so replacing tostring there makes print fail.
    // pcall returns the message as its second value.
    EXPECT_EQ(Describe(Recorded().Get(1)), "string 'tostring' must return a string to 'print'");
}

TEST_F(LuaEnvironmentTest, DefinesAreIntegers)
{
    // Defines arrive as Lua integers.
    EXPECT_EQ(Evaluate("SIGNED_DEFINE"), "integer -5");
    // This value is above the 32-bit signed range, so it is described as long.
    EXPECT_EQ(Evaluate("UNSIGNED_DEFINE"), "long 4294901760");
}

TEST_F(LuaEnvironmentTest, NamespacesRouteTheirProperties)
{
    // Writing visitors reaches a native property, which the final check reads back through
    // m_NamespaceValue. legs is read-only. Assigning an unknown name fails, but reading one gives
    // nil. park names the same table. Ordinary globals can still be created. Calling speak on a
    // string reports a null 'this'.
    ExpectEvaluations({
        {"zoo.visitors", "integer 7"},
        {"(function() zoo.visitors = 12 return zoo.visitors end)()", "integer 12"},
        {"park == zoo", "true"},
        {"select(2, pcall(function() zoo.x = 1 end))", "string [string \"test.lua\"]:1: property 'x' not found"},
        {"select(2, pcall(function() zoo.legs = 1 end))", "string [string \"test.lua\"]:1: property 'legs' readonly"},
        {"zoo.unknown", "nil"},
        {"(function() newGlobal = 5 return newGlobal end)()", "integer 5"},
        // The namespace "platform" is a field of the environment, so it hides the
        // root property of the same name.
        {"type(platform)", "string table"},
        {"select(2, pcall(zoo.Animal.speak, 'not an animal'))", "string 'this' is null"},
    });
    EXPECT_EQ(m_NamespaceValue, 12);
}

TEST_F(LuaEnvironmentTest, ScriptErrorsAreLoggedAndFail)
{
    struct SCase
    {
        const char* m_pScript;
        const char* m_pLogged;
    };
    // Each failing script is logged with the SCRIPT ERROR prefix. An error object that is not a
    // string gets a placeholder message. A script starting with the binary signature is refused
    // because only text chunks load.
    const SCase cases[] = {
        {"x = = 1", "SCRIPT ERROR: [string \"test.lua\"]:1: unexpected symbol near '='"},
        {"error('boom')", "SCRIPT ERROR: [string \"test.lua\"]:1: boom"},
        {"fail()", "SCRIPT ERROR: [string \"test.lua\"]:1: native failure 42"},
        {"error({})", "SCRIPT ERROR: (error object is a table value)"},
        {"\x1bLua", "SCRIPT ERROR: attempt to load a binary chunk (mode is 't')"},
    };
    for (const SCase& test : cases)
    {
        EXPECT_FALSE(Run(test.m_pScript)) << test.m_pScript;
        ASSERT_FALSE(m_Log.Lines().empty());
        EXPECT_EQ(m_Log.Lines().back(), test.m_pLogged);
        // Every failure is logged at error level and also makes Run return false.
        EXPECT_EQ(m_Log.Levels().back(), LOG_ERROR);
    }
}

TEST_F(LuaEnvironmentTest, LongScriptsAreReadInPieces)
{
    std::string script;
    // The 200 generated lines sum 0 to 199, which is 19900, so the total shows that every line
    // ran.
    for (int i = 0; i < 200; ++i)
        script += "total = (total or 0) + " + std::to_string(i) + "\n";
    script += "record(total)";
    ASSERT_TRUE(Run(script));
    EXPECT_EQ(Describe(Recorded().Get(0)), "integer 19900");
}

TEST_F(LuaEnvironmentTest, ThreadsWaitOnTimers)
{
    // thread.wait registers a fixture timer for 250 ms and suspends the coroutine. Only 'before'
    // is recorded while Run executes. FireTimers then resumes the coroutine, which records 'after'
    // and leaves no timer behind.
    ASSERT_TRUE(Run("thread.create(function()\n"
                    "  record('before')\n"
                    "  thread.wait(250)\n"
                    "  record('after')\n"
                    "end)"));
    ASSERT_EQ(m_Records.size(), 1u);
    ASSERT_EQ(m_Timers.size(), 1u);
    EXPECT_EQ(m_Timers[0].m_Milliseconds, 250);
    FireTimers();
    ASSERT_EQ(m_Records.size(), 2u);
    EXPECT_EQ(Describe(Recorded(1).Get(0)), "string after");
    EXPECT_TRUE(m_Timers.empty());
}

TEST_F(LuaEnvironmentTest, ThreadErrorsReachTheirCaller)
{
    // An error raised before the first wait propagates out of thread.create to the caller's pcall.
    ASSERT_TRUE(Run("record(pcall(thread.create, function() error('early', 0) end))"));
    EXPECT_EQ(Describe(Recorded().Get(1)), "string early");

    // After a wait, there is no script caller left to receive the error, so it goes to the log
    // instead.
    ASSERT_TRUE(Run("thread.create(function() thread.wait(1) error('late', 0) end)"));
    FireTimers();
    EXPECT_THAT(m_Log.Lines().back(), HasSubstr("SCRIPT ERROR: "));
    EXPECT_THAT(m_Log.Lines().back(), HasSubstr("late"));
}

} // namespace

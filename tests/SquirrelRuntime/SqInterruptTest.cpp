// Safe points: an interrupt budget or a request from native code ends a script
// that would never end on its own, no trap catches it, and the machine runs the
// next script normally. Memory growth collects cycles while a script runs.

#include "ScriptRunner.h"

#include <gtest/gtest.h>

namespace Tessel3D::Squirrel
{
namespace
{

struct SEndlessCase
{
    const char* m_pName;
    const char* m_pSource;
};

TEST(SqInterruptTest, TheBudgetEndsEndlessScriptsPastEveryTrap)
{
    const SEndlessCase cases[] = {
        {"empty while", "while (true) {}"},
        {"do while", "local i = 0\ndo { i++ } while (true)"},
        {"for without a condition", "for (local i = 0;; i++) { local t = {} }"},
        {"foreach over a growing table", "local t = {a = 1}\nforeach (k, v in t) t[v + 1] <- v + 1"},
        {"calls in a loop", "function f(x) { return x }\nwhile (true) f(1)"},
        {"a trap around the loop", "try { while (true) {} } catch (e) { print(\"caught \" + e) }"},
        {"a trap inside the loop", "while (true) { try { local x = 1 } catch (e) { print(e) } }"},
        {"a generator", "function g() { while (true) yield 1 }\nforeach (v in g()) {}"},
        {"a thread",
         "local t = newthread(function() { while (true) {} })\ntry t.call() catch (e) print(\"caught \" + e)"},
        {"tail calls", "function f(n) { return f(n + 1) }\nf(0)"},
        {"a loop under a debug hook", "setdebughook(function(e, s, l, n) {})\nwhile (true) {}"},
        {"an endless debug hook",
         "setdebughook(function(e, s, l, n) { if (s == \"endless.nut\") while (true) {} })\nlocal x = 1"},
        {"a trap in a function",
         "function spin() { while (true) {} }\nwhile (true) { try spin() catch (e) print(\"caught \" + e) }"},
    };
    for (const SEndlessCase& endless : cases)
    {
        SCOPED_TRACE(endless.m_pName);
        CScriptRunner runner;
        runner.Machine().SetInterruptBudget(10'000);
        EXPECT_FALSE(runner.Run(endless.m_pSource, "endless.nut"));
        std::vector<std::string> output = runner.TakeOutput();
        ASSERT_GE(output.size(), 3u);
        EXPECT_EQ(output[0], "sqvm: script interrupted.");
        EXPECT_EQ(output[1], "Stack Dump:");

        // The interrupt ended with the script: the next one runs to its end.
        EXPECT_TRUE(runner.Run("local n = 0\nfor (local i = 0; i < 20000; i++) n++\nprint(n)", "next.nut"));
        EXPECT_EQ(runner.TakeOutput(), std::vector<std::string>{"20000"});
        EXPECT_EQ(runner.ReleaseAll(), 0u) << "bytes leaked";
    }
}

ENativeResult Stop(CNativeCall& call)
{
    call.GetThread().Machine().RequestInterrupt();
    return call.ReturnNull();
}

TEST(SqInterruptTest, NativeCodeCanRequestAnInterrupt)
{
    CScriptRunner runner;
    const SNativeEntry stop[] = {{"stop", &Stop, 1, nullptr}};
    runner.Register(stop);
    EXPECT_FALSE(runner.Run("local i = 0\nwhile (true) { if (++i == 1000) stop() }\nprint(\"missed\")", "stop.nut"));
    const std::vector<std::string> expected = {"sqvm: script interrupted.",
                                               "Stack Dump:", "[1]: function [main()] stop.nut line [2]"};
    EXPECT_EQ(runner.TakeOutput(), expected);
}

TEST(SqInterruptTest, CyclesMadeByARunningScriptAreCollectedAsMemoryGrows)
{
    // Four times the memory limit in cycles: without collections at safe points the
    // script would run out of memory.
    CScriptRunner runner(size_t(2) << 20);
    EXPECT_TRUE(runner.Run(R"(
function garbage() { local t = {me = null}; t.me = t; for (local i = 0; i < 1000; i++) t[i] <- i }
for (local n = 0; n < 200; n++) garbage()
print("done")
)",
                           "growth.nut"));
    EXPECT_EQ(runner.TakeOutput(), std::vector<std::string>{"done"});
    EXPECT_EQ(runner.ReleaseAll(), 0u) << "bytes leaked";
}

} // namespace
} // namespace Tessel3D::Squirrel

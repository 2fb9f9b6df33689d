// The error handler as the host sees it: called once for an error nothing
// catches (an interrupt included, whatever traps and protected calls it passes),
// the error it reports kept when the handler fails, and nothing reported for
// calls whose errors the host does not want raised.

#include "ScriptRunner.h"

#include <gtest/gtest.h>

namespace Tessel3D::Squirrel
{
namespace
{

std::string LastErrorText(CScriptRunner& runner)
{
    std::u16string text;
    AppendText(text, runner.Thread().LastError());
    return Utf16ToUtf8(text);
}

TEST(SqErrorHandlerTest, AFailingHandlerLeavesTheReportedErrorAndItsLevels)
{
    CScriptRunner runner;
    EXPECT_FALSE(runner.Run("seterrorhandler(function(e) { ::print(\"saw \" + e); throw \"replaced\" })\n"
                            "function fail() { throw \"original\" }\nfail()",
                            "handler.nut"));
    EXPECT_EQ(runner.TakeOutput(), std::vector<std::string>{"saw original"});
    EXPECT_TRUE(runner.Thread().LastErrorReported());
    EXPECT_EQ(LastErrorText(runner), "original");
    ASSERT_EQ(runner.Thread().ErrorLevels().size(), 2u);
    EXPECT_EQ(Utf16ToUtf8(runner.Thread().ErrorLevels()[0].m_Function), "fail");
    EXPECT_EQ(runner.ReleaseAll(), 0u) << "bytes leaked";
}

TEST(SqErrorHandlerTest, CallsThatRaiseNoErrorLeaveItUnreported)
{
    CScriptRunner runner;
    ++runner.Thread().m_UnreportedCalls;
    EXPECT_FALSE(runner.Run("throw \"quiet\"", "quiet.nut"));
    --runner.Thread().m_UnreportedCalls;
    EXPECT_TRUE(runner.TakeOutput().empty());
    EXPECT_FALSE(runner.Thread().LastErrorReported());
    EXPECT_EQ(LastErrorText(runner), "quiet");

    // The next error is reported again.
    EXPECT_FALSE(runner.Run("throw \"loud\"", "loud.nut"));
    EXPECT_EQ(runner.TakeOutput(),
              (std::vector<std::string>{"sqvm: loud.", "Stack Dump:", "[1]: function [main()] loud.nut line [1]"}));
    EXPECT_TRUE(runner.Thread().LastErrorReported());
    EXPECT_EQ(runner.ReleaseAll(), 0u) << "bytes leaked";
}

TEST(SqErrorHandlerTest, AnInterruptIsReportedOncePastTrapsAndProtectedCalls)
{
    CScriptRunner runner;
    runner.Machine().SetInterruptBudget(10'000);
    EXPECT_FALSE(runner.Run("function spin() { while (true) {} }\n"
                            "while (true) { try spin.pcall(this) catch (e) print(\"caught \" + e) }",
                            "endless.nut"));
    EXPECT_EQ(runner.TakeOutput(), (std::vector<std::string>{"sqvm: script interrupted.", "Stack Dump:",
                                                             "[1]: function [spin()] endless.nut line [1]",
                                                             "[2]: function [pcall()] unknown_source_file line [-1]",
                                                             "[3]: function [main()] endless.nut line [2]"}));
    EXPECT_EQ(runner.ReleaseAll(), 0u) << "bytes leaked";
}

} // namespace
} // namespace Tessel3D::Squirrel

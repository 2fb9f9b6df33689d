/*
 * Checks that a failed TESSEL_ASSERT is logged as one error line with file, function, line and
 * expression, and that execution continues past it. It also checks that switching reports off
 * makes the check silent. The fixture captures log lines into m_Lines. TearDown detaches the
 * observer and re-enables reports so that later tests start from the default.
 */
#include "Engine/Assert.h"
#include "Engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

struct LoggedLine
{
    int level;
    std::string text;
};

class AssertTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLogObserver(
            [](void* pUser, int level, std::string_view line) {
                static_cast<AssertTest*>(pUser)->m_Lines.push_back({level, std::string(line)});
            },
            this);
    }
    void TearDown() override
    {
        SetLogObserver(nullptr, nullptr);
        SetAssertionReportEnabled(true);
    }

    std::vector<LoggedLine> m_Lines;
};

int s_CheckLine = 0;

int FailingCheck()
{
    // Records the line of the assert that follows, so the expected message can include it.
    s_CheckLine = __LINE__ + 1;
    TESSEL_ASSERT(1 + 1 == 3);
    return 5;
}

} // namespace

TEST_F(AssertTest, ReportIsLoggedAsErrorAndExecutionContinues)
{
    ASSERT_TRUE(IsAssertionReportEnabled());
    EXPECT_EQ(FailingCheck(), 5);
    ASSERT_EQ(m_Lines.size(), 1u);
    EXPECT_EQ(m_Lines[0].level, LOG_ERROR);
    EXPECT_EQ(m_Lines[0].text, std::string("Assertion failed!\n\nFile: ") + __FILE__ +
                                   "\nFunction: int {anonymous}::FailingCheck()\nLine: " + std::to_string(s_CheckLine) +
                                   "\n\nExpression: 1 + 1 == 3");
}

TEST_F(AssertTest, SwitchedOffTheCheckIsSilent)
{
    SetAssertionReportEnabled(false);
    EXPECT_EQ(FailingCheck(), 5);
    EXPECT_TRUE(m_Lines.empty());
}

#include "BaseServer.h"

#include "Engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

class BaseServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLogObserver(
            [](void* pUser, int level, std::string_view line) {
                static_cast<BaseServerTest*>(pUser)->m_Lines.push_back(std::to_string(level) + " " + std::string(line));
            },
            this);
    }
    void TearDown() override { SetLogObserver(nullptr, nullptr); }

    CBaseServer m_Server;
    std::vector<std::string> m_Lines;
};

} // namespace

TEST_F(BaseServerTest, EitherStopFlagOrStopEventEndsThePulse)
{
    ASSERT_TRUE(m_Server.Start());
    EXPECT_TRUE(m_Server.Pulse());
    m_Server.GetStopEvent().Set();
    EXPECT_FALSE(m_Server.Pulse());

    CBaseServer other;
    other.Start();
    other.RequestStop();
    EXPECT_FALSE(other.Pulse());
}

TEST_F(BaseServerTest, StartLogsTheMultithreadingMode)
{
    m_Server.m_CommandLine.multithreaded = false;
    m_Server.ApplyCommandLineOverrides();
    m_Server.Start();
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"3 Server is starting...", "3 Multithreading: disabled"}));
}

TEST_F(BaseServerTest, OverridesReplaceOnlyTheGivenSettings)
{
    m_Server.m_CommandLine.port = 22010;
    m_Server.m_CommandLine.maxPlayers = 0;
    m_Server.ApplyCommandLineOverrides();
    EXPECT_EQ(m_Server.m_Settings.port, 22010);
    EXPECT_EQ(m_Server.m_Settings.maxPlayers, 0);
    EXPECT_EQ(m_Server.m_Settings.httpPort, 22000);
    EXPECT_EQ(m_Server.m_Settings.rconPort, 23000);
    EXPECT_TRUE(m_Server.m_Settings.multithreaded);
}

TEST_F(BaseServerTest, UnknownConsoleCommandsAreReportedByName)
{
    const std::string notRecognized =
        "' is not recognized as an internal or external command, operable program or batch file.";
    m_Server.ExecuteConsoleLine("foo bar baz\n");
    m_Server.ExecuteConsoleLine("EXIT\r\n");
    m_Server.ExecuteConsoleLine("\n");
    m_Server.ExecuteConsoleLine("");                    // empty: not handled
    m_Server.ExecuteConsoleLine(std::string(300, 'a')); // too long: not handled
    m_Server.ExecuteConsoleLine(std::string(255, 'b')); // longest handled line
    EXPECT_EQ(m_Lines,
              (std::vector<std::string>{"5 'foo" + notRecognized, "5 'EXIT" + notRecognized, "5 '" + notRecognized,
                                        "5 '" + std::string(255, 'b') + notRecognized}));
}

TEST(ConsoleQueueTest, TakeAllMovesEveryQueuedLineInOrderOnce)
{
    CConsoleQueue queue;
    std::vector<std::string> lines{"earlier"};
    EXPECT_FALSE(queue.TakeAll(lines));
    queue.Push("one\n");
    queue.Push("two\n");
    EXPECT_TRUE(queue.TakeAll(lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"earlier", "one\n", "two\n"}));
    EXPECT_FALSE(queue.TakeAll(lines));
    EXPECT_EQ(lines.size(), 3u);
}

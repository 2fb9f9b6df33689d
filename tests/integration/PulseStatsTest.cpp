// The opt-in pulse-time measurement of the main loop, as the relay benchmark reads it.

#include "ServerConfig.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>

TEST(PulseStatsTest, HistogramIsWrittenAtShutdownWhenAsked)
{
    ServerProcess server;
    WriteServerConfig(server);
    ASSERT_TRUE(server.Start({"-allowadmin", "-noinput", "-pulsestats", "pulses.txt"}));
    ASSERT_TRUE(server.WaitForOutput("Resources loaded")) << server.GetOutput();
    // The first pulses run before the signal arrives.
    ASSERT_TRUE(server.WaitForFileText("logs/ServerLog.log", "Resources loaded"));
    EXPECT_FALSE(server.ReadFile("pulses.txt"));
    server.SendSignal(SIGTERM);
    ASSERT_EQ(server.WaitForExit(), 0);

    std::optional<std::string> stats = server.ReadFile("pulses.txt");
    ASSERT_TRUE(stats);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(*stats, match,
                                  std::regex("^pulses ([0-9]+)\np50_us [0-9]+\np90_us [0-9]+\np99_us [0-9]+\n"
                                             "max_us [0-9]+\n(bucket [0-9]+ [0-9]+\n)+$")))
        << *stats;
    EXPECT_GT(std::stoul(match[1]), 0u);
}

// The server process as an operator sees it: console output, the log file, typed
// lines, stop signals and the question before running as root.

#include "ServerConfig.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <unistd.h>

namespace
{

const std::string LOG_FILE = "logs/ServerLog.log";
const std::string RULE(60, '-');
const std::string NOT_RECOGNIZED =
    "' is not recognized as an internal or external command, operable program or batch file.";

// The log file's lines, each without its "<timestamp> " prefix.
std::vector<std::string> WithoutTimestamps(const std::string& log)
{
    std::vector<std::string> lines;
    // Matches a prefix such as "<dd/dd/dddd - dd:dd:dd> " only at the start of a line.
    std::regex timestamp("^<\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d> ");
    std::istringstream stream(log);
    // getline splits on the line feed alone, so each line keeps its trailing carriage return. The
    // expectations include it.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(std::regex_replace(line, timestamp, ""));
    return lines;
}

} // namespace

TEST(HostTest, StartIsLoggedToTheConsoleAndTheLogFile)
{
    ServerProcess server;
    ServerPorts ports = FindFreePorts();
    // The expected line assumes the default maximum of 32 players, since the config sets only the
    // port.
    std::string listening = "Server is now listening on port " + std::to_string(ports.game) + " max players 32...";
    WriteServerConfig(server, "<port>" + std::to_string(ports.game) + "</port>");
    ASSERT_TRUE(server.Start({"-allowadmin"}));
    ASSERT_TRUE(server.WaitForOutput("Server is starting...\nMultithreading: enabled\n" + listening +
                                     "\nStarting resources...\n0/0 Resources loaded, 0 failed\n"))
        << server.GetOutput();
    ASSERT_TRUE(server.WaitForFileText(LOG_FILE, "0/0 Resources loaded, 0 failed"));

    std::vector<std::string> lines = WithoutTimestamps(*server.ReadFile(LOG_FILE));
    // Seven is the two header lines plus the five startup lines. Only the last five are compared,
    // so other lines may come between.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], RULE + "\r");
    EXPECT_EQ(lines[1], "--------------------- Logging Started ----------------------\r");
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"[INFO]    Server is starting...\r", "[INFO]    Multithreading: enabled\r",
                                        "[INFO]    " + listening + "\r", "[INFO]    Starting resources...\r",
                                        "[INFO]    0/0 Resources loaded, 0 failed\r"}));
}

TEST(HostTest, StopSignalsShutTheServerDownInOrder)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal));
        ServerProcess server;
        WriteServerConfig(server);
        // The signal is sent only after the startup line appears, so shutdown runs from a started
        // server.
        ASSERT_TRUE(server.Start({"-allowadmin", "-disablemultithreaded"}));
        ASSERT_TRUE(server.WaitForOutput("Multithreading: disabled"));
        server.SendSignal(signal);
        EXPECT_EQ(server.WaitForExit(), 0);
        EXPECT_TRUE(server.GetOutput().ends_with("Server shutting down...\n")) << server.GetOutput();
        std::vector<std::string> lines = WithoutTimestamps(*server.ReadFile(LOG_FILE));
        ASSERT_GE(lines.size(), 4u);
        // The log must end with the shutdown line, a rule, "Logging Ended" and a closing rule, so
        // it is closed in order and not cut off.
        EXPECT_EQ(
            std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"[INFO]    Server shutting down...\r", RULE + "\r",
                                      "---------------------- Logging Ended -----------------------\r", RULE + "\r"}));
    }
}

TEST(HostTest, TypedUnknownCommandIsReportedByName)
{
    ServerProcess server;
    WriteServerConfig(server);
    ASSERT_TRUE(server.Start({"-allowadmin"}));
    ASSERT_TRUE(server.WaitForOutput("Multithreading"));
    server.WriteInput("foo bar\n");
    // Only the first word of the typed line is named in the error.
    EXPECT_TRUE(server.WaitForOutput("'foo" + NOT_RECOGNIZED + "\n")) << server.GetOutput();
    EXPECT_TRUE(server.WaitForFileText(LOG_FILE, "[ERROR]   'foo" + NOT_RECOGNIZED + "\r\n"));
}

TEST(HostTest, NoInputLeavesStandardInputUnread)
{
    ServerProcess server;
    WriteServerConfig(server);
    ASSERT_TRUE(server.Start({"-allowadmin", "-noinput"}));
    ASSERT_TRUE(server.WaitForOutput("Multithreading"));
    server.WriteInput("foo\n");
    // Well past the input thread's pause and the main loop's sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    server.SendSignal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
    // With -noinput the typed line is never read, so no error about it appears even after waiting.
    EXPECT_EQ(server.GetOutput().find(NOT_RECOGNIZED), std::string::npos) << server.GetOutput();
}

TEST(HostTest, EndedInputKeepsTheServerRunning)
{
    ServerProcess server;
    WriteServerConfig(server);
    ASSERT_TRUE(server.Start({"-allowadmin"}));
    ASSERT_TRUE(server.WaitForOutput("Multithreading"));
    server.WriteInput("last line without a line feed");
    server.CloseInput();
    // The last line counts as typed even without a line feed once input closes.
    EXPECT_TRUE(server.WaitForOutput("'last" + NOT_RECOGNIZED));
    // The input thread retries the ended input once a second; the server keeps running.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(server.IsRunning());
    server.SendSignal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(HostTest, RootWithoutAllowAdminIsAskedAndStopsUnlessYes)
{
    // Without root the question never appears and each case would wait in vain.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the question is only asked of root";
    struct Case
    {
        const char* what;
        bool terminal;
        const char* answer;
        int exitCode; // -1: the server starts
    };
    const Case cases[] = {
        {"piped input is no terminal: no", false, "y", 1},
        {"n at the terminal", true, "n", 1},
        {"Enter at the terminal", true, "\r", 1},
        {"y at the terminal", true, "y", -1},
        {"Y at the terminal", true, "Y", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ServerProcess server;
        WriteServerConfig(server);
        ASSERT_TRUE(server.Start({}, {.terminalInput = c.terminal}));
        ASSERT_TRUE(server.WaitForOutput("Would you like to continue startup? (Y/[N])"));
        server.WriteInput(c.answer);
        if (c.exitCode >= 0)
        {
            EXPECT_EQ(server.WaitForExit(), c.exitCode);
            EXPECT_EQ(server.GetOutput(), "*** The server is running as administrator! ***\n"
                                          "*** This could allow possible exploits to take over your pc ***\n"
                                          "*** Start with -allowadmin to ignore this warning ***\n"
                                          "Would you like to continue startup? (Y/[N])\n");
            // A refused start ends before the log file is created.
            EXPECT_FALSE(server.ReadFile(LOG_FILE));
        }
        else
        {
            // After a yes, startup goes straight on to scanning resources.
            EXPECT_TRUE(server.WaitForOutput("(Y/[N])\nScanning resources..."));
            server.SendSignal(SIGTERM);
            EXPECT_EQ(server.WaitForExit(), 0);
        }
    }
}

TEST(HostTest, SecondStopSignalEndsTheProcessAtOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the root question to hold the server before its main loop";
    ServerProcess server;
    WriteServerConfig(server);
    ASSERT_TRUE(server.Start({}, {.terminalInput = true}));
    ASSERT_TRUE(server.WaitForOutput("(Y/[N])"));
    // The first signal only sets the stop event; the question still waits for a key.
    server.SendSignal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(server.IsRunning());
    server.SendSignal(SIGINT);
    // The expected status is 128 plus SIGINT, not the 0 of an orderly stop, which marks the
    // immediate end.
    EXPECT_EQ(server.WaitForExit(), 128 + SIGINT);
}

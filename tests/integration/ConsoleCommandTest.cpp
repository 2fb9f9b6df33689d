// Console commands typed at the server's standard input and read from
// commandline.txt, as the operator sees their log lines.

#include "LuaResources.h"

#include <gtest/gtest.h>

namespace
{

// The reply quotes only the first word of the unknown line, so "foo bar" yields "'foo" followed by
// this text.
const std::string NOT_RECOGNIZED =
    "' is not recognized as an internal or external command, operable program or batch file.\n";

} // namespace

TEST(ConsoleCommandTest, ResourceCommandsReplyWithTheirLogLines)
{
    ServerProcess server;
    WriteLuaResource(server, "plain", "print('plain loaded')");
    StartServer(server);
    struct Step
    {
        const char* line;
        std::string output;
    };
    // All steps run in order on one server, so each depends on what the one before left. The
    // second start fails because plain is already running. Stop and restart fail once it is
    // stopped, and stopall finds nothing to stop. "restart PLAIN" finds the resource regardless of
    // case; the log lines use the stored name, and the final reply echoes the typed "PLAIN".
    const Step steps[] = {
        {"start plain",
         "START: Starting resource plain...\nplain loaded\nSTART: Resource plain started.\nStarted resource plain\n"},
        {"start plain", "Failed to start resource plain\n"},
        {"restart PLAIN", "RESTART: Restarting resource plain...\nSTOP: Stopping resource plain...\n"
                          "STOP: Resource plain stopped.\nSTART: Starting resource plain...\nplain loaded\n"
                          "START: Resource plain started.\nRestarted resource PLAIN\n"},
        {"stop plain", "STOP: Stopping resource plain...\nSTOP: Resource plain stopped.\nStopped resource plain\n"},
        {"stop plain", "Failed to stop resource plain\n"},
        {"restart plain", "Failed to restart resource plain\n"},
        {"start", "No resource specified!\n"},
        {"start nosuch", "Unable to find the resource nosuch!\n"},
        {"stopall", "Stopped 0 resources\n"},
    };
    for (const Step& step : steps)
        EXPECT_TRUE(Type(server, step.line, step.output)) << step.line << "\n" << server.GetOutput();
}

TEST(ConsoleCommandTest, UnknownAndOverlongLinesAndExitInAnyCase)
{
    ServerProcess server;
    StartServer(server);
    size_t mark = server.GetOutput().size();
    server.WriteInput(std::string(300, 'x') + "\n"); // ignored: too long to be a command
    EXPECT_TRUE(Type(server, "foo bar", "'foo" + NOT_RECOGNIZED));
    EXPECT_EQ(server.GetOutput().substr(mark), "'foo" + NOT_RECOGNIZED);

    // Upper case "EXIT" still shuts down, with code 0.
    server.WriteInput("EXIT\n");
    EXPECT_EQ(server.WaitForExit(), 0);
    EXPECT_TRUE(server.GetOutput().ends_with("Server shutting down...\n")) << server.GetOutput();
}

TEST(ConsoleCommandTest, ShutdownStopsTheRunningResourcesLast)
{
    ServerProcess server;
    WriteLuaResource(server, "plain",
                     "addEventHandler('OnResourceStop', function(event, resource) print('bye from ' .. resource.name) "
                     "end)");
    // plain is started at start-up, so it is still running when quit arrives.
    StartServer(server, ResourcesToStart({"plain"}));
    server.WriteInput("quit\n");
    EXPECT_EQ(server.WaitForExit(), 0);
    // The stop of plain, including its OnResourceStop print, comes after "Server shutting down..."
    // and is the last output of the process.
    EXPECT_TRUE(server.GetOutput().ends_with("Server shutting down...\nSTOP: Stopping resource plain...\n"
                                             "bye from plain\nSTOP: Resource plain stopped.\n"))
        << server.GetOutput();
}

TEST(ConsoleCommandTest, CommandLineFileRunsPrivilegedLinesAtStartUp)
{
    ServerProcess server;
    WriteLuaResource(server, "plain", "print('plain loaded')");
    // A line without a slash is chat, which needs a client: nothing happens.
    server.WriteFile("commandline.txt", "/start plain\r\nhello everyone\n/foo\n/stop never-executed");
    StartServer(server);
    // The wait is on the reply to "/foo", the last expected line, so the whole block is present
    // before the comparison.
    ASSERT_TRUE(server.WaitForOutput("'foo" + NOT_RECOGNIZED)) << server.GetOutput();
    std::string output = server.GetOutput();
    // The comparison starts at the load summary. The file's commands must therefore follow
    // resource loading, in file order, and "hello everyone" must print nothing.
    size_t start = output.find("0/0 Resources loaded, 0 failed\n");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(output.substr(start), "0/0 Resources loaded, 0 failed\n"
                                    "START: Starting resource plain...\n"
                                    "plain loaded\n"
                                    "START: Resource plain started.\n"
                                    "Started resource plain\n"
                                    "'foo" +
                                        NOT_RECOGNIZED);
}

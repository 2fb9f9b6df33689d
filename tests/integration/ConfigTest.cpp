// The configuration file as an operator meets it: settings that stop the start
// with their reason and the key prompt, and problems that are only reported.

#include "ServerConfig.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

namespace
{

const std::string PRESS_ANY_KEY = "Press any key to continue ...\n";

// Starts the server, which must refuse to start with the message, the key prompt
// and exit code 1.
void ExpectRefusal(ServerProcess& server, const std::vector<std::string>& arguments, const std::string& message)
{
    // ASSERT inside a helper returns only from this helper. A failed start therefore skips the
    // checks below, but the calling test goes on to its next case.
    ASSERT_TRUE(server.Start(arguments));
    // Exit code 1 marks a refusal. ExpectStart requires 0 after SIGTERM, so the two outcomes
    // cannot be confused.
    EXPECT_EQ(server.WaitForExit(), 1);
    // ends_with rather than find: the reason must be the very last message, followed by one
    // newline and then the full prompt line. On failure the whole output is printed.
    EXPECT_TRUE(server.GetOutput().ends_with(message + "\n" + PRESS_ANY_KEY)) << server.GetOutput();
}

// Starts the server, which must come up; then stops it.
void ExpectStart(ServerProcess& server, const std::vector<std::string>& arguments)
{
    ASSERT_TRUE(server.Start(arguments));
    // SIGTERM is sent only after the start line has been waited for, so the stop below happens on
    // a server that got past its configuration checks.
    EXPECT_TRUE(server.WaitForOutput("Server is starting...\n")) << server.GetOutput();
    server.SendSignal(SIGTERM);
    // A clean exit with code 0 after SIGTERM is part of every successful start checked here.
    EXPECT_EQ(server.WaitForExit(), 0);
}

} // namespace

TEST(ConfigTest, RejectedSettingsStopTheStartWithTheirReason)
{
    // Both streaminterval cases share one message, one just below and one just above the range.
    // The range ends themselves, 500 and 5000, must start (BoundarySettingsStart).
    const std::string STREAM_INTERVAL =
        "The streaminterval must be greater than or equal to 500 and less than or equal to 5000!";
    struct Case
    {
        const char* elements;
        std::string message;
    };
    // A maxplayers of -1 expects the upper-limit message, not the "at least 1" one. Equal rcon and
    // http ports are refused here only with rcon true; with rcon false the same ports start.
    const Case cases[] = {
        {"<maxplayers>0</maxplayers>", "The max players should at least be 1!"},
        {"<maxplayers>128</maxplayers>", "The max players should not be set to anything more than 127!"},
        {"<maxplayers>-1</maxplayers>", "The max players should not be set to anything more than 127!"},
        {"<streaminterval>499</streaminterval>", STREAM_INTERVAL},
        {"<streaminterval>5001</streaminterval>", STREAM_INTERVAL},
        {"<rcon>true</rcon><httpport>23456</httpport><rconport>23456</rconport>",
         "The rconport and httpport cannot match!"},
        {"<game>rivo:five</game>", "Failed to load vehicle colours!"},
    };
    for (const Case& c : cases)
    {
        // Each failure inside this iteration is labelled with the XML elements of the case that
        // produced it.
        SCOPED_TRACE(c.elements);
        ServerProcess server;
        WriteServerConfig(server, c.elements);
        ExpectRefusal(server, {"-allowadmin"}, c.message);
    }
}

TEST(ConfigTest, MissingOrBrokenFileStopsTheStart)
{
    {
        ServerProcess server;
        ExpectRefusal(server, {"-allowadmin"}, "I can't start because server.xml doesn't exist...");
    }
    {
        // The message names server.xml whatever the path.
        ServerProcess server;
        // server.xml is written here, but -config points at a file that was not written, so the
        // default file's presence does not let the start go on.
        WriteServerConfig(server);
        ExpectRefusal(server, {"-allowadmin", "-config", "other.xml"},
                      "I can't start because server.xml doesn't exist...");
    }
    {
        ServerProcess server;
        // The root element is never closed, which gives the parse failure rather than the
        // missing-file message.
        server.WriteFile("server.xml", "<server><port>22000</port>");
        ExpectRefusal(server, {"-allowadmin"}, "I can't start because server.xml failed to parse...");
    }
}

TEST(ConfigTest, BoundarySettingsStart)
{
    // 500 and 5000 are accepted, while 499 and 5001 are refused above, so both ends of the range
    // are inclusive.
    for (const char* elements : {"<streaminterval>500</streaminterval>", "<streaminterval>5000</streaminterval>",
                                 "<rcon>false</rcon><httpport>23456</httpport><rconport>23456</rconport>"})
    {
        SCOPED_TRACE(elements);
        ServerProcess server;
        WriteServerConfig(server, elements);
        ExpectStart(server, {"-allowadmin"});
    }
}

TEST(ConfigTest, ConfigFromAnotherPathAndAMaxPlayersOverrideOfZeroStart)
{
    ServerProcess server;
    // No server.xml is written in this test, so the start depends entirely on -config being
    // followed to the subdirectory.
    server.WriteFile("conf/test.xml", MakeServerConfig("<servername>Elsewhere</servername>"));
    // A maxplayers of 0 in the file is refused, yet 0 given with -maxplayers still starts.
    ExpectStart(server, {"-allowadmin", "-config", "conf/test.xml", "-maxplayers", "0"});
}

TEST(ConfigTest, ReportedProblemsLetTheStartContinue)
{
    ServerProcess server;
    // Three faults that are only reported: an unknown syncmethod, a cvar without a value, and an
    // anticheat file whose source does not exist.
    WriteServerConfig(server, R"(<syncmethod>fast</syncmethod><cvar name="trainers"/>
        <anticheat><file path="data/handling.cfg" src="missing.cfg"/></anticheat>)");
    ExpectStart(server, {"-allowadmin"});
    // One contiguous block fixes both the texts and their order: the syncmethod warning comes
    // before resource scanning, and the cvar and anticheat lines come after the resource cache
    // count.
    EXPECT_NE(server.GetOutput().find("Invalid syncmethod specified, using interval!\n"
                                      "Scanning resources...\n"
                                      "Loading resources...\n"
                                      "0 resources in the resource cache\n"
                                      "CVar trainers in config without value attribute!\n"
                                      "Adding anticheat file missing.cfg. Game path: data/handling.cfg\n"
                                      "Failed to read anticheat file missing.cfg.\n"),
              std::string::npos)
        << server.GetOutput();
}

TEST(ConfigTest, LogFileFollowsLogPath)
{
    ServerProcess server;
    WriteServerConfig(server, "<logpath>logs/vortan-%Y.log</logpath>");
    ExpectStart(server, {"-allowadmin"});
    std::time_t now = std::time(nullptr);
    char year[8];
    // The expected file name expands %Y the same way, from local time, so the logpath is taken as
    // a strftime pattern.
    std::strftime(year, sizeof(year), "%Y", std::localtime(&now));
    std::optional<std::string> log = server.ReadFile("logs/vortan-" + std::string(year) + ".log");
    ASSERT_TRUE(log);
    // Log file lines carry a padded level tag and end in \r\n, unlike the console's plain \n.
    EXPECT_NE(log->find("[INFO]    Server is starting...\r\n"), std::string::npos);
    // When logpath is set, the default ServerLog.log is not created as well.
    EXPECT_FALSE(server.ReadFile("logs/ServerLog.log"));
}

TEST(ConfigTest, RefusalWaitsForAKeyAtATerminal)
{
    ServerProcess server;
    WriteServerConfig(server, "<maxplayers>0</maxplayers>");
    // Only with terminal input does a refusal wait for a key; ExpectRefusal sees the process exit
    // on its own.
    ASSERT_TRUE(server.Start({"-allowadmin"}, {.terminalInput = true}));
    ASSERT_TRUE(server.WaitForOutput(PRESS_ANY_KEY.substr(0, PRESS_ANY_KEY.size() - 1)));
    // After this pause the process must still be running, which shows it blocks on the key rather
    // than exiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(server.IsRunning());
    // A single key with no newline is enough to end the wait.
    server.WriteInput("k");
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_TRUE(server.GetOutput().ends_with(PRESS_ANY_KEY)) << server.GetOutput();
}

TEST(ConfigTest, ExampleConfigurationStarts)
{
    ServerProcess server;
    WriteExampleServer(server);
    ExpectStart(server, {"-allowadmin"});
    // The console is searched for any "ERROR" text, and the log for the "[ERROR]" and "[WARN]"
    // tags. The example configuration must produce neither.
    EXPECT_EQ(server.GetOutput().find("ERROR"), std::string::npos);
    std::optional<std::string> log = server.ReadFile("logs/ServerLog.log");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->find("[ERROR]"), std::string::npos) << *log;
    EXPECT_EQ(log->find("[WARN]"), std::string::npos) << *log;
}

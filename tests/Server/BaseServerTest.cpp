/*
 * Tests the base server's start sequence, its pulse loop, command-line overrides of the
 * configuration, console line handling, and the console commands and event types it registers.
 * Each server is built through MakeServer, which swaps the network transport for a recording one
 * and the resource HTTP server for one that opens no socket, so Start can run in a test. While a
 * fixture exists, it routes every log line into m_Lines as "<level> <text>". Tests compare those
 * strings exactly, so both the wording and the level of each message are under test. CConsoleQueue
 * is tested on its own at the end.
 */
#include "BaseServer.h"
#include "Config/ConfigDocument.h"
#include "NoSocketHttpServer.h"

#include "Engine/FileSystem.h"
#include "Engine/Log.h"
#include "Scripting/Events/EventType.h"
#include "TestSupport/RecordingNetServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

// A server whose transport and HTTP server open no socket.
std::unique_ptr<CBaseServer> MakeServer(CFileSystem& fileSystem, const SCommandLine& commandLine = {})
{
    // Both replacements happen right after construction, so no test calls Start on a server that
    // still has its default transport or HTTP server.
    auto pServer = std::make_unique<CBaseServer>(fileSystem, commandLine);
    pServer->GetNetwork().ReplaceTransport(std::make_unique<CRecordingNetServer>());
    pServer->GetResourceHttp().ReplaceServer(std::make_unique<CNoSocketHttpServer>());
    return pServer;
}

class BaseServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures nothing and finds the fixture again through the user pointer, which
        // is passed as the second argument.
        SetLogObserver(
            [](void* pUser, int level, std::string_view line) {
                static_cast<BaseServerTest*>(pUser)->m_Lines.push_back(std::to_string(level) + " " + std::string(line));
            },
            this);
    }
    // Clears the observer so that log lines written after the test cannot reach a destroyed
    // fixture's vector.
    void TearDown() override { SetLogObserver(nullptr, nullptr); }

    CFileSystem m_FileSystem; // no resources
    // Members initialise in declaration order, so m_FileSystem exists before MakeServer uses it
    // and m_Server binds only after m_pServer is set; lines logged during construction come before
    // SetUp and are not captured.
    std::unique_ptr<CBaseServer> m_pServer = MakeServer(m_FileSystem);
    CBaseServer& m_Server = *m_pServer;
    std::vector<std::string> m_Lines;
};

} // namespace

TEST_F(BaseServerTest, EitherStopFlagOrStopEventEndsThePulse)
{
    ASSERT_TRUE(m_Server.Start());
    EXPECT_TRUE(m_Server.Pulse());
    // Setting the stop event alone is enough for the next Pulse to report false.
    m_Server.GetStopEvent().Set();
    EXPECT_FALSE(m_Server.Pulse());

    // A second server is needed because the first is already stopped; this one checks the
    // RequestStop flag path instead of the event.
    std::unique_ptr<CBaseServer> pOther = MakeServer(m_FileSystem);
    pOther->Start();
    pOther->RequestStop();
    EXPECT_FALSE(pOther->Pulse());
}

TEST_F(BaseServerTest, StartLogsTheMultithreadingModeAndTheResourceStart)
{
    SCommandLine commandLine;
    commandLine.multithreaded = false;
    std::unique_ptr<CBaseServer> pServer = MakeServer(m_FileSystem, commandLine);
    ASSERT_TRUE(LoadConfig(*pServer, ""));
    // Drops the lines of the configuration load, so that only the lines written by Start are
    // compared; the port and player count in them are the defaults that an empty document keeps.
    m_Lines.clear();
    pServer->Start();
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"3 Server is starting...", "3 Multithreading: disabled",
                                                 "3 Server is now listening on port 22000 max players 32...",
                                                 "3 Starting resources...", "3 0/0 Resources loaded, 0 failed"}));
}

TEST_F(BaseServerTest, OverridesReplaceOnlyTheGivenSettings)
{
    SCommandLine commandLine;
    commandLine.port = 22010;
    commandLine.maxPlayers = 0;
    std::unique_ptr<CBaseServer> pServer = MakeServer(m_FileSystem, commandLine);
    // The command line gives port 22010 and 0 players. Both win over the document's 22020 and 5,
    // so a zero from the command line still counts as given. httpport comes from the document,
    // while rconport and multithreading keep their defaults.
    ASSERT_TRUE(LoadConfig(*pServer, "<port>22020</port><maxplayers>5</maxplayers><httpport>22030</httpport>"));
    const SServerSettings& settings = pServer->GetSettings();
    EXPECT_EQ(settings.port, 22010);
    EXPECT_EQ(settings.maxPlayers, 0);
    EXPECT_EQ(settings.httpPort, 22030);
    EXPECT_EQ(settings.rconPort, 23000);
    EXPECT_TRUE(settings.multithreaded);
}

TEST_F(BaseServerTest, UnknownConsoleCommandsAreReportedByName)
{
    const std::string notRecognized =
        "' is not recognized as an internal or external command, operable program or batch file.";
    // A trailing "\n" or "\r\n" is stripped and only the first word is named, with its case kept;
    // "\n" alone reports an empty name.
    m_Server.ExecuteConsoleLine("foo bar baz\n");
    m_Server.ExecuteConsoleLine("Foo\r\n");
    m_Server.ExecuteConsoleLine("\n");
    m_Server.ExecuteConsoleLine("");                    // empty: not handled
    m_Server.ExecuteConsoleLine(std::string(300, 'a')); // too long: not handled
    // Lines of 1 to 255 characters are handled; an empty line and a 300-character line log nothing
    // at all.
    m_Server.ExecuteConsoleLine(std::string(255, 'b')); // longest handled line
    EXPECT_EQ(m_Lines,
              (std::vector<std::string>{"5 'foo" + notRecognized, "5 'Foo" + notRecognized, "5 '" + notRecognized,
                                        "5 '" + std::string(255, 'b') + notRecognized}));
}

TEST_F(BaseServerTest, ExitAndQuitStopTheServerWhateverTheirCase)
{
    // "EXIT" and "Exit now" show that the command word matches without case and that words after
    // it are ignored.
    for (const char* line : {"EXIT\r\n", "quit", "Exit now\n"})
    {
        SCOPED_TRACE(line);
        std::unique_ptr<CBaseServer> pServer = MakeServer(m_FileSystem);
        pServer->Start();
        ASSERT_TRUE(pServer->Pulse());
        pServer->ExecuteConsoleLine(line);
        EXPECT_FALSE(pServer->Pulse());
        // The command stops the server through the stop event itself, not only through the flag.
        EXPECT_TRUE(pServer->GetStopEvent().IsSet());
    }
}

TEST_F(BaseServerTest, ConsoleCommandsAreRegisteredInOrder)
{
    std::vector<std::string> names;
    // The handlers come back in registration order, which is what the expected list pins down.
    for (const auto& pHandler : m_Server.GetResourceMgr().GetCommands().GetHandlers())
        names.push_back(pHandler->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"say", "quit", "exit", "start", "stop", "stopall", "restart", "refresh",
                                               "dumpdoc"}));
}

TEST_F(BaseServerTest, ServerEventsWithoutSourcesAndElementEventsFollowTheResourceEvents)
{
    std::vector<std::string> events;
    for (const auto& pType : m_Server.GetResourceMgr().GetEvents().GetEventTypes())
    {
        // Only types named OnResource* or OnElement* carry a source index; every other event has
        // NO_SOURCE.
        EXPECT_EQ(pType->GetSourceIndex() == EventHandlers::CEventType::NO_SOURCE,
                  !pType->GetName().starts_with("OnResource") && !pType->GetName().starts_with("OnElement"));
        // Each entry reads "<name> <required argument count>", then " cancellable: " or ": ", then
        // the description.
        events.push_back(pType->GetName() + " " + std::to_string(pType->GetRequiredArgumentCount()) +
                         (pType->CanPreventDefault() ? " cancellable: " : ": ") + pType->GetDescription());
    }
    EXPECT_EQ(events, (std::vector<std::string>{
                          "OnResourceStart 1 cancellable: Called when a resource starts",
                          "OnResourceStop 2 cancellable: Called when a resource stops",
                          "OnPlayerConnect 1 cancellable: Called when a player is attempting to connect",
                          "OnPlayerJoin 1: Called when a player has connected and is joining",
                          "OnPlayerJoined 1: Called when the player has joined the game",
                          "OnPlayerQuit 2: Called when a player disconnects",
                          "OnPlayerChat 2 cancellable: Called when a player chats",
                          "OnPlayerCommand 3 cancellable: Called when a player types a command",
                          "OnProcess 1: Called every process",
                          "OnServerStart 0: Called when the server finished the start sequence",
                          "OnElementStreamIn 2 cancellable: Called when an element is about to stream in",
                          "OnElementStreamOut 2 cancellable: Called when an element is about to stream out",
                          "OnElementDestroy 1 cancellable: Called when an element is about to be destroyed",
                          "OnElementSetData 3: Called when an element data is set",
                          "OnElementRemoveData 2: Called when an element data is removed",
                      }));
}

TEST(ConsoleQueueTest, TakeAllMovesEveryQueuedLineInOrderOnce)
{
    CConsoleQueue queue;
    std::vector<std::string> lines{"earlier"};
    // With nothing queued, TakeAll returns false and leaves the existing "earlier" entry alone.
    EXPECT_FALSE(queue.TakeAll(lines));
    queue.Push("one\n");
    queue.Push("two\n");
    // Queued lines are appended after what the vector already holds, with their newlines kept.
    EXPECT_TRUE(queue.TakeAll(lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"earlier", "one\n", "two\n"}));
    // A second TakeAll finds the queue emptied by the first, so it adds nothing.
    EXPECT_FALSE(queue.TakeAll(lines));
    EXPECT_EQ(lines.size(), 3u);
}

// The announcer against a listing service in the same process, over loopback:
// connecting on the first run, the description and the changes it sends, the
// lines the service logs on the server, and when it connects again after a
// closed, refused or unusable connection.

#include "BaseServer.h"
#include "Config/ConfigDocument.h"
#include "Listing/ListingMessages.h"
#include "NoSocketHttpServer.h"

#include "Engine/FileSystem.h"
#include "Engine/Log.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingNetServer.h"
#include "TestSupport/WebSocketTestClient.h"
#include "TestSupport/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace Tessel3D;

namespace
{

using Bytes = std::vector<uint8_t>;
using EState = CMasterlistAnnouncer::EState;

// The other side: listens with the announcer's subprotocol, keeps what it
// receives and the connection that stands.
class CFakeListingService : public CWebSocketTestClient
{
public:
    // Points to the connection that currently stands; it is cleared when that connection closes
    // and replaced by a later one.
    CWebPeer* m_pPeer = nullptr;
    // Counts every opened connection, so a reconnect can be seen.
    int m_Connections = 0;

protected:
    void OnConnected(CWebPeer& peer) override
    {
        CWebSocketTestClient::OnConnected(peer);
        m_pPeer = &peer;
        ++m_Connections;
    }
    void OnDisconnected(CWebPeer& peer) override
    {
        CWebSocketTestClient::OnDisconnected(peer);
        // Only the standing connection clears the pointer, so a late close of an older connection
        // cannot erase a newer one.
        if (m_pPeer == &peer)
            m_pPeer = nullptr;
    }
};

// A TCP port on 127.0.0.1 that nothing listens on: one the service used and gave up.
uint16_t ClosedPort()
{
    CFakeListingService service;
    // Port 0 lets the system choose a free port, and the service is destroyed on return, closing
    // it again. EXPECT is used because ASSERT cannot return a value from this function.
    EXPECT_TRUE(service.Listen(0, CMasterlistAnnouncer::SUBPROTOCOL));
    return service.GetPort();
}

class ListingAnnouncerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both are replaced before the server starts, so Start uses these in place of its own
        // transport and HTTP server.
        m_Server.GetNetwork().ReplaceTransport(std::make_unique<CRecordingNetServer>());
        m_Server.GetResourceHttp().ReplaceServer(std::make_unique<CNoSocketHttpServer>());
        // The service also takes a free port and accepts only the announcer's subprotocol.
        ASSERT_TRUE(m_Service.Listen(0, CMasterlistAnnouncer::SUBPROTOCOL));
    }

    // Configures and starts the server announcing to the host.
    void StartServer(const std::string& listingHost)
    {
        ASSERT_TRUE(LoadConfig(m_Server, "<serverbrowser>true</serverbrowser><serverlistingurl>" + listingHost +
                                             "</serverlistingurl>"));
        ASSERT_TRUE(m_Server.Start());
        // Lines logged while loading and starting are left out of LinesAt and CountLines.
        m_LinesBefore = m_Log.Lines().size();
    }
    void StartServer() { StartServer("127.0.0.1:" + std::to_string(m_Service.GetPort())); }

    // Polls the service and runs the announcer without time passing until the
    // condition holds (false after ten seconds without it).
    bool RunUntil(const std::function<bool()>& condition)
    {
        // Run is given zero frame time, so no retry delay ever runs out while waiting. The service
        // is polled first, so anything it has received or sent is handled in the same pass.
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        {
            m_Service.Poll();
            m_Announcer.Run(0.0f);
            if (condition())
                return true;
        }
        return false;
    }
    bool RunUntilState(EState state)
    {
        return RunUntil([this, state] { return m_Announcer.GetState() == state; });
    }

    // Lines logged since the server started, at the level or at any (-1).
    std::vector<std::string> LinesAt(int level = -1) const
    {
        std::vector<std::string> lines;
        // Lines and levels are captured in parallel, one level for each line.
        for (size_t i = m_LinesBefore; i < m_Log.Lines().size(); ++i)
        {
            if (level < 0 || m_Log.Levels()[i] == level)
                lines.push_back(m_Log.Lines()[i]);
        }
        return lines;
    }
    size_t CountLines(std::string_view line) const
    {
        std::vector<std::string> lines = LinesAt();
        return std::count(lines.begin(), lines.end(), line);
    }

    CFileSystem m_FileSystem;
    CBaseServer m_Server{m_FileSystem};
    // Bound to the announcer inside m_Server, which is declared before it.
    CMasterlistAnnouncer& m_Announcer = m_Server.GetListing().GetAnnouncer();
    CFakeListingService m_Service;
    CLogCapture m_Log;
    // Stays zero unless StartServer is called, so tests that start servers themselves count every
    // captured line.
    size_t m_LinesBefore = 0;
};

} // namespace

TEST_F(ListingAnnouncerTest, FirstRunConnectsAndTheOpenedConnectionCarriesTheDescription)
{
    StartServer();
    m_Announcer.Run(0.0f);
    // The first Run only begins connecting; the state moves on in later runs.
    EXPECT_EQ(m_Announcer.GetState(), EState::Connecting);
    ASSERT_TRUE(RunUntilState(EState::Connected));
    ASSERT_TRUE(RunUntil([this] { return !m_Service.m_Messages.empty(); }));

    // The description is the only message when nothing has changed.
    EXPECT_EQ(m_Service.m_Messages,
              std::vector<Bytes>{WriteServerDescription(m_Server.GetSettings(), m_Server.GetNetwork())});
    EXPECT_EQ(m_Service.m_Connections, 1);
    EXPECT_EQ(LinesAt(LOG_INFO),
              (std::vector<std::string>{"Connecting to the server listing...", "Connected to the server listing"}));
}

TEST_F(ListingAnnouncerTest, ChangesGoOutWhileAConnectionOpensOrStandsAndNeverWithoutOne)
{
    StartServer();
    TRef<CNetMachine> pClient = m_Server.GetNetwork().CreateClient();
    pClient->SetIndex(2);
    pClient->SetName("Ann");
    pClient->SetGame("rivo:one", 1);
    // No connection yet: nothing is kept for later.
    m_Announcer.OnServerNameChanged("too early");

    m_Announcer.Run(0.0f);
    ASSERT_EQ(m_Announcer.GetState(), EState::Connecting);
    // Changes made while the connection is opening are held and sent once it opens.
    m_Announcer.OnPlayerJoined(*pClient);
    m_Announcer.OnGameModeChanged("Derby");
    ASSERT_TRUE(RunUntilState(EState::Connected));
    // Once connected, changes go out directly, in call order.
    m_Announcer.OnPlayerLeft(2);
    m_Announcer.OnServerNameChanged("Renamed");
    // Five messages are expected because the change made before the first Run was dropped.
    ASSERT_TRUE(RunUntil([this] { return m_Service.m_Messages.size() >= 5; }));

    // What was sent while connecting went ahead of the description.
    EXPECT_EQ(m_Service.m_Messages,
              (std::vector<Bytes>{WritePlayerJoined(*pClient), WriteListingText(LISTING_GAME_MODE, "Derby"),
                                  WriteServerDescription(m_Server.GetSettings(), m_Server.GetNetwork()),
                                  WritePlayerLeft(2), WriteListingText(LISTING_SERVER_NAME, "Renamed")}));
}

TEST_F(ListingAnnouncerTest, ServiceLinesAreLoggedAtTheirLevelAndMalformedOnesReported)
{
    StartServer();
    ASSERT_TRUE(RunUntilState(EState::Connected));
    ASSERT_TRUE(RunUntil([this] { return m_Service.m_pPeer != nullptr; }));
    // These are a level-4 line, a level-5 line, a message whose first byte is 7, and a four-byte
    // message with first byte 5 that cannot be read.
    for (const Bytes& message : std::vector<Bytes>{CWireBytes().Value<uint8_t>(5).Value<uint8_t>(4).String("Beware"),
                                                   CWireBytes().Value<uint8_t>(5).Value<uint8_t>(5).String("a\nb"),
                                                   Bytes{7, 1}, Bytes{5, 3, 9, 'x'}})
        m_Service.Send(*m_Service.m_pPeer, message);
    // The connection keeps its order, so the report of the last message means all four have been
    // handled.
    ASSERT_TRUE(RunUntil([this] { return CountLines("Malformed message from the server listing (4 bytes)") == 1; }));

    EXPECT_EQ(LinesAt(LOG_WARN),
              (std::vector<std::string>{"Beware", "Malformed message from the server listing (4 bytes)"}));
    // Level 5 is logged as an error, with the text exactly as sent, newline included. The message
    // starting with 7 logs neither a warning nor an error.
    EXPECT_EQ(LinesAt(LOG_ERROR), std::vector<std::string>{"a\nb"});
}

TEST_F(ListingAnnouncerTest, ClosedConnectionIsReportedAndOpenedAgainFiveSecondsLater)
{
    StartServer();
    ASSERT_TRUE(RunUntilState(EState::Connected));
    ASSERT_TRUE(RunUntil([this] { return m_Service.m_pPeer != nullptr; }));
    m_Service.Close(*m_Service.m_pPeer);
    // A closed connection returns to Idle with one report, and the announcer stops running until
    // the delay passes.
    ASSERT_TRUE(RunUntilState(EState::Idle));
    EXPECT_EQ(CountLines("Disconnected from server listing"), 1u);
    EXPECT_FALSE(m_Announcer.IsRunning());

    // The delay counts only the frame time the runs are given.
    m_Announcer.Run(2.5f);
    m_Announcer.Run(2.0f);
    // 2.5 + 2.0 = 4.5 seconds, which is still short of the delay.
    EXPECT_EQ(m_Announcer.GetState(), EState::Idle);
    m_Announcer.Run(0.5f); // the delay has run out; the next run connects
    // Running out of delay only arms the next attempt; the connection begins on the following Run.
    EXPECT_EQ(m_Announcer.GetState(), EState::Idle);
    EXPECT_EQ(CountLines("Connecting to the server listing..."), 1u);
    m_Announcer.Run(0.0f);
    EXPECT_EQ(m_Announcer.GetState(), EState::Connecting);
    EXPECT_EQ(CountLines("Connecting to the server listing..."), 2u);
    // The service sees a second connection.
    ASSERT_TRUE(RunUntil([this] { return m_Service.m_Connections == 2; }));
}

TEST_F(ListingAnnouncerTest, RefusedConnectionIsAFailureToConnectRetriedFiveSecondsLater)
{
    StartServer("127.0.0.1:" + std::to_string(ClosedPort()));
    // A refusal arrives only after connecting has begun, so the test waits for its report.
    ASSERT_TRUE(RunUntil([this] { return CountLines("Failed to connect to the server listing") == 1; }));
    EXPECT_EQ(LinesAt(LOG_ERROR), std::vector<std::string>{"Failed to connect to the server listing"});
    EXPECT_EQ(m_Announcer.GetState(), EState::Idle);
    // A refusal uses the same retry delay as a closed connection.
    EXPECT_FLOAT_EQ(m_Announcer.GetRetryTimer(), CMasterlistAnnouncer::RETRY_AFTER_CLOSE);
}

TEST_F(ListingAnnouncerTest, ConnectionThatCannotStartIsRetriedThirtySecondsLater)
{
    StartServer("no such host name");
    // A host that cannot be used fails within this one Run, with both lines logged at once.
    m_Announcer.Run(0.0f);
    EXPECT_EQ(LinesAt(), (std::vector<std::string>{"Connecting to the server listing...",
                                                   "Failed connecting to the server listing!"}));
    EXPECT_EQ(LinesAt(LOG_ERROR), std::vector<std::string>{"Failed connecting to the server listing!"});
    EXPECT_EQ(m_Announcer.GetState(), EState::Idle);
    EXPECT_FALSE(m_Announcer.IsRunning());
    // 29 + 1 = 30 seconds end the delay. As after a close, the attempt waits for the next Run.
    m_Announcer.Run(29.0f);
    m_Announcer.Run(1.0f);
    EXPECT_EQ(CountLines("Connecting to the server listing..."), 1u);
    m_Announcer.Run(0.0f);
    EXPECT_EQ(CountLines("Connecting to the server listing..."), 2u);
}

TEST_F(ListingAnnouncerTest, PulsesRunTheAnnouncerOnlyWhileServerBrowserIsOnAndNotAfterTheStop)
{
    ASSERT_TRUE(LoadConfig(m_Server, "<serverlistingurl>127.0.0.1:" + std::to_string(m_Service.GetPort()) +
                                         "</serverlistingurl>"));
    ASSERT_TRUE(m_Server.Start());
    // Without the serverbrowser key, Pulse does not start the announcer.
    m_Server.Pulse();
    EXPECT_EQ(CountLines("Connecting to the server listing..."), 0u);

    // A second server, with serverbrowser on, announcing to the same service.
    CFileSystem fileSystem;
    CBaseServer listed(fileSystem);
    listed.GetNetwork().ReplaceTransport(std::make_unique<CRecordingNetServer>());
    listed.GetResourceHttp().ReplaceServer(std::make_unique<CNoSocketHttpServer>());
    ASSERT_TRUE(LoadConfig(listed, "<serverbrowser>true</serverbrowser><serverlistingurl>127.0.0.1:" +
                                       std::to_string(m_Service.GetPort()) + "</serverlistingurl>"));
    ASSERT_TRUE(listed.Start());
    listed.Pulse();
    // Both servers log into the one capture, and m_LinesBefore is still zero. The count therefore
    // covers the first server's lines too, and it logged none of this kind.
    EXPECT_EQ(CountLines("Connecting to the server listing..."), 1u);
    EXPECT_EQ(listed.GetListing().GetAnnouncer().GetState(), EState::Connecting);

    listed.Stop();
    // Stop leaves the announcer Disabled, and even a long run afterwards does not connect again.
    EXPECT_EQ(listed.GetListing().GetAnnouncer().GetState(), EState::Disabled);
    EXPECT_FALSE(listed.GetListing().GetAnnouncer().IsRunning());
    listed.GetListing().GetAnnouncer().Run(60.0f);
    EXPECT_EQ(CountLines("Connecting to the server listing..."), 1u);
}

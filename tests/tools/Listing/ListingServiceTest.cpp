// The listing service over loopback, with a WebSocket client in the test standing
// in for a game server: the list file it publishes as servers come and go, the
// log line it sends back, and malformed messages that are reported and skipped.

#include "Listing/ListingService.h"

#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/WireBytes.h"
#include "Web/WebConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace VortanListing;

namespace
{

using Bytes = std::vector<uint8_t>;

// A game server's side: connects with the listing subprotocol and keeps what it
// is sent.
class CAnnouncingClient : public CWebConnection
{
public:
    bool m_bOpen = false;
    bool m_bClosed = false;
    std::vector<Bytes> m_Received;

protected:
    void OnConnected(CWebPeer&) override { m_bOpen = true; }
    void OnDisconnected(CWebPeer&) override { m_bClosed = true; }
    void OnMessage(CWebPeer&, std::span<const uint8_t> bytes) override
    {
        m_Received.emplace_back(bytes.begin(), bytes.end());
    }
};

// A description of "Test" on port 22010 with Ann in slot 0.
Bytes Description()
{
    return CWireBytes()
        .Value<uint8_t>(0)
        .Value<uint8_t>(13)
        .Value<uint8_t>(1)
        .String("rivo:one")
        .Value<uint8_t>(29)
        .Value<uint8_t>(0xFA)
        .Value<uint8_t>(0xAB)
        .Value<uint8_t>(0x01)
        .Value<uint8_t>(16)
        .Value<uint8_t>(1)
        .Value<uint8_t>(0)
        .String("Ann")
        .String("rivo:one")
        .String("Test")
        .String("Race")
        .Value<uint8_t>(1)
        .Value<uint8_t>(0)
        .Value<uint8_t>(0);
}

class ListingServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Service.Start(0));
        ASSERT_TRUE(m_Client.Connect("ws://127.0.0.1:" + std::to_string(m_Service.GetPort()) + "/",
                                     CListingService::SUBPROTOCOL, ""));
        ASSERT_TRUE(PollUntil([this] { return m_Client.m_bOpen; }));
    }

    // Polls both sides until the condition holds (false after ten seconds without it).
    bool PollUntil(const std::function<bool()>& condition)
    {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        {
            m_Service.Process();
            m_Client.Poll();
            if (condition())
                return true;
        }
        return false;
    }
    bool HasLine(const std::string& line) const
    {
        return std::find(m_Log.Lines().begin(), m_Log.Lines().end(), line) != m_Log.Lines().end();
    }
    std::string ListFile() const { return FileTest::ReadRealFile(m_Directory.path / "htdocs/servers.json"); }

    FileTest::TempDirectory m_Directory;
    CLogCapture m_Log;
    CListingService m_Service{m_Directory.path / "htdocs/servers.json"};
    CAnnouncingClient m_Client;
};

} // namespace

TEST_F(ListingServiceTest, DescribedServerIsPublishedToldWhereItIsListedAndDroppedWhenItGoes)
{
    EXPECT_EQ(ListFile(), "{\"servers\":[\n]}\n");
    m_Client.SendToAll(Bytes{1, 2, 2, 'C', 'y', 0});
    m_Client.SendToAll(Description());
    m_Client.SendToAll(Bytes{2, 0});
    ASSERT_TRUE(PollUntil([this] { return HasLine("127.0.0.1 2 slot=0"); }));

    EXPECT_TRUE(HasLine("127.0.0.1 1 player=2 \"Cy\" \"\""));
    EXPECT_TRUE(HasLine("127.0.0.1 0 flags=13 game=\"rivo:one\" protocol=29 port=22010 maxplayers=16 players=[0 "
                        "\"Ann\" \"rivo:one\"] name=\"Test\" mode=\"Race\" minversion=1.0.0"));
    EXPECT_EQ(ListFile(), "{\"servers\":[\n"
                          "{\"address\":\"127.0.0.1\",\"port\":22010,\"name\":\"Test\",\"mode\":\"Race\",\"game\":"
                          "\"rivo:one\",\"password\":false,\"maxplayers\":16,\"minversion\":\"1.0.0\",\"players\":[]}\n"
                          "]}\n");
    EXPECT_FALSE(std::filesystem::exists(m_Directory.path / "htdocs/servers.json.new"));
    ASSERT_TRUE(PollUntil([this] { return !m_Client.m_Received.empty(); }));
    EXPECT_EQ(m_Client.m_Received,
              std::vector<Bytes>{CWireBytes().Value<uint8_t>(5).Value<uint8_t>(3).String("Listed as 127.0.0.1:22010")});

    m_Client.Stop();
    ASSERT_TRUE(PollUntil([this] { return ListFile() == "{\"servers\":[\n]}\n"; }));
}

TEST_F(ListingServiceTest, MalformedMessagesAreReportedAndTheConnectionGoesOn)
{
    for (const Bytes& message : {Bytes{}, Bytes{7, 1}, Bytes{0, 13, 1}, Bytes{3, 9, 'x'}})
        m_Client.SendToAll(message);
    m_Client.SendToAll(Bytes{3, 1, 'x'});
    ASSERT_TRUE(PollUntil([this] { return HasLine("127.0.0.1 3 mode=\"x\""); }));
    for (size_t size : {0, 2, 3})
        EXPECT_TRUE(HasLine("Malformed message from 127.0.0.1 (" + std::to_string(size) + " bytes)")) << size;
    EXPECT_FALSE(m_Client.m_bClosed);
}

// The listing service over loopback, with a WebSocket client in the test standing
// in for a game server: the list file it publishes as servers come and go, the
// log line it sends back, and malformed messages that are reported and skipped.

#include "DescriptionBytes.h"

#include "Listing/ListingService.h"

#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/WebSocketTestClient.h"
#include "TestSupport/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ListingTest;
using namespace VortanListing;

namespace
{

// Each test gets a fresh temporary directory and log capture, a service that writes its list file
// inside that directory, and a client already connected to the service over its subprotocol.
class ListingServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The client URL is built from GetPort after Start(0), so the test does not depend on any
        // fixed port.
        ASSERT_TRUE(m_Service.Start(0));
        // Passing the service lets it be polled while the client waits for the handshake, since
        // both run on this one thread.
        ASSERT_TRUE(m_Client.ConnectAndWait("ws://127.0.0.1:" + std::to_string(m_Service.GetPort()) + "/",
                                            CListingService::SUBPROTOCOL, &m_Service));
    }

    // Polls both sides until the condition holds.
    bool PollUntil(const std::function<bool()>& condition) { return m_Client.PollUntil(condition, &m_Service); }
    // A line matches only if it equals a whole captured log line; a substring is not enough.
    bool HasLine(const std::string& line) const
    {
        return std::find(m_Log.Lines().begin(), m_Log.Lines().end(), line) != m_Log.Lines().end();
    }
    std::string ListFile() const { return FileTest::ReadRealFile(m_Directory.path / "htdocs/servers.json"); }

    FileTest::TempDirectory m_Directory;
    CLogCapture m_Log;
    // Members are initialised in declaration order, so m_Directory must stay declared above
    // m_Service, whose initialiser reads m_Directory.path.
    CListingService m_Service{m_Directory.path / "htdocs/servers.json"};
    CWebSocketTestClient m_Client;
};

} // namespace

TEST_F(ListingServiceTest, DescribedServerIsPublishedToldWhereItIsListedAndDroppedWhenItGoes)
{
    // The list file exists with an empty array before any server has described itself.
    EXPECT_EQ(ListFile(), "{\"servers\":[\n]}\n");
    m_Client.SendToAll(Bytes{1, 2, 2, 'C', 'y', 0});
    m_Client.SendToAll(Description());
    m_Client.SendToAll(Bytes{2, 0});
    // The test waits only for the log line of the last message, then checks the lines of the two
    // earlier messages directly.
    ASSERT_TRUE(PollUntil([this] { return HasLine("127.0.0.1 2 slot=0"); }));

    EXPECT_TRUE(HasLine("127.0.0.1 1 player=2 \"Cy\" \"\""));
    EXPECT_TRUE(HasLine("127.0.0.1 0 flags=15 game=\"rivo:one\" protocol=29 port=22010 maxplayers=16 players=[0 "
                        "\"Ann\" \"rivo:one\", 3 \"Bob\" \"rivo:two\"] name=\"Test\" mode=\"Race\" minversion=1.2.3"));
    // Ann in slot 0 is in the logged description but not in the list, after the message that was
    // logged as slot=0.
    EXPECT_EQ(ListFile(), "{\"servers\":[\n"
                          "{\"address\":\"127.0.0.1\",\"port\":22010,\"name\":\"Test\",\"mode\":\"Race\",\"game\":"
                          "\"rivo:one\",\"password\":true,\"maxplayers\":16,\"minversion\":\"1.2.3\",\"players\":["
                          "{\"slot\":3,\"name\":\"Bob\",\"game\":\"rivo:two\"}]}\n"
                          "]}\n");
    // No servers.json.new file may be left beside the published list.
    EXPECT_FALSE(std::filesystem::exists(m_Directory.path / "htdocs/servers.json.new"));
    ASSERT_TRUE(PollUntil([this] { return !m_Client.m_Messages.empty(); }));
    // The reply holds the bytes 5 and 3, then the text, which carries the port from the
    // description (22010) rather than the connection's own port.
    EXPECT_EQ(m_Client.m_Messages,
              std::vector<Bytes>{CWireBytes().Value<uint8_t>(5).Value<uint8_t>(3).String("Listed as 127.0.0.1:22010")});

    // Stopping the client stands for the game server going away, and the service must then publish
    // an empty list again.
    m_Client.Stop();
    ASSERT_TRUE(PollUntil([this] { return ListFile() == "{\"servers\":[\n]}\n"; }));
}

TEST_F(ListingServiceTest, MalformedMessagesAreReportedAndTheConnectionGoesOn)
{
    // These are four malformed messages: an empty one (0 bytes), one of 2 bytes and two of 3
    // bytes.
    for (const Bytes& message : {Bytes{}, Bytes{7, 1}, Bytes{0, 13, 1}, Bytes{3, 9, 'x'}})
        m_Client.SendToAll(message);
    // A valid message is sent last; its log line shows that every earlier message was handled and
    // the connection is still up.
    m_Client.SendToAll(Bytes{3, 1, 'x'});
    ASSERT_TRUE(PollUntil([this] { return HasLine("127.0.0.1 3 mode=\"x\""); }));
    // Both 3-byte messages log the same line, so this loop checks three distinct sizes and cannot
    // tell one of them from two.
    for (size_t size : {0, 2, 3})
        EXPECT_TRUE(HasLine("Malformed message from 127.0.0.1 (" + std::to_string(size) + " bytes)")) << size;
    EXPECT_EQ(m_Client.m_Disconnects, 0);
}

/*
 * Tests the WebSocket connection class by subclassing it as a recording server and driving it from
 * a test client over loopback. The recorder counts connects and disconnects and stores every
 * packet that reaches OnPacket; it can also echo a packet back or stop itself from inside that
 * callback. Client and server run on the test's thread, so each wait is a PollUntil that is also
 * given the server whenever server events must be handled during the wait. The cases cover which
 * frames count as packets, where replies go, sends queued before the handshake, stopping inside a
 * notification, subprotocol choice, refused or malformed connects, and plain HTTP on the same
 * port.
 */
#include "Web/WebConnection.h"

#include "TestSupport/WebSocketTestClient.h"

#include "Engine/Stream.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Bytes = CWebSocketTestClient::Bytes;

// Listens on a free port and records every packet; can answer or stop from inside
// the notification.
class CRecordingServer : public CWebConnection
{
public:
    // One message as OnPacket received it: its id and only the bytes that were still unread in the
    // payload stream.
    struct SPacket
    {
        uint32_t id;
        Bytes payload;
    };

    // Builds the address from the port chosen by Listen(0), so tests never depend on a fixed port.
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(GetPort()) + "/"; }

    std::vector<SPacket> m_Packets;
    int m_Connects = 0;
    int m_Disconnects = 0;
    bool m_bEcho = false;
    bool m_bStopOnPacket = false;
    // Holds IsRunning() as it read straight after Stop() inside OnPacket, so a test can see
    // whether the stop took effect at once.
    bool m_bRunningAfterStop = false;

protected:
    void OnPacket(CWebPeer& peer, uint32_t id, Tessel3D::Stream& payload) override
    {
        Bytes bytes;
        // Reads from the current position to the end, so bytes already consumed before the
        // callback are not recorded; an empty payload gives an empty vector.
        Tessel3D::ReadExactly(&payload, payload.GetSize() - payload.Tell(), bytes);
        m_Packets.push_back({id, bytes});
        if (m_bEcho)
            Send(peer, bytes);
        if (m_bStopOnPacket)
        {
            // Stop() is called while the server is still dispatching this packet; the test expects
            // IsRunning() to stay true until that poll returns.
            Stop();
            m_bRunningAfterStop = IsRunning();
        }
    }
    void OnConnected(CWebPeer&) override { ++m_Connects; }
    void OnDisconnected(CWebPeer&) override { ++m_Disconnects; }
};

class WebConnectionTest : public testing::Test
{
protected:
    // Port 0 lets the system pick a free port, and GetPort() later reports it.
    void SetUp() override { ASSERT_TRUE(m_Server.Listen(0)); }

    // Passing the server lets its events be handled while the client waits for its own handshake.
    bool ConnectClient() { return m_Client.ConnectAndWait(m_Server.Url(), {}, &m_Server); }

    CRecordingServer m_Server;
    CWebSocketTestClient m_Client;
};

TEST_F(WebConnectionTest, OnlyGameFramedMessagesReachOnPacket)
{
    ASSERT_TRUE(ConnectClient());
    m_Client.SendPacket(7, {1, 2, 3});
    m_Client.SendPacket(8, {4}, false);                                  // no 0x86
    m_Client.SendToAll(Bytes{0x86, 0x02, 0x34, 0x52, 0x55, 9, 0, 0, 0}); // wrong signature
    m_Client.SendToAll(Bytes{0x86, 0x02, 0x34, 0x52});                   // cut short
    m_Client.SendPacket(0x01020304, {});
    // Waiting for two packets and then checking for exactly two shows that the three malformed
    // messages were dropped and did not close the connection, because the well-formed packet sent
    // after them still arrives.
    ASSERT_TRUE(m_Client.PollUntil([&] { return m_Server.m_Packets.size() >= 2; }, &m_Server));
    ASSERT_EQ(m_Server.m_Packets.size(), 2u);
    EXPECT_EQ(m_Server.m_Packets[0].id, 7u);
    EXPECT_EQ(m_Server.m_Packets[0].payload, (Bytes{1, 2, 3}));
    EXPECT_EQ(m_Server.m_Packets[1].id, 0x01020304u);
    EXPECT_EQ(m_Server.m_Connects, 1);
}

TEST_F(WebConnectionTest, RepliesGoToTheSender)
{
    m_Server.m_bEcho = true;
    ASSERT_TRUE(ConnectClient());
    m_Client.SendPacket(1, {5, 6});
    ASSERT_TRUE(m_Client.PollUntil([&] { return !m_Client.m_Messages.empty(); }, &m_Server));
    EXPECT_EQ(m_Client.m_Messages[0], (Bytes{5, 6}));
}

TEST_F(WebConnectionTest, MessagesSentWhileConnectingGoOutAfterTheHandshake)
{
    // Connect does not wait, so the packet below is handed over before the handshake completes and
    // must be held until it finishes.
    ASSERT_TRUE(m_Client.Connect(m_Server.Url(), {}, {}));
    m_Client.SendPacket(3, {42});
    ASSERT_TRUE(m_Client.PollUntil([&] { return !m_Server.m_Packets.empty(); }, &m_Server));
    EXPECT_EQ(m_Server.m_Packets[0].payload, Bytes{42});
}

TEST_F(WebConnectionTest, StopInsideANotificationWaitsForThePollToEnd)
{
    m_Server.m_bStopOnPacket = true;
    ASSERT_TRUE(ConnectClient());
    m_Client.SendPacket(1, {});
    m_Client.SendPacket(2, {});
    // Both packets are sent but the first one stops the server, so the second is never handed to
    // OnPacket.
    ASSERT_TRUE(m_Client.PollUntil([&] { return !m_Server.IsRunning(); }, &m_Server));
    EXPECT_TRUE(m_Server.m_bRunningAfterStop);
    EXPECT_EQ(m_Server.m_Packets.size(), 1u); // the poll ended with the stop
    // The server is no longer running, so only the client is polled while it waits for the close.
    EXPECT_TRUE(m_Client.PollUntil([&] { return m_Client.m_Disconnects == 1; }));
    EXPECT_EQ(m_Server.m_Disconnects, 0); // a stop tells nobody
}

TEST_F(WebConnectionTest, ClosedPeersAreReportedOnce)
{
    ASSERT_TRUE(ConnectClient());
    m_Client.Stop();
    ASSERT_TRUE(m_Client.PollUntil([&] { return m_Server.m_Disconnects == 1; }, &m_Server));
    // With no peers left, SendToAll still reports success.
    EXPECT_TRUE(m_Server.SendToAll(Bytes{1})); // to nobody now
}

TEST(WebConnectionSubprotocolTest, ListenerSelectsItsSubprotocolAndRefusesOthers)
{
    CRecordingServer server;
    // The second argument is the subprotocol this listener selects.
    ASSERT_TRUE(server.Listen(0, "ws_test"));
    CWebSocketTestClient offering;
    EXPECT_TRUE(offering.ConnectAndWait(server.Url(), "ws_test", &server));
    CWebSocketTestClient other;
    // A client that offers a different subprotocol fails to connect and sees exactly one
    // disconnect, and the server counts no connect for it.
    EXPECT_FALSE(other.ConnectAndWait(server.Url(), "ws_other", &server));
    EXPECT_EQ(other.m_Disconnects, 1);
    EXPECT_EQ(server.m_Connects, 1);
}

TEST(WebConnectionConnectTest, RefusedConnectionIsReportedAsDisconnected)
{
    uint16_t port;
    {
        // Scoped so the listener closes before the client connects, leaving a port on which
        // nothing listens.
        CRecordingServer closed;
        ASSERT_TRUE(closed.Listen(0));
        port = closed.GetPort();
    }
    CWebSocketTestClient client;
    EXPECT_FALSE(client.ConnectAndWait("ws://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_EQ(client.m_Disconnects, 1);
    // A scheme other than ws, and extra header text that contains a line without a colon, make
    // Connect fail at once.
    EXPECT_FALSE(client.Connect("http://127.0.0.1/", {}, {}));
    EXPECT_FALSE(client.Connect("ws://127.0.0.1/", {}, "A: b\r\nEvil\r\n"));
}

TEST(WebConnectionHttpTest, PlainRequestsOnTheListenedPortGetTheSignature)
{
    CRecordingServer server;
    ASSERT_TRUE(server.Listen(0));

    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.GetPort()});
    boost::asio::write(socket, boost::asio::buffer(std::string("GET /SIG HTTP/1.1\r\nHost: x\r\n\r\n")));
    std::string answer;
    CWebSocketTestClient poller;
    // The raw socket is read without blocking, only as many bytes as are available, while the
    // server is polled to produce the answer; the loop ends on the expected tail or on a socket
    // error.
    poller.PollUntil(
        [&]
        {
            char block[512];
            boost::system::error_code error;
            size_t available = socket.available(error);
            if (available > 0)
                answer.append(block, socket.read_some(boost::asio::buffer(block, std::min(available, sizeof(block)))));
            return answer.ends_with("TRMP") || error;
        },
        &server);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_TRUE(answer.ends_with("\r\n\r\nTRMP")) << answer;
}

} // namespace

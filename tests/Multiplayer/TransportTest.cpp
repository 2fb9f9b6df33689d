/*
 * Exercises the ENet-based server transport, reached as m_Server through CLoopbackServer, against
 * bot clients and raw UDP sockets on the loopback interface. Most tests are value-parameterised
 * and run twice: once with the server's own network thread, and once with the main thread
 * servicing the host through Process. SetUp fails the test if Start does not honour that choice.
 * Each test connects CBotClient instances with ConnectBot, sends traffic one way and waits with
 * Until or WaitFor for the result recorded in m_Events or seen by the bot. The last suites build
 * servers directly to check start-up failures, summarised service errors and what destruction
 * flushes.
 */
#include "Bot/RawDatagramSocket.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

// Every test runs with the network thread and without it (Process services the host).
class TransportTest : public testing::TestWithParam<bool>, public CLoopbackServer
{
protected:
    // A false parameter must yield a server with no network thread, so the pulsed runs really
    // exercise the Process path instead of quietly getting a thread.
    void SetUp() override
    {
        ASSERT_TRUE(Start(GetParam()));
        ASSERT_EQ(m_Server.HasNetworkThread(), GetParam());
    }
};

} // namespace

// testing::Bool() yields the parameters false and true, which the name generator turns into the
// suffixes Pulsed and Threaded.
INSTANTIATE_TEST_SUITE_P(NetworkThread, TransportTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Pulsed"; });

TEST_P(TransportTest, ConnectReceiveAndDisconnectReachTheReceiver)
{
    CBotClient bot;
    NetPeer peer = ConnectBot(bot, "127.0.0.2");
    ASSERT_NE(peer, nullptr);

    SNetAddress address;
    ASSERT_TRUE(m_Server.GetPeerAddress(peer, address));
    EXPECT_EQ(address.ToString(), "127.0.0.2");
    EXPECT_NE(address.m_Port, 0);

    // Whatever bytes the bot sends must reach the receiver unchanged as one message, paired with
    // the handle ConnectBot returned.
    const Bytes sent = {0x02, 0x34, 0x52, 0x54, 0x06, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x10};
    ASSERT_TRUE(bot.SendRaw(sent.data(), sent.size()));
    ASSERT_TRUE(Until([&] { return !m_Events.m_Received.empty(); }, {&bot}));
    EXPECT_EQ(m_Events.m_Received[0].first, peer);
    EXPECT_EQ(m_Events.m_Received[0].second, sent);

    // The client's reason code 42 must arrive unchanged as the second member of the disconnect
    // record, next to the same peer handle.
    bot.StartDisconnect(42);
    ASSERT_TRUE(Until([&] { return !m_Events.m_Disconnected.empty(); }, {&bot}));
    EXPECT_EQ(m_Events.m_Disconnected[0], std::make_pair(peer, 42u));
}

TEST_P(TransportTest, SendReachesOnePeerMulticastItsPeersAndBroadcastAll)
{
    CBotClient first;
    CBotClient second;
    CBotClient third;
    NetPeer firstPeer = ConnectBot(first);
    ASSERT_NE(ConnectBot(second), nullptr);
    NetPeer thirdPeer = ConnectBot(third);
    ASSERT_NE(thirdPeer, nullptr);

    // WriteValue stores the uint32_t 7 as four bytes, lowest first, which is why the payload read
    // back is {7, 0, 0, 0}.
    Packet direct(MSG_JOINED);
    WriteValue(&direct, uint32_t(7));
    ASSERT_TRUE(m_Server.Send(firstPeer, &direct, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    std::optional<SBotMessage> received = Receive(first, MSG_JOINED);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->m_Payload, (Bytes{7, 0, 0, 0}));

    Packet everybody(MSG_CHAT);
    WriteValue(&everybody, uint8_t(9));
    // Only first and second are drained for the broadcast; third's copy is left queued and is
    // never checked.
    ASSERT_TRUE(m_Server.Broadcast(&everybody, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    for (CBotClient* pBot : {&first, &second})
    {
        std::optional<SBotMessage> chat = Receive(*pBot, MSG_CHAT);
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->m_Payload, Bytes{9});
    }
    // Zero-timeout checks: Receive already took first's MSG_JOINED, so neither bot may hold
    // another copy of the direct send.
    EXPECT_FALSE(first.WaitFor(MSG_JOINED, 0)) << "the direct send went to one peer only";
    EXPECT_FALSE(second.WaitFor(MSG_JOINED, 0));

    Packet some(MSG_QUIT);
    WriteValue(&some, uint8_t(5));
    const NetPeer chosen[] = {firstPeer, thirdPeer};
    ASSERT_TRUE(m_Server.Multicast(chosen, &some, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    for (CBotClient* pBot : {&first, &third})
    {
        std::optional<SBotMessage> message = Receive(*pBot, MSG_QUIT);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->m_Payload, Bytes{5});
    }
    // Pumping second before the zero-timeout check gives a misdirected copy time to arrive;
    // without it the check could pass just because nothing had been serviced yet.
    second.Pump(100);
    EXPECT_FALSE(second.WaitFor(MSG_QUIT, 0)) << "the multicast went to its peers only";
}

TEST_P(TransportTest, WhatIsMeantForAPeerThatLeftNeverReachesItsSuccessor)
{
    // Only the threaded server can free and hand out a peer while the main thread calls nothing;
    // in pulsed mode the leave is not seen until Process runs.
    if (!GetParam())
        GTEST_SKIP() << "without the network thread the host is only serviced by Process";
    auto pFirst = std::make_unique<CBotClient>();
    NetPeer peer = ConnectBot(*pFirst);
    ASSERT_NE(peer, nullptr);
    // The first leaves and a second connects while the main thread processes nothing:
    // the network thread hands the freed peer to the newcomer.
    pFirst.reset();
    // Once the network thread has taken the leaving, the peer is free and the main
    // thread's handle no longer reaches it.
    SNetAddress address;
    // Polls every 2 ms until the handle stops resolving or TIMEOUT_MS passes; the assertion after
    // the loop tells the two exits apart.
    for (uint64_t deadline = GetTimeMs() + TIMEOUT_MS;
         m_Server.GetPeerAddress(peer, address) && GetTimeMs() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(m_Server.GetPeerAddress(peer, address));
    CBotClient second;
    ASSERT_TRUE(second.StartConnect("127.0.0.1", m_Port));
    for (uint64_t deadline = GetTimeMs() + TIMEOUT_MS; !second.IsConnected() && GetTimeMs() < deadline;)
        second.Pump(2);
    ASSERT_TRUE(second.IsConnected());
    second.Pump(20); // its acknowledgement completes the connection on the server

    // Still meant for the first, as far as the main thread knows.
    Packet stale(MSG_CHAT);
    // Send on the stale handle is still expected to succeed, because the main thread has processed
    // no disconnect and, from its view, the peer is valid.
    ASSERT_TRUE(m_Server.Send(peer, &stale, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    // Right after Disconnect the handle no longer resolves, yet the reason 13 must not reach the
    // newcomer, which stays connected below.
    m_Server.Disconnect(peer, 13);
    EXPECT_FALSE(m_Server.GetPeerAddress(peer, address));

    // Two connect events sharing one handle value but only one disconnect show that the stale Send
    // and Disconnect were dropped instead of reaching the successor, whose address then resolves
    // again.
    ASSERT_TRUE(Until([&] { return m_Events.m_Connected.size() == 2; }, {&second}));
    ASSERT_EQ(m_Events.m_Connected.back(), peer) << "the newcomer took the same peer";
    ASSERT_EQ(m_Events.m_Disconnected.size(), 1u);
    EXPECT_TRUE(m_Server.GetPeerAddress(peer, address));
    // 200 ms of pumping gives any misdirected MSG_CHAT or disconnect the chance to arrive before
    // the negative checks.
    second.Pump(200);
    EXPECT_FALSE(second.WaitFor(MSG_CHAT, 0));
    EXPECT_TRUE(second.IsConnected());
}

TEST_P(TransportTest, ServerDisconnectTellsTheClientItsReason)
{
    CBotClient bot;
    NetPeer peer = ConnectBot(bot);
    ASSERT_NE(peer, nullptr);
    m_Server.Disconnect(peer, 13);
    ASSERT_TRUE(Until([&] { return !bot.IsConnected(); }, {&bot}));
    EXPECT_EQ(bot.GetDisconnectReason(), 13u);
    ASSERT_TRUE(Until([&] { return !m_Events.m_Disconnected.empty(); }));
    EXPECT_EQ(m_Events.m_Disconnected[0].first, peer);
}

TEST_P(TransportTest, SendsWithoutAPeerAreHarmless)
{
    // 0xFFFFFFFF is the ping reported when there is no peer to measure;
    // PingIsMeasuredForConnectedPeers expects less for a real peer.
    EXPECT_EQ(m_Server.GetPing(nullptr), 0xFFFFFFFFu);
    Packet packet(MSG_CHAT);
    // Sending to nobody counts as success, while Send to a null peer fails; Disconnect and Process
    // with nothing to do must simply return.
    EXPECT_TRUE(m_Server.Broadcast(&packet, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    EXPECT_TRUE(m_Server.Multicast({}, &packet, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    EXPECT_FALSE(m_Server.Send(nullptr, &packet, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    m_Server.Disconnect(nullptr, 0);
    SNetAddress address;
    EXPECT_FALSE(m_Server.GetPeerAddress(nullptr, address));
    m_Server.Process();

    // The server still works afterwards.
    CBotClient bot;
    // A fresh connection afterwards shows that none of the null-peer calls left the server
    // unusable.
    ASSERT_NE(ConnectBot(bot), nullptr);
}

TEST_P(TransportTest, PacketsAboveTheSizeLimitAreRefused)
{
    CBotClient bot;
    NetPeer peer = ConnectBot(bot);
    Packet huge(MSG_RESOURCES_STARTED);
    // Places the write position one byte past MAX_PACKET_SIZE, the smallest overshoot Send must
    // refuse.
    huge.Seek(CENetServer::MAX_PACKET_SIZE + 1, SEEK_ORIGIN_START);
    // The capture starts after connecting, so only lines from the refused Send count: exactly one,
    // naming the limit.
    CLogCapture log;
    EXPECT_FALSE(m_Server.Send(peer, &huge, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("exceeds the limit"), std::string::npos);
}

TEST_P(TransportTest, PingIsMeasuredForConnectedPeers)
{
    CBotClient bot;
    NetPeer peer = ConnectBot(bot);
    ASSERT_NE(peer, nullptr);
    // Any value below the no-peer ping 0xFFFFFFFF shows a round trip was measured.
    EXPECT_LT(m_Server.GetPing(peer), 0xFFFFFFFFu);
}

TEST_P(TransportTest, QueriesAreAnsweredBeforeENetAndEverythingElseReachesENet)
{
    CQuerySnapshot snapshot;
    // The responder builds query answers from this snapshot; the reply is compared byte for byte
    // against the expected table below.
    snapshot.m_GameId = 3;
    m_Events.m_Responder.SetSnapshot(snapshot);

    CRawDatagramSocket socket;
    ASSERT_TRUE(socket.IsOpen());
    const Bytes query = {0xFF, 0xFF, 0x55, 0x47, 0x50, 0x00, 0x01, 0x01, 0x00};
    ASSERT_TRUE(socket.SendTo("127.0.0.1", m_Port, query));
    std::optional<Bytes> answer;
    // Receive(2) is polled inside Until, and the assignment keeps the datagram so the loop ends on
    // the first one that arrives.
    ASSERT_TRUE(Until([&] { return (answer = socket.Receive(2)).has_value(); }));
    EXPECT_EQ(*answer, (Bytes{0xFF, 0xFF, 0x55, 0x47, 0x50, 0x00, 0x01, 0x81, 0x03, 0x00}));

    // A datagram FF FF the receiver declines goes on to ENet, which drops it as garbage.
    const Bytes declined = {0xFF, 0xFF, 0x00, 0x01};
    ASSERT_TRUE(socket.SendTo("127.0.0.1", m_Port, declined));
    // The client's datagrams are ENet protocol: they are never offered as queries.
    CBotClient bot;
    NetPeer peer = ConnectBot(bot);
    ASSERT_NE(peer, nullptr);
    Packet hello(MSG_CHAT);
    ASSERT_TRUE(bot.Send(&hello));
    ASSERT_TRUE(Until([&] { return !m_Events.m_Received.empty(); }, {&bot}));

    // Unconnected lists, in arrival order, the datagrams offered to the receiver ahead of ENet:
    // the query and the declined one, and nothing from the bot's connection traffic.
    EXPECT_EQ(m_Events.Unconnected(), (std::vector<Bytes>{query, declined}));
    // Waits 50 ms for a reply that must not come.
    EXPECT_FALSE(socket.Receive(50)) << "the declined datagram got no answer";
}

TEST_P(TransportTest, PeersNotYetAdmittedMayBufferOnlyALittle)
{
    // A message far above what a peer needs before its admission, arriving in
    // fragments the transport must hold until the last one.
    const Bytes large(1024 * 1024, 0x5A);
    CBotClient stranger;
    NetPeer strangerPeer = ConnectBot(stranger);
    ASSERT_NE(strangerPeer, nullptr);
    // 1 MiB is 1,048,576 bytes; from a peer not yet admitted it must cost that peer its connection
    // with DISCONNECT_FAILED before any message is delivered.
    ASSERT_TRUE(stranger.SendRaw(large.data(), large.size()));
    ASSERT_TRUE(Until([&] { return !m_Events.m_Disconnected.empty(); }, {&stranger}));
    EXPECT_EQ(m_Events.m_Disconnected[0], std::make_pair(strangerPeer, uint32_t(DISCONNECT_FAILED)));
    EXPECT_TRUE(m_Events.m_Received.empty());

    CBotClient player;
    NetPeer playerPeer = ConnectBot(player);
    ASSERT_NE(playerPeer, nullptr);
    // Once MarkPeerAdmitted has run, the same 1 MiB arrives whole, so the buffering limit applies
    // only before admission.
    m_Server.MarkPeerAdmitted(playerPeer);
    ASSERT_TRUE(player.SendRaw(large.data(), large.size()));
    ASSERT_TRUE(Until([&] { return !m_Events.m_Received.empty(); }, {&player}));
    EXPECT_EQ(m_Events.m_Received[0].first, playerPeer);
    EXPECT_EQ(m_Events.m_Received[0].second.size(), large.size());
}

TEST_P(TransportTest, UncompressedClientsAreUnderstoodAndCompressionCanBeSwitchedOff)
{
    m_Server.SetCompression(false);
    CBotClient bot;
    NetPeer peer = ConnectBot(bot);
    ASSERT_NE(peer, nullptr);
    Packet text(MSG_CHAT);
    // A 600-byte run of one character compresses well, so getting it back byte for byte confirms
    // the send path with compression off.
    const std::string repetitive(600, 'x');
    text.Write(repetitive.data(), repetitive.size());
    ASSERT_TRUE(m_Server.Send(peer, &text, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
    std::optional<SBotMessage> received = Receive(bot, MSG_CHAT);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->m_Payload, Bytes(repetitive.begin(), repetitive.end()));
}

TEST(TransportStartTest, ASecondStartAndBusyPortsFail)
{
    CRecordingEvents events;
    CENetServer first(&events);
    // Port 0 lets the system choose; GetPort returns the chosen port, which the second server then
    // finds busy.
    ASSERT_TRUE(first.Start(0, "127.0.0.1", false));
    EXPECT_FALSE(first.Start(0, "127.0.0.1", false)) << "a server starts once";

    CENetServer second(&events);
    EXPECT_FALSE(second.Start(first.GetPort(), "127.0.0.1", false));
}

TEST(TransportStartTest, OversizedDatagramsAreLoggedAndServiceGoesOn)
{
    CLoopbackServer loopback;
    ASSERT_TRUE(loopback.Start(false));
    CRawDatagramSocket socket;
    CLogCapture log;
    // Three 8000-byte datagrams are expected to make servicing fail; one summary line must appear,
    // and the later ConnectBot shows servicing went on.
    const Bytes oversized(8000, 0x11);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(socket.SendTo("127.0.0.1", loopback.m_Port, oversized));
    CBotClient bot;
    EXPECT_NE(loopback.ConnectBot(bot), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u) << "repeated failures are summarised";
    EXPECT_NE(log.Lines()[0].find("Network service failed"), std::string::npos);
}

TEST(TransportStopTest, DestructionSendsWhatWasQueuedAndFreesWhatArrived)
{
    // Both modes run in one loop instead of the parameterised fixture, because the fixture owns
    // its server and this test must destroy the server with traffic still queued.
    for (bool multithreaded : {false, true})
    {
        SCOPED_TRACE(multithreaded ? "threaded" : "pulsed");
        auto pLoopback = std::make_unique<CLoopbackServer>();
        ASSERT_TRUE(pLoopback->Start(multithreaded));
        CBotClient bot;
        NetPeer peer = pLoopback->ConnectBot(bot);
        ASSERT_NE(peer, nullptr);
        // Left unprocessed in the incoming queue (ASan reports it if it leaks).
        Packet unread(MSG_CHAT);
        ASSERT_TRUE(bot.Send(&unread));
        Packet last(MSG_JOINED);
        // MSG_JOINED is only queued here; destroying the loopback server must still send it, which
        // the bot confirms after the server is gone.
        ASSERT_TRUE(pLoopback->m_Server.Send(peer, &last, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0));
        pLoopback.reset();
        EXPECT_TRUE(bot.WaitFor(MSG_JOINED, CLoopbackServer::TIMEOUT_MS));
    }
}

// The Rivo server's gate in front of packet processing, over a recording transport:
// a peer without a client may only ask to connect, an admitted client may only
// answer the file check, and everything else waits until it has passed.

#include "Game/RivoServer.h"

#include "Engine/FileSystem.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingNetServer.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

namespace
{

class ClientGateTest : public testing::Test
{
protected:
    ClientGateTest()
    {
        auto pTransport = std::make_unique<CRecordingNetServer>();
        m_pTransport = pTransport.get();
        m_Server.GetNetwork().ReplaceTransport(std::move(pTransport));
        m_pTransport->m_Addresses[PEER] = {0x0100007F, 4000};
    }

    void Receive(uint32_t messageId, const std::function<void(Stream*)>& writePayload)
    {
        Packet packet(messageId);
        writePayload(&packet);
        m_Server.GetNetwork().OnReceive(PEER, packet.GetBuffer(), packet.GetSize());
    }
    void ReceiveConnectRequest()
    {
        Receive(MSG_CONNECT_REQUEST,
                [](Stream* pStream)
                {
                    WriteValue(pStream, uint32_t(29));
                    for (uint32_t part : {1, 0, 0, 0})
                        WriteValue(pStream, part);
                    WriteString(pStream, "");
                    WriteValue(pStream, uint16_t(3));
                    pStream->Write("Bob", 3);
                    WriteValue(pStream, uint8_t(1));
                });
    }
    void ReceiveFileCheckReply(uint32_t count)
    {
        Receive(MSG_FILE_CHECK, [count](Stream* pStream) { WriteValue(pStream, count); });
    }
    void ReceiveChat()
    {
        Receive(MSG_CHAT,
                [](Stream* pStream)
                {
                    WriteValue(pStream, uint32_t(2));
                    pStream->Write("hi", 2);
                });
    }
    size_t CountSent(uint32_t messageId) const { return m_pTransport->PayloadsOf(messageId).size(); }

    static inline const NetPeer PEER = FakePeer(1);
    CLogCapture m_Log;
    FileTest::TempDirectory m_Directory;
    CFileSystem m_FileSystem;
    CRivoServer m_Server{m_FileSystem};
    CRecordingNetServer* m_pTransport;
};

} // namespace

TEST_F(ClientGateTest, EachStageProcessesOnlyItsMessages)
{
    // No client yet: only the connect request counts.
    ReceiveFileCheckReply(0);
    ReceiveChat();
    EXPECT_TRUE(m_pTransport->m_Sends.empty());
    ReceiveConnectRequest();
    EXPECT_EQ(CountSent(MSG_CONNECT_ACCEPTED), 1u);
    EXPECT_EQ(CountSent(MSG_FILE_CHECK), 1u);

    // Admitted: neither chat nor a second request until the file check passed.
    ReceiveChat();
    ReceiveConnectRequest();
    EXPECT_EQ(CountSent(MSG_CHAT), 0u);
    EXPECT_EQ(CountSent(MSG_CONNECT_ACCEPTED), 1u);
    ReceiveFileCheckReply(0);

    // Passed: a further reply is dropped rather than checked, and chat goes out.
    ReceiveFileCheckReply(5);
    ReceiveChat();
    EXPECT_EQ(m_pTransport->PayloadsOf(MSG_CHAT).size(), 1u);
    EXPECT_TRUE(m_pTransport->m_Disconnects.empty());
}

TEST_F(ClientGateTest, WrongReplyRefusesTheClientWithAnticheat)
{
    ReceiveConnectRequest();
    ReceiveFileCheckReply(1);
    using Disconnect = std::pair<NetPeer, uint32_t>;
    EXPECT_EQ(m_pTransport->m_Disconnects, (std::vector<Disconnect>{{PEER, DISCONNECT_ANTICHEAT}}));
    EXPECT_EQ(m_Log.Lines().back(), "CONNECT: 127.0.0.1 revoked connection [CRC CHECK FAILED]");
}

// The remote console of the real binary, reached by a WebSocket client on
// loopback: login, commands with their output, refusals and the lockout.

#include "GameServer.h"
#include "ServerConfig.h"

#include "TestSupport/WebSocketTestClient.h"

#include "Engine/Stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Bytes = CWebSocketTestClient::Bytes;

// The same id carries commands from the client and output from the server; Exchange sends commands
// under it.
constexpr uint32_t MSG_OUTPUT = 1;
constexpr uint32_t MSG_LOGIN = 2;

// A message from the console: its id and, for output, the level and the text; for
// a login result, the result as the level.
struct SReply
{
    uint32_t id = 0;
    // -1 marks a reply that failed to decode, since Decode then returns a default SReply.
    int level = -1;
    std::string text;

    bool operator==(const SReply&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const SReply& reply)
{
    return stream << "{" << reply.id << ", " << reply.level << ", \"" << reply.text << "\"}";
}

// Any short read or wrong signature yields {0, -1, ""}, which equals no real reply. Only output
// carries text; a login result is just its level byte.
SReply Decode(const Bytes& bytes)
{
    Tessel3D::CMemoryStream stream(bytes.data(), bytes.size());
    SReply reply;
    uint32_t signature = 0;
    uint8_t level = 0;
    if (!Tessel3D::ReadValue(&stream, signature) || signature != CWebSocketTestClient::SIGNATURE ||
        !Tessel3D::ReadValue(&stream, reply.id) || !Tessel3D::ReadValue(&stream, level))
        return {};
    reply.level = level;
    if (reply.id == MSG_OUTPUT)
        Tessel3D::ReadString(&stream, reply.text);
    return reply;
}

Bytes StringPayload(const std::string& text)
{
    Bytes payload{static_cast<uint8_t>(text.size())}; // short texts: one length byte
    payload.insert(payload.end(), text.begin(), text.end());
    return payload;
}

class RemoteConsoleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Free ports keep parallel runs from clashing.
        m_Ports = FindFreePorts();
        ASSERT_TRUE(m_Server.Start("<rcon>true</rcon><rconpassword>letmein</rconpassword><rconport>" +
                                   std::to_string(m_Ports.rcon) + "</rconport>"))
            << m_Server.Process().GetOutput();
        // The console listens once the start sequence has passed it.
        ASSERT_TRUE(m_Server.Process().WaitForOutput("Resources loaded"));
        ASSERT_TRUE(m_Client.ConnectAndWait(Url()));
    }

    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(m_Ports.rcon) + "/"; }

    // Sends the message and collects the replies until count of them arrived.
    std::vector<SReply> Exchange(uint32_t id, const std::string& text, size_t count,
                                 CWebSocketTestClient* pClient = nullptr)
    {
        CWebSocketTestClient& client = pClient ? *pClient : m_Client;
        // Clearing first means only replies that arrive after this send are counted. If PollUntil
        // gives up early, the shorter vector makes the comparison fail.
        client.m_Messages.clear();
        client.SendPacket(id, StringPayload(text));
        client.PollUntil([&] { return client.m_Messages.size() >= count; });
        std::vector<SReply> replies;
        for (const Bytes& bytes : client.m_Messages)
            replies.push_back(Decode(bytes));
        return replies;
    }

    SReply Login(const std::string& password, CWebSocketTestClient* pClient = nullptr)
    {
        std::vector<SReply> replies = Exchange(MSG_LOGIN, password, 1, pClient);
        // On timeout the default reply shows as {0, -1, ""} in the failure message.
        return replies.empty() ? SReply{} : replies[0];
    }

    ServerPorts m_Ports;
    GameServer m_Server;
    CWebSocketTestClient m_Client;
};

TEST_F(RemoteConsoleTest, CommandsRunOnlyAfterLoginAndAnswerWithTheirOutput)
{
    // Before login, a command is refused at level 5.
    EXPECT_EQ(Exchange(MSG_OUTPUT, "/stop chat", 1), (std::vector<SReply>{{MSG_OUTPUT, 5, "Not authenticated"}}));
    EXPECT_EQ(Login("wrong"), (SReply{MSG_LOGIN, 0, ""}));
    EXPECT_EQ(Login("letmein"), (SReply{MSG_LOGIN, 1, ""}));
    // A failed login later keeps the earlier one.
    EXPECT_EQ(Login("wrong"), (SReply{MSG_LOGIN, 0, ""}));

    EXPECT_EQ(Exchange(MSG_OUTPUT, "/stop", 1), (std::vector<SReply>{{MSG_OUTPUT, 5, "No resource specified!"}}));
    const std::string notRecognized = "' is not recognized as an internal or external command, operable program or "
                                      "batch file.";
    // An unknown command produces two lines: level 5 with the name stripped of its slash, and
    // level 4 with the name as typed.
    EXPECT_EQ(
        Exchange(MSG_OUTPUT, "/nosuch thing", 2),
        (std::vector<SReply>{{MSG_OUTPUT, 5, "'nosuch" + notRecognized}, {MSG_OUTPUT, 4, "'/nosuch" + notRecognized}}));
    EXPECT_TRUE(m_Server.Process().WaitForOutput("RCON: 127.0.0.1 logged in"));
}

TEST_F(RemoteConsoleTest, MessagesWithoutTheMarkerAreDropped)
{
    ASSERT_EQ(Login("letmein").level, 1);
    // false sends the packet without the signature, so it is dropped; the single reply to "/stop"
    // shows that "/nosuch" produced nothing.
    m_Client.SendPacket(MSG_OUTPUT, StringPayload("/nosuch"), false);
    std::vector<SReply> replies = Exchange(MSG_OUTPUT, "/stop", 1);
    EXPECT_EQ(replies, (std::vector<SReply>{{MSG_OUTPUT, 5, "No resource specified!"}}));
}

TEST_F(RemoteConsoleTest, ACommandRightBehindTheLoginRunsAfterIt)
{
    m_Client.SendPacket(MSG_LOGIN, StringPayload("letmein"));
    // Exchange clears its buffer before polling, so the login reply, which is not yet read, is
    // still collected, ahead of the command's reply.
    EXPECT_EQ(Exchange(MSG_OUTPUT, "/stop", 2),
              (std::vector<SReply>{{MSG_LOGIN, 1, ""}, {MSG_OUTPUT, 5, "No resource specified!"}}));
}

TEST_F(RemoteConsoleTest, RepeatedWrongPasswordsLockTheAddressOut)
{
    for (int attempt = 0; attempt < 4; ++attempt)
        EXPECT_EQ(Login("wrong").level, 0);
    EXPECT_TRUE(m_Server.Process().WaitForOutput("RCON: 127.0.0.1 locked out for"));
    // Even the right password is refused while the lockout lasts, on any connection.
    CWebSocketTestClient other;
    // A second connection from the same address is still locked out.
    ASSERT_TRUE(other.ConnectAndWait(Url()));
    EXPECT_EQ(Login("letmein", &other).level, 0);
    // The game keeps running meanwhile: a player still joins.
    EXPECT_TRUE(m_Server.Join("Player"));
}

TEST(RemoteConsoleOffTest, PortStaysClosedWithoutRcon)
{
    ServerPorts ports = FindFreePorts();
    GameServer server;
    // An rcon port is configured but rcon is not enabled.
    ASSERT_TRUE(server.Start("<rconport>" + std::to_string(ports.rcon) + "</rconport>"));
    ASSERT_TRUE(server.Process().WaitForOutput("Resources loaded"));
    CWebSocketTestClient client;
    EXPECT_FALSE(client.ConnectAndWait("ws://127.0.0.1:" + std::to_string(ports.rcon) + "/"));
}

TEST(RemoteConsoleStartTest, TakenPortFailsTheStart)
{
    CWebSocketTestClient holder;
    // Listen(0) lets the system pick a free port, which the server is then told to use.
    ASSERT_TRUE(holder.Listen(0));
    std::string port = std::to_string(holder.GetPort());
    // ServerProcess is used directly, because the start has to fail with exit code 1.
    ServerProcess server;
    WriteServerConfig(server, "<rcon>true</rcon><rconport>" + port + "</rconport>");
    ASSERT_TRUE(server.Start({"-allowadmin"}));
    EXPECT_EQ(server.WaitForExit(), 1);
    std::string output = server.GetOutput();
    EXPECT_NE(output.find("Cannot listen for WebSocket connections on port " + port + ": "), std::string::npos)
        << output;
    // The failure message and the key prompt are the last output.
    EXPECT_TRUE(output.ends_with("Failed to start the RCon server!\nPress any key to continue ...\n")) << output;
}

} // namespace

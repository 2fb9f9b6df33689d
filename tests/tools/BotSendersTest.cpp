/*
 * Checks that each CBotClient send method puts exactly the expected bytes on the wire. A table of
 * cases pairs a call on the client with the bytes the loopback server should receive. The helpers
 * build each expected frame from the common header, a four-byte little-endian id and the payload.
 * All cases share one connected client and run in table order. The edge cases are empty, long and
 * misdeclared nickname lengths, a digest count that disagrees with its list, and a raw send with
 * no framing at all.
 */
#include "Bot/BotClient.h"
#include "TestSupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

// Every framed message in the expected bytes begins with these four bytes; only the SendRaw case
// is compared without them.
const Bytes HEADER = {0x02, 0x34, 0x52, 0x54};

// The id is written as a little-endian 32-bit value whose upper three bytes are zero, so only ids
// below 256 can be expressed here, e.g. 200 gives 200,0,0,0; the payload follows unchanged.
Bytes Message(uint8_t id, Bytes payload)
{
    Bytes bytes = HEADER;
    bytes.insert(bytes.end(), {id, 0, 0, 0});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

struct SSendCase
{
    const char* m_Name;
    std::function<bool(CBotClient&)> m_Send;
    Bytes m_Expected;
};

// When the length is left empty, the expected bytes use the nickname's own size ("Al" gives 2,0),
// so the sender fills it in; a given length, such as 300 for "Al", is sent as is.
SConnectRequest Request(std::string nickname, std::optional<uint16_t> length = std::nullopt)
{
    SConnectRequest request;
    request.m_Version[1] = 2;
    request.m_Password = "pw";
    request.m_Nickname = std::move(nickname);
    request.m_NicknameLength = length;
    request.m_GameId = 5;
    return request;
}

Bytes ConnectBytes(const std::string& nickname, uint16_t length)
{
    Bytes payload = {29, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 'p', 'w'};
    // The length goes out as two little-endian bytes: 300 becomes 0x2C,0x01 and 256 becomes
    // 0x00,0x01, so lengths beyond one byte's range are not clipped.
    payload.push_back(static_cast<uint8_t>(length));
    payload.push_back(static_cast<uint8_t>(length >> 8));
    payload.insert(payload.end(), nickname.begin(), nickname.end());
    payload.push_back(5);
    return Message(1, payload);
}

} // namespace

TEST(BotSendersTest, EachClientMessageHasItsLayout)
{
    MD5Digest digest = ComputeMD5("abc", 3);
    Bytes digestBytes(digest.bytes, digest.bytes + 16);
    CArgumentArray arguments;
    arguments.AppendString("x");
    arguments.AppendInteger(7);

    const SSendCase cases[] = {
        {"connect request", [](CBotClient& b) { return b.SendConnectRequest(Request("Al")); }, ConnectBytes("Al", 2)},
        {"empty nickname", [](CBotClient& b) { return b.SendConnectRequest(Request("")); }, ConnectBytes("", 0)},
        {"31-byte nickname", [](CBotClient& b) { return b.SendConnectRequest(Request(std::string(31, 'n'))); },
         ConnectBytes(std::string(31, 'n'), 31)},
        {"256-byte nickname", [](CBotClient& b) { return b.SendConnectRequest(Request(std::string(256, 'n'))); },
         ConnectBytes(std::string(256, 'n'), 256)},
        {"lying nickname length", [](CBotClient& b) { return b.SendConnectRequest(Request("Al", 300)); },
         ConnectBytes("Al", 300)},
        {"file check reply", [&](CBotClient& b) { return b.SendFileCheckReply({digest}); },
         Message(149,
                 [&]
                 {
                     Bytes p = {1, 0, 0, 0};
                     p.insert(p.end(), digestBytes.begin(), digestBytes.end());
                     return p;
                 }())},
        {"file check reply with a wrong count", [&](CBotClient& b) { return b.SendFileCheckReply({}, 3); },
         Message(149, {3, 0, 0, 0})},
        {"ready", [](CBotClient& b) { return b.SendReady(); }, Message(3, {})},
        {"chat", [](CBotClient& b) { return b.SendChat("hi"); }, Message(6, {2, 0, 0, 0, 'h', 'i'})},
        {"command", [](CBotClient& b) { return b.SendCommand("kick", "Al"); },
         Message(7, {4, 0, 0, 0, 'k', 'i', 'c', 'k', 2, 0, 0, 0, 'A', 'l'})},
        {"network event", [&](CBotClient& b) { return b.SendNetworkEvent("ev", arguments); },
         Message(10, {2, 'e', 'v', 2, ARGUMENT_STRING, 1, 'x', ARGUMENT_INTEGER, 7, 0, 0, 0})},
        {"key bind",
         [](CBotClient& b) {
             return b.SendKeyBind({true, 0x1E, 97, 0x40, 2});
         },
         Message(27, {1, 0x1E, 0, 0, 0, 97, 0, 0, 0, 0x40, 0, 2, 0, 0, 0})},
        {"active flag", [](CBotClient& b) { return b.SendActive(false); }, Message(33, {0})},
        {"quit", [](CBotClient& b) { return b.SendQuit(6); }, Message(16, {6, 0, 0, 0})},
        {"any id and payload", [](CBotClient& b) { return b.SendMessage(200, "\x01\x02", 2); }, Message(200, {1, 2})},
        {"no header at all", [](CBotClient& b) { return b.SendRaw("\x02\x34", 2); }, Bytes{0x02, 0x34}},
    };

    CLoopbackServer loopback;
    ASSERT_TRUE(loopback.Start(true));
    CBotClient bot;
    ASSERT_NE(loopback.ConnectBot(bot), nullptr);
    for (const SSendCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        // The received list keeps growing over the shared connection, so each case waits for one
        // more message and compares only the newest one.
        size_t before = loopback.m_Events.m_Received.size();
        ASSERT_TRUE(test.m_Send(bot));
        ASSERT_TRUE(loopback.Until([&] { return loopback.m_Events.m_Received.size() > before; }, {&bot}));
        EXPECT_EQ(loopback.m_Events.m_Received.back().second, test.m_Expected);
    }
}

// Game functions that act on one client, with headless bots as the clients:
// spawnPlayer gives a client its player element (message 5 names it), chat lines
// and camera fades reach exactly their clients byte for byte, and the fourth
// game's session functions send their messages.

#include "GameServer.h"

#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;

// Little-endian fields of a message payload.
class PayloadBuilder
{
public:
    PayloadBuilder& U8(uint8_t value) { return Raw(&value, sizeof(value)); }
    PayloadBuilder& U32(uint32_t value) { return Raw(&value, sizeof(value)); }
    PayloadBuilder& F32(float value) { return Raw(&value, sizeof(value)); }
    PayloadBuilder& Text(std::string_view text) { return Raw(text.data(), text.size()); }
    // Message 6: u32 byte count, u32 colour, the text.
    PayloadBuilder& Chat(std::string_view text, uint32_t colour)
    {
        return U32(static_cast<uint32_t>(text.size())).U32(colour).Text(text);
    }
    operator Bytes() const { return m_Bytes; }

private:
    PayloadBuilder& Raw(const void* pData, size_t size)
    {
        auto* pBytes = static_cast<const uint8_t*>(pData);
        m_Bytes.insert(m_Bytes.end(), pBytes, pBytes + size);
        return *this;
    }

    Bytes m_Bytes;
};

Bytes NextPayload(CBotClient& bot, uint32_t messageId)
{
    std::optional<SBotMessage> message = bot.WaitFor(messageId);
    return message ? message->m_Payload : Bytes{};
}

// Waits for message 5 naming the element; earlier ones (none yet) are skipped.
bool WaitForOwnPlayer(CBotClient& bot, int32_t id)
{
    const Bytes expected = PayloadBuilder().U32(static_cast<uint32_t>(id));
    for (std::optional<SBotMessage> message; (message = bot.WaitFor(MSG_OWN_PLAYER));)
    {
        if (message->m_Payload == expected)
            return true;
    }
    return false;
}

} // namespace

TEST(GameClientFunctionsTest, SpawnPlayerGivesTheClientANewPlayerElement)
{
    GameServer server;
    WriteLuaResource(server.Process(), "spawn", R"(
addEventHandler("OnPedSpawn", function(event, ped) print("OnPedSpawn " .. ped.id) end)
local function spawn(client)
    local player = spawnPlayer(client, {1, 2, 3}, 1.5, 7, 2)
    print(string.format("spawned %d for %s: own %s, syncer %s, model %d, interior %d, heading %.2f, players %d",
        player.id, client.name, tostring(client.player.id == player.id), player.syncer.name, player.modelIndex,
        player.interior, player.heading, getPlayerCount()))
end
addEventHandler("OnPlayerJoined", function(event, client) spawn(client) end)
addCommandHandler("respawn", function(command, parameters, client) spawn(client) end)
)");
    ASSERT_TRUE(server.Start("<resources><resource src=\"spawn\"/></resources>"));
    std::unique_ptr<CBotClient> pAlice = server.Join("alice");
    ASSERT_TRUE(pAlice);
    ASSERT_TRUE(server.Process().WaitForOutput(
        "OnPedSpawn 1\nspawned 1 for alice: own true, syncer alice, model 7, interior 2, heading 1.50, players 1\n"))
        << server.Process().GetOutput();
    EXPECT_TRUE(WaitForOwnPlayer(*pAlice, 1));

    // The next spawn replaces the player: the old element goes.
    ASSERT_TRUE(pAlice->SendCommand("respawn", ""));
    ASSERT_TRUE(server.Process().WaitForOutput(
        "OnPedSpawn 2\nspawned 2 for alice: own true, syncer alice, model 7, interior 2, heading 1.50, players 1\n"))
        << server.Process().GetOutput();
    EXPECT_EQ(NextPayload(*pAlice, MSG_ELEMENT_DESTROY), (Bytes{1, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(WaitForOwnPlayer(*pAlice, 2));
}

TEST(GameClientFunctionsTest, ChatLinesAndCameraFadesReachTheirClients)
{
    GameServer server;
    WriteLuaResource(server.Process(), "tell", R"(
addCommandHandler("tell", function(command, parameters, client)
    message("to all")
    messageClient("just you", client, 0xFF0000FF)
    messageAllExcept("not you", client, 0x80808080)
    fadeCamera(client, true, 2.5, 0x11223344)
    game.fadeCamera(client, false)
end)
)");
    ASSERT_TRUE(server.Start("<resources><resource src=\"tell\"/></resources>"));
    std::unique_ptr<CBotClient> pAlice = server.Join("alice");
    std::unique_ptr<CBotClient> pBob = server.Join("bob");
    ASSERT_TRUE(pAlice && pBob);
    ASSERT_TRUE(pAlice->SendCommand("tell", ""));

    EXPECT_EQ(NextPayload(*pAlice, MSG_CHAT), Bytes(PayloadBuilder().Chat("to all", 0xFF00FF00)));
    EXPECT_EQ(NextPayload(*pAlice, MSG_CHAT), Bytes(PayloadBuilder().Chat("just you", 0xFF0000FF)));
    EXPECT_EQ(NextPayload(*pAlice, MSG_CAMERA_FADE), Bytes(PayloadBuilder().U8(0x03).F32(2.5f).U32(0x11223344)));
    EXPECT_EQ(NextPayload(*pAlice, MSG_CAMERA_FADE), Bytes(PayloadBuilder().U8(0x00).F32(1.0f)));
    EXPECT_EQ(NextPayload(*pBob, MSG_CHAT), Bytes(PayloadBuilder().Chat("to all", 0xFF00FF00)));
    EXPECT_EQ(NextPayload(*pBob, MSG_CHAT), Bytes(PayloadBuilder().Chat("not you", 0x80808080)));
    pAlice->Pump(100);
    EXPECT_FALSE(pAlice->WaitFor(MSG_CHAT, 0)) << "alice is left out of the last line";
    EXPECT_FALSE(pBob->WaitFor(MSG_CAMERA_FADE, 0));
}

TEST(GameClientFunctionsTest, SessionFunctionsOfTheFourthGameTellTheClient)
{
    constexpr uint8_t FOURTH_GAME = 5;
    GameServer server;
    WriteLuaResource(server.Process(), "sessions", R"(
addCommandHandler("host", function(command, parameters, client) game.hostSession(client, 9, 4) end)
addCommandHandler("join", function(command, parameters, client) game.joinSession(client, getClient(0)) end)
addCommandHandler("quick", function(command, parameters, client) game.quickMatch(client, 8, 3) end)
)");
    ASSERT_TRUE(server.Start("<game>rivo:four</game><resources><resource src=\"sessions\"/></resources>"));
    std::unique_ptr<CBotClient> pAlice = server.Join("alice", FOURTH_GAME);
    std::unique_ptr<CBotClient> pBob = server.Join("bob", FOURTH_GAME);
    ASSERT_TRUE(pAlice && pBob);

    ASSERT_TRUE(pAlice->SendCommand("host", ""));
    EXPECT_EQ(NextPayload(*pAlice, MSG_FOUR_HOST_SESSION), Bytes(PayloadBuilder().U32(9).U32(4)));
    ASSERT_TRUE(pBob->SendCommand("join", ""));
    EXPECT_EQ(NextPayload(*pBob, MSG_FOUR_JOIN_SESSION), Bytes(PayloadBuilder().U32(9).U32(4).U32(0)));
    ASSERT_TRUE(pAlice->SendCommand("quick", ""));
    EXPECT_EQ(NextPayload(*pAlice, MSG_FOUR_QUICK_MATCH), Bytes(PayloadBuilder().U32(8).U32(3)));
}

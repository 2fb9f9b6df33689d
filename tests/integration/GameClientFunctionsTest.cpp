// Game functions that act on one client, with headless bots as the clients:
// spawnPlayer gives a client its player element (message 5 names it), chat lines
// and camera fades reach exactly their clients byte for byte, and the fourth
// game's session functions send their messages.

#include "GameServer.h"

#include "TestSupport/WireBytes.h"

#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <regex>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;

// Message 6: u32 byte count, u32 colour, the text.
Bytes Chat(std::string_view text, uint32_t colour)
{
    // For example, Chat("to all", c) is the count 6 as a u32, then c, then the six text bytes with
    // no terminator.
    return CWireBytes().Value(static_cast<uint32_t>(text.size())).Value(colour).Append(Bytes(text.begin(), text.end()));
}

// Empty when nothing of that id arrives, so a comparison with expected bytes fails instead of
// dereferencing an empty optional.
Bytes NextPayload(CBotClient& bot, uint32_t messageId)
{
    std::optional<SBotMessage> message = bot.WaitFor(messageId);
    return message ? message->m_Payload : Bytes{};
}

// Waits for message 5 naming the element; earlier ones (none yet) are skipped.
bool WaitForOwnPlayer(CBotClient& bot, int32_t id)
{
    // Message 5's payload is only the element id as an int32.
    const Bytes expected = CWireBytes().Value(id);
    // Each message 5 naming another id is passed over. The loop ends when WaitFor returns nothing.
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
    // The id is printed after the spawn line, so "OnPedSpawn N", one line, then "player id N" ties
    // the spawn event to the returned player.
    WriteLuaResource(server.Process(), "spawn", R"lua(
addEventHandler("OnPedSpawn", function(event, ped) print("OnPedSpawn " .. ped.id) end)
local function spawn(client)
    local old = client.player
    local player = spawnPlayer(client, {1, 2, 3}, 1.5, 7, 2)
    print(string.format("spawned for %s: own %s, syncer %s, model %d, interior %d, heading %.2f, players %d, old %s",
        client.name, tostring(client.player.id == player.id), player.syncer.name, player.modelIndex, player.interior,
        player.heading, getPlayerCount(), old and old.id or "none"))
    print("player id " .. player.id)
end
addEventHandler("OnPlayerJoined", function(event, client) spawn(client) end)
addCommandHandler("respawn", function(command, parameters, client) spawn(client) end)
)lua");
    ASSERT_TRUE(server.Start("<resources><resource src=\"spawn\"/></resources>"));
    ServerProcess& process = server.Process();
    // The id of the player the last spawn made.
    auto spawnedId = [&process](size_t mark)
    {
        std::smatch match;
        std::string output = process.GetOutput().substr(mark);
        // "." does not match a line feed here, so exactly one line, the "spawned for" line, may
        // stand between the two. The backreference \1 demands the same id in both lines.
        std::regex_search(output, match, std::regex("OnPedSpawn (\\d+)\n.*\nplayer id \\1\n"));
        // -1 when the event and the returned id do not match up, which the ASSERT_GE after each
        // call rejects.
        return match.empty() ? -1 : std::stoi(match[1]);
    };

    std::unique_ptr<CBotClient> pAlice = server.Join("alice");
    ASSERT_TRUE(pAlice);
    ASSERT_TRUE(process.WaitForOutput("spawned for alice: own true, syncer alice, model 7, interior 2, heading 1.50, "
                                      "players 1, old none\nplayer id "))
        << process.GetOutput();
    const int32_t first = spawnedId(0);
    ASSERT_GE(first, 0) << process.GetOutput();
    EXPECT_TRUE(WaitForOwnPlayer(*pAlice, first));

    // The next spawn replaces the player: the old element goes.
    size_t mark = process.GetOutput().size();
    ASSERT_TRUE(pAlice->SendCommand("respawn", ""));
    // old.id is read after spawnPlayer returns, so "old -1" shows that the previous player lost
    // its id during the respawn.
    ASSERT_TRUE(process.WaitForOutputAfter(mark, "spawned for alice: own true, syncer alice, model 7, interior 2, "
                                                 "heading 1.50, players 1, old -1\nplayer id "))
        << process.GetOutput();
    const int32_t second = spawnedId(mark);
    ASSERT_GE(second, 0) << process.GetOutput();
    // The destroy payload is a u16 element count of 1 followed by the first player's id.
    EXPECT_EQ(NextPayload(*pAlice, MSG_ELEMENT_DESTROY), Bytes(CWireBytes().Value<uint16_t>(1).Value(first)));
    EXPECT_TRUE(WaitForOwnPlayer(*pAlice, second));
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

    // message() without a colour sends 0xFF00FF00. Alice's messages are checked in the order the
    // handler sends them.
    EXPECT_EQ(NextPayload(*pAlice, MSG_CHAT), Chat("to all", 0xFF00FF00));
    EXPECT_EQ(NextPayload(*pAlice, MSG_CHAT), Chat("just you", 0xFF0000FF));
    // The fade in with a duration and colour sends the flag byte 3, the float duration and the
    // colour. The plain game.fadeCamera fade out sends 0 and a duration of 1.0 with no colour.
    EXPECT_EQ(NextPayload(*pAlice, MSG_CAMERA_FADE),
              Bytes(CWireBytes().Value<uint8_t>(0x03).Value<float>(2.5f).Value<uint32_t>(0x11223344)));
    EXPECT_EQ(NextPayload(*pAlice, MSG_CAMERA_FADE), Bytes(CWireBytes().Value<uint8_t>(0x00).Value<float>(1.0f)));
    EXPECT_EQ(NextPayload(*pBob, MSG_CHAT), Chat("to all", 0xFF00FF00));
    EXPECT_EQ(NextPayload(*pBob, MSG_CHAT), Chat("not you", 0x80808080));
    // Gives any stray message time to arrive, so the zero-timeout checks below really show that
    // none was sent.
    pAlice->Pump(100);
    EXPECT_FALSE(pAlice->WaitFor(MSG_CHAT, 0)) << "alice is left out of the last line";
    EXPECT_FALSE(pBob->WaitFor(MSG_CAMERA_FADE, 0));
}

TEST(GameClientFunctionsTest, SessionFunctionsOfTheFourthGameTellTheClient)
{
    // Passed as the game id of each connect request, matching the server's rivo:four.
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
    EXPECT_EQ(NextPayload(*pAlice, MSG_FOUR_HOST_SESSION), Bytes(CWireBytes().Value<uint32_t>(9).Value<uint32_t>(4)));
    ASSERT_TRUE(pBob->SendCommand("join", ""));
    // Bob's join carries the 9 and 4 that alice hosted with, followed by a 0. The host command
    // must therefore come first.
    EXPECT_EQ(NextPayload(*pBob, MSG_FOUR_JOIN_SESSION),
              Bytes(CWireBytes().Value<uint32_t>(9).Value<uint32_t>(4).Value<uint32_t>(0)));
    ASSERT_TRUE(pAlice->SendCommand("quick", ""));
    EXPECT_EQ(NextPayload(*pAlice, MSG_FOUR_QUICK_MATCH), Bytes(CWireBytes().Value<uint32_t>(8).Value<uint32_t>(3)));
}

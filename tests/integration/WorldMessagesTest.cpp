// The game's world messages through the real server: a bot that syncs its player,
// a ped, a vehicle and a pickup sends every message of the game's table cut
// short, with lengths and values out of bounds, with positions that are not
// numbers and naming elements that do not exist. The server stays up, keeps the
// bot connected and still hears it: the events fire with their arguments and its
// ped's jump comes back to it.

#include "GameServer.h"
#include "LuaResources.h"

#include "Bot/BotWorld.h"

#include "Engine/Stream.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;

// The values' bytes in wire order.
template <class... Values> Bytes Payload(Values... values)
{
    // Each argument is written by the WriteValue overload that matches its type, in argument
    // order. So literals such as uint8_t(1), 2u or 'x' at the call sites decide the width of each
    // field.
    CUnlimitedStream stream;
    (WriteValue(&stream, values), ...);
    return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// "/spawn" puts the player at the origin with a ped, a vehicle and a pickup next
// to it; the events print their arguments and every vehicle entry is refused.
constexpr const char* WORLD_SCRIPT = R"(
addCommandHandler("spawn", function(command, parameters, client)
    spawnPlayer(client, {0, 0, 0})
    game.createPed(3, {0, 0, 2})
    game.createVehicle(400, {5, 0, 0})
    game.createPickup(1242, {0, 5, 0})
end)
addEventHandler("OnPickupCollected", function(event, pickup, ped)
    print("collected #" .. pickup.id .. " by #" .. ped.id)
end)
addEventHandler("OnPedEnterVehicle", function(event, ped, vehicle, driver)
    print("#" .. ped.id .. " entering #" .. vehicle.id .. " as " .. driver)
    event:preventDefault()
end)
addEventHandler("OnPedWasted", function(event, ped, attacker, first, second, client)
    print("#" .. ped.id .. " wasted by " .. tostring(attacker) .. " " .. first .. " " .. second .. " " .. client.name)
end)
)";

// The ids the bot syncs, one per element kind "/spawn" makes; -1 until found.
struct SIds
{
    int32_t m_Player = -1;
    int32_t m_Ped = -1;
    int32_t m_Vehicle = -1;
    int32_t m_Pickup = -1;
};

// Pumps until the bot has the four elements of "/spawn" and syncs them.
bool WaitForTheWorld(CBotClient& bot, CBotWorld& world, int32_t clientIndex, SIds& ids)
{
    // Pairs each element type with a pointer to its SIds field, so one loop fills all four fields.
    const std::pair<uint32_t, int32_t SIds::*> kinds[] = {{ELEMENT_TYPE_PLAYER, &SIds::m_Player},
                                                          {ELEMENT_TYPE_PED, &SIds::m_Ped},
                                                          {ELEMENT_TYPE_VEHICLE, &SIds::m_Vehicle},
                                                          {ELEMENT_TYPE_PICKUP, &SIds::m_Pickup}};
    // Each create batch is applied before scanning, since the four elements can arrive over
    // several batches. When WaitFor returns nothing, the loop ends and the result is false.
    for (std::optional<SBotMessage> message; (message = bot.WaitFor(MSG_ELEMENT_CREATE));)
    {
        world.Apply(*message);
        // Recounted from scratch over the whole world after every batch. Only elements whose
        // syncer is this client count.
        size_t found = 0;
        for (const auto& [id, element] : world.GetElements())
        {
            for (const auto& [type, pId] : kinds)
            {
                if (element.m_Type == type && element.m_Syncer == clientIndex)
                {
                    ids.*pId = id;
                    ++found;
                }
            }
        }
        // True once the count reaches the number of kinds in a single pass.
        if (found == std::size(kinds))
            return true;
    }
    return false;
}

// Messages that break each reader of the game's table a different way, naming
// the bot's own elements.
std::vector<std::pair<uint32_t, Bytes>> MalformedWorldMessages(const SIds& ids)
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // Well-formed payloads, which are only ever sent cut short.
    const std::vector<std::pair<uint32_t, Bytes>> whole = {
        {MSG_PED_VEHICLE_ENTER_EXIT, Payload(ids.m_Ped, uint8_t(2), ids.m_Vehicle)},
        {MSG_PED_WASTED, Payload(ids.m_Ped, ids.m_Vehicle, uint8_t(1), uint8_t(2))},
        {MSG_VEHICLE_FIRST_FLAG, Payload(ids.m_Vehicle, uint8_t(1))},
        {MSG_VEHICLE_SECOND_FLAG, Payload(ids.m_Vehicle, uint8_t(1))},
        {MSG_PED_FALL, Payload(ids.m_Ped, 1u, 2u, uint8_t(3))},
        {MSG_PED_CROUCH, Payload(ids.m_Player)},
        {MSG_PED_ACTION, Payload(ids.m_Ped, uint8_t(1), 2u, 3u)},
        {MSG_PICKUP_COLLECTED, Payload(ids.m_Pickup, ids.m_Ped)},
        {MSG_FOUR_PEER_RELAY, Payload(uint16_t(0), uint16_t(1), 'x')},
        {MSG_FOUR_SESSION_INFO, Payload(uint8_t(0), uint8_t(1), uint8_t(2))},
        {MSG_FOUR_REQUEST_SESSION, Payload(uint8_t(3))},
        {MSG_FOUR_HOST_DATA, Payload(uint8_t(1), uint8_t(1), 'h')},
        {MSG_FOUR_HOST_DATA_REQUEST, Payload(uint16_t(0))},
        {MSG_FOUR_PEER_RELAY_VALUE, Payload(uint16_t(1), uint16_t(0), uint16_t(1), 'x')},
        {MSG_PED_STATE_144, Payload(ids.m_Ped, uint8_t(1))},
        {MSG_PED_STATE_146, Payload(ids.m_Ped, uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4))},
        {MSG_PED_STATE_147, Payload(uint8_t(2), ids.m_Ped, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 1.0f)},
        {MSG_CAMERA_INTERIOR, Payload(uint8_t(1))},
        {MSG_SESSION_NUMBER, Payload(uint8_t(1))},
        {MSG_FOUR_NETWORK_EVENT, Payload(uint8_t(1), uint16_t(1), 'a', uint16_t(1), 'b')},
        {MSG_LOCAL_PED, Payload(1u, uint64_t(2), -1, -1, 0, uint8_t(0), uint16_t(0), 3, uint8_t(0))},
    };
    std::vector<std::pair<uint32_t, Bytes>> messages;
    for (const auto& [messageId, bytes] : whole)
    {
        // Every prefix from length 0 up to one byte short, never the full payload. A 9-byte
        // payload yields 9 messages of lengths 0 through 8.
        for (size_t length = 0; length < bytes.size(); ++length)
            messages.push_back({messageId, Bytes(bytes.begin(), bytes.begin() + length)});
    }
    // Full-length payloads whose contents are bad. They name an element of the wrong kind or one
    // that does not exist (12345, -7), swap the pickup and ped ids, or carry NaN floats or values
    // out of bounds.
    const std::vector<std::pair<uint32_t, Bytes>> wrong = {
        {MSG_PED_VEHICLE_ENTER_EXIT, Payload(ids.m_Ped, uint8_t(9), ids.m_Vehicle)},
        {MSG_PED_JUMP, Payload(ids.m_Vehicle)},
        {MSG_PED_UNCROUCH, Payload(12345)},
        {MSG_PED_STATE_145, Payload(-7, uint8_t(0))},
        {MSG_PED_STATE_147, Payload(uint8_t(1), ids.m_Ped, notANumber)},
        {MSG_PED_STATE_147, Payload(uint8_t(1), ids.m_Ped, 3.0f)},
        {MSG_PED_STATE_147, Payload(uint8_t(2), ids.m_Ped, notANumber, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f)},
        {MSG_PED_STATE_148, Payload(ids.m_Pickup)},
        {MSG_PICKUP_COLLECTED, Payload(ids.m_Ped, ids.m_Pickup)},
        {MSG_FOUR_PEER_RELAY, Payload(uint16_t(0), uint16_t(0))},
        {MSG_FOUR_PEER_RELAY_VALUE, Payload(uint16_t(0), uint16_t(0), uint16_t(5000))},
        {MSG_FOUR_NETWORK_EVENT, Payload(uint8_t(27), uint16_t(0), uint16_t(0))},
        {MSG_FOUR_NETWORK_EVENT, Payload(uint8_t(0), uint16_t(2000), uint16_t(0))},
        {MSG_LOCAL_VEHICLE, Payload(1u, uint64_t(2), notANumber, notANumber, notANumber)},
    };
    // Appended after the truncated messages, so they are sent last.
    messages.insert(messages.end(), wrong.begin(), wrong.end());
    return messages;
}

} // namespace

TEST(WorldMessagesTest, MalformedWorldMessagesLeaveTheServerUpAndTheSenderHeard)
{
    GameServer server;
    WriteLuaResource(server.Process(), "world", WORLD_SCRIPT);
    // synclocalentities is switched on for the client-created element messages, whose answers are
    // checked below.
    ASSERT_TRUE(server.Start("<synclocalentities>true</synclocalentities><streaminterval>500</streaminterval>" +
                             ResourcesToStart({"world"})));
    std::unique_ptr<CBotClient> pBot = server.Join("syncer");
    ASSERT_TRUE(pBot);
    // The "/spawn" handler makes the player at the origin, plus a ped, a vehicle and a pickup
    // nearby.
    ASSERT_TRUE(pBot->SendCommand("spawn", ""));
    CBotWorld world;
    SIds ids;
    // The only bot joined is expected to have client index 0, so only elements it syncs are picked
    // up.
    ASSERT_TRUE(WaitForTheWorld(*pBot, world, 0, ids)) << server.Process().GetOutput();

    // Only the sends are asserted here; the server's reactions are checked afterwards.
    for (const auto& [messageId, payload] : MalformedWorldMessages(ids))
        ASSERT_TRUE(pBot->SendMessage(messageId, payload.data(), payload.size()));
    // Every client-created element that did not read was refused.
    for (std::optional<SBotMessage> answer; (answer = pBot->WaitFor(MSG_LOCAL_ELEMENT_ANSWER, 1000));)
        EXPECT_EQ(std::memcmp(answer->m_Payload.data() + 16, "\xFF\xFF\xFF\xFF", 4), 0);

    // Three well-formed messages follow the malformed stream to show the bot is still heard. They
    // use the player rather than the ped, so the event output names the player's id.
    const Bytes collected = Payload(ids.m_Pickup, ids.m_Player);
    const Bytes entering = Payload(ids.m_Player, uint8_t(2), ids.m_Vehicle);
    const Bytes jump = Payload(ids.m_Ped);
    ASSERT_TRUE(pBot->SendMessage(MSG_PICKUP_COLLECTED, collected.data(), collected.size()));
    ASSERT_TRUE(pBot->SendMessage(MSG_PED_VEHICLE_ENTER_EXIT, entering.data(), entering.size()));
    ASSERT_TRUE(pBot->SendMessage(MSG_PED_JUMP, jump.data(), jump.size()));
    // The jump is expected to come back to the sender with exactly the bytes it sent.
    std::optional<SBotMessage> relayed = pBot->WaitFor(MSG_PED_JUMP);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->m_Payload, jump);
    std::string player = std::to_string(ids.m_Player);
    EXPECT_TRUE(server.Process().WaitForOutput("collected #" + std::to_string(ids.m_Pickup) + " by #" + player));
    // The script prints its driver argument; for the byte 2 sent above, the expected text is "as
    // 1".
    EXPECT_TRUE(server.Process().WaitForOutput("#" + player + " entering #" + std::to_string(ids.m_Vehicle) + " as 1"));
    // The server is expected to log at least one dropped message.
    EXPECT_TRUE(server.Process().WaitForOutput("Dropped a malformed message"));
    // The bot stays connected with no disconnect reason, and the server process is still running.
    EXPECT_TRUE(pBot->IsConnected());
    EXPECT_FALSE(pBot->GetDisconnectReason());
    EXPECT_TRUE(server.Process().IsRunning());
}

// The example server's world as headless clients learn it: a joining player is
// spawned among the cars and pickups its free-roam resource places from Lua and
// from its map, and players syncing their moves see each other move.

#include "GameServer.h"

#include "Bot/BotWorld.h"
#include "Bot/WorldSync.h"
#include "Engine/Thread.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

constexpr uint32_t WAIT_MS = 5000;
constexpr uint32_t SYNC_PERIOD_MS = 33;
// The first spawn point of the example's free-roam resource.
constexpr Vector3D SPAWN = {1000.0f, -900.0f, 15.0f};

// A bot and what it knows of the world.
struct SPlayer
{
    std::unique_ptr<CBotClient> m_pBot;
    CBotWorld m_World;
    SSyncPath m_Path;
    uint64_t m_NextSyncMs = 0;
};

// Takes in what arrived; when walking, syncs the player along its path round its
// spawn point 30 times a second.
void Serve(SPlayer& player, bool walking)
{
    player.m_pBot->Pump(1);
    for (const SBotMessage& message : player.m_pBot->GetInbox())
        player.m_World.Apply(message);
    player.m_pBot->ClearInbox();
    uint64_t now = GetTimeMs();
    if (!walking || now < player.m_NextSyncMs)
        return;
    SPlayerSync sync;
    PlaceOnPath(sync, PathAroundOwnPlayer(player.m_Path, player.m_World), 0.0, static_cast<double>(now) / 1000.0);
    SendWorldSync(*player.m_pBot, player.m_World, &sync, 1);
    player.m_NextSyncMs = now + SYNC_PERIOD_MS;
}

// Serves the players until the condition holds; false when it did not in time.
bool ServeUntil(std::vector<SPlayer*> players, bool walking, const std::function<bool()>& condition)
{
    uint64_t deadline = GetTimeMs() + WAIT_MS;
    while (!condition())
    {
        if (GetTimeMs() >= deadline)
            return false;
        for (SPlayer* pPlayer : players)
            Serve(*pPlayer, walking);
    }
    return true;
}

// Joins with the nickname, keeping every message for the world, until the
// server has told the player where its player element is.
bool Join(GameServer& server, SPlayer& player, const std::string& nickname)
{
    player.m_pBot = server.Connect();
    SConnectRequest request;
    request.m_Nickname = nickname;
    if (!player.m_pBot || !player.m_pBot->SendConnectRequest(request) || !player.m_pBot->WaitFor(MSG_FILE_CHECK) ||
        !player.m_pBot->SendFileCheckReply({}) || !player.m_pBot->SendReady())
        return false;
    return ServeUntil({&player}, false,
                      [&] { return player.m_World.Find(player.m_World.GetOwnPlayerId()) != nullptr; });
}

// The model in an element's create fields: an entity's first field, a pickup's
// after its position.
int32_t Model(const SBotElement& element)
{
    size_t offset = element.m_Type == ELEMENT_TYPE_PICKUP ? 12 : 0;
    int32_t model = -1;
    if (element.m_CreateData.size() >= offset + sizeof(model))
        std::copy_n(element.m_CreateData.data() + offset, sizeof(model), reinterpret_cast<uint8_t*>(&model));
    return model;
}

std::vector<int32_t> Models(const CBotWorld& world, uint32_t type)
{
    std::vector<int32_t> models;
    for (const auto& [id, element] : world.GetElements())
    {
        if (element.m_Type == type)
            models.push_back(Model(element));
    }
    std::sort(models.begin(), models.end());
    return models;
}

float Distance(const Vector3D& a, const Vector3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

TEST(ExampleWorldTest, JoiningPlayerIsSpawnedAmongTheCarsAndPickupsOfTheScriptAndTheMap)
{
    GameServer server;
    ASSERT_TRUE(server.StartExample());
    SPlayer ann;
    ASSERT_TRUE(Join(server, ann, "Ann")) << server.Process().GetOutput();
    const std::vector<int32_t> cars = {90, 91, 97, 105, 110, 116, 126};
    const std::vector<int32_t> pickups = {1240, 1241, 1242};
    ASSERT_TRUE(ServeUntil({&ann}, false,
                           [&] {
                               return Models(ann.m_World, ELEMENT_TYPE_VEHICLE) == cars &&
                                      Models(ann.m_World, ELEMENT_TYPE_PICKUP) == pickups;
                           }))
        << server.Process().GetOutput();

    const SBotElement* pPlayer = ann.m_World.Find(ann.m_World.GetOwnPlayerId());
    EXPECT_EQ(pPlayer->m_Type, ELEMENT_TYPE_PLAYER);
    EXPECT_EQ(pPlayer->m_Name, "Ann");
    std::optional<Vector3D> position = ReadPedPosition(pPlayer->m_SyncData);
    ASSERT_TRUE(position);
    EXPECT_LT(Distance(*position, SPAWN), 0.01f);
    // The first player to have the cars and pickups is their syncer.
    for (const auto& [id, element] : ann.m_World.GetElements())
        EXPECT_EQ(element.m_Syncer, ann.m_World.GetClientIndex()) << "element " << id;
    EXPECT_EQ(ann.m_World.GetMalformedCount(), 0u);
}

TEST(ExampleWorldTest, PlayersSyncingTheirMovesSeeEachOtherMove)
{
    GameServer server;
    ASSERT_TRUE(server.StartExample());
    SPlayer ann, bob;
    ASSERT_TRUE(Join(server, ann, "Ann")) << server.Process().GetOutput();
    ASSERT_TRUE(Join(server, bob, "Bob")) << server.Process().GetOutput();
    ann.m_Path.m_Radius = 3.0f;
    bob.m_Path.m_Radius = 6.0f;

    // Each one's player walks its circle in the other's world.
    auto walksItsCircle = [](const SPlayer& watcher, const SPlayer& walker)
    {
        const SBotElement* pWalker = watcher.m_World.Find(walker.m_World.GetOwnPlayerId());
        std::optional<Vector3D> position = pWalker ? ReadPedPosition(pWalker->m_SyncData) : std::nullopt;
        Vector3D centre = PathAroundOwnPlayer(walker.m_Path, walker.m_World).m_Centre;
        return position && std::abs(Distance(*position, centre) - walker.m_Path.m_Radius) < 0.01f;
    };
    EXPECT_TRUE(ServeUntil({&ann, &bob}, true, [&] { return walksItsCircle(ann, bob) && walksItsCircle(bob, ann); }))
        << server.Process().GetOutput();
    uint64_t annUpdates = ann.m_World.GetSyncUpdateCount();
    uint64_t bobUpdates = bob.m_World.GetSyncUpdateCount();
    EXPECT_TRUE(ServeUntil({&ann, &bob}, true,
                           [&] {
                               return ann.m_World.GetSyncUpdateCount() > annUpdates + 5 &&
                                      bob.m_World.GetSyncUpdateCount() > bobUpdates + 5;
                           }))
        << "the moves go on arriving";
    EXPECT_EQ(ann.m_World.GetMalformedCount(), 0u);
    EXPECT_EQ(bob.m_World.GetMalformedCount(), 0u);
}

} // namespace

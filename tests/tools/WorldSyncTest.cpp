/*
 * Checks the bot's world-sync encoding. It checks the player sync bytes for each game id, field by
 * field, and the sync batch a bot builds from its world: its own player plus the elements this
 * client syncs. It also checks how a path is moved to where the server placed the bot's player,
 * and where a walker stands on a circle or line path at a given time. Expected bytes are written
 * as hex strings grouped by field, and the helpers here strip their spaces.
 */
#include "Bot/WorldSync.h"
#include "Bot/PlayerSync.h"
#include "Bot/SyncPath.h"
#include "Engine/Text.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

// Writes each byte as two lowercase hex digits, with no separators; for example {0x01, 0xab} gives
// "01ab".
std::string Hex(const uint8_t* pData, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i)
        text += FormatString("%02x", pData[i]);
    return text;
}

// from skips a leading part of the stream, for example a packet header, so only the bytes after it
// are compared.
std::string Hex(CUnlimitedStream& stream, size_t from = 0)
{
    return Hex(stream.GetBuffer() + from, stream.GetSize() - from);
}

// Concatenates the fields and removes every space, so {"03 09", "01"} gives "030901"; the expected
// bytes can then be grouped by field in the source.
std::string Join(std::initializer_list<const char*> fields)
{
    std::string joined;
    for (const char* field : fields)
        joined += field;
    std::erase(joined, ' ');
    return joined;
}

// Every field gets its own recognisable value, so a field written in the wrong place or at the
// wrong size shows up in the hex.
SPlayerSync Walker()
{
    SPlayerSync sync;
    sync.m_Position = {1.0f, 2.0f, 3.0f};
    sync.m_Velocity = {0.5f, 0.0f, 0.0f};
    sync.m_Heading = 0.25f;
    sync.m_CurrentHeading = 1.5f;
    sync.m_VehicleState = 3;
    sync.m_VehicleId = 9;
    sync.m_Seat = 1;
    sync.m_Weapon = 22;
    sync.m_Extra = {0xaa, 0xbb};
    sync.m_Ammunition = 30;
    sync.m_ClipAmmunition = 10;
    sync.m_WeaponState = 1;
    sync.m_Armour = 50.0f;
    sync.m_PedByte = 7;
    sync.m_PlayerShort = 0x0102;
    sync.m_PlayerBlock.front() = 0xcc;
    sync.m_PlayerBlock.back() = 0xdd;
    sync.m_PlayerWord = 0x01020304;
    sync.m_bPlayerFlag = false;
    return sync;
}

// The ped fields every game shares, for Walker().
const std::string PED = Join({
    "ffffffff",                   // value A
    "0000803f 00000040 00004040", // position
    "00000000 00000000 00000000", // extra vector
    "0000003f 00000000 00000000", // velocity
    "0000803e 0000c03f",          // heading, current heading
    "0000c842",                   // health 100
    "03 09000000 01",             // vehicle state, vehicle, seat
    "1600",                       // weapon
});
// The values are little-endian: ammunition 30 is "1e00", clip 10 is "0a00", and armour 50.0f is
// the float 0x42480000, written "00004842".
const std::string WEAPON = Join({"1e00 0a00 01", "00004842", "07"}); // ammunition, clip, state; armour; byte
// The short 0x0102 is written "0201". The block is 0xcc, 46 zero bytes (92 hex digits) and 0xdd.
// The word 0x01020304 is "04030201", and the false flag is "00".
const std::string PLAYER = Join({"0201", "cc", std::string(92, '0').c_str(), "dd", "04030201 00 0400"});

TEST(WorldSyncTest, PlayerSyncBytesFollowTheGame)
{
    SPlayerSync walker = Walker();
    SPlayerSync oversized = Walker();
    // One byte over PED_EXTRA_LIMIT, so each case below shows what happens to an extra block that
    // is too long.
    oversized.m_Extra.assign(PED_EXTRA_LIMIT + 1, 0xee);
    struct SCase
    {
        const char* m_Name;
        const SPlayerSync& m_Sync;
        uint8_t m_GameId;
        std::string m_Expected;
    } cases[] = {
        {"weapon details, extra block, player fields", walker, 1, PED + WEAPON + "01 0200 aabb" + PLAYER},
        {"an extra block over the limit is left out", oversized, 1, PED + WEAPON + "00" + PLAYER},
        {"the fourth game: raw data after the weapon", walker, GAME_RIVO_FOUR, PED + "0200aabb"},
        {"the fourth game: raw data over the limit has length 0", oversized, GAME_RIVO_FOUR, PED + "0000"},
    };
    for (const SCase& test : cases)
    {
        CUnlimitedStream stream;
        ASSERT_TRUE(WritePlayerSync(&stream, test.m_Sync, test.m_GameId)) << test.m_Name;
        // Join with a single field only strips the spaces from the expected string.
        EXPECT_EQ(Hex(stream), Join({test.m_Expected.c_str()})) << test.m_Name;
    }
}

TEST(WorldSyncTest, BatchCarriesOwnPlayerAndEchoesWhatTheClientSyncs)
{
    CBotWorld world;
    world.SetClientIndex(2);
    world.SetOwnPlayerId(7);
    auto add = [&](int32_t id, uint32_t type, int32_t syncer, std::vector<uint8_t> sync)
    {
        SBotElement element;
        element.m_Type = type;
        element.m_Syncer = syncer;
        element.m_SyncData = std::move(sync);
        world.AddElement(id, std::move(element));
    };
    // The own player is synced by this client (index 2), but its stored byte 0xff is not what gets
    // sent: the batch writes the given SPlayerSync instead.
    add(7, ELEMENT_TYPE_PLAYER, 2, {0xff});
    add(5, ELEMENT_TYPE_VEHICLE, 2, {1, 2});
    add(6, ELEMENT_TYPE_MARKER, 2, {});   // nothing to send back
    add(8, ELEMENT_TYPE_VEHICLE, 4, {9}); // another client's

    SPlayerSync walker = Walker();
    Packet packet(MSG_ELEMENT_SYNC);
    ASSERT_TRUE(BuildWorldSync(world, &walker, 1, packet));
    CUnlimitedStream player;
    WritePlayerSync(&player, walker, 1);
    // The record count is 2 ("0200"). Each record then has a u16 length covering the two u32
    // fields and its data, so the player record is 8 + its sync size and the vehicle record is 8 +
    // 2 = 10 ("0a00"). The marker is left out because its data is empty, and vehicle 8 is left out
    // because client 4 syncs it.
    EXPECT_EQ(Hex(packet, Packet::HEADER_SIZE),
              Join({"0200", FormatString("%02x00", unsigned(8 + player.GetSize())).c_str(), "5e000000 07000000",
                    Hex(player).c_str(), "0a00 8e000000 05000000 0102"}));

    Packet nothing(MSG_ELEMENT_SYNC);
    world.SetClientIndex(3);
    // As client 3, no element is synced by this client and no player sync is given, so no batch is
    // built.
    EXPECT_FALSE(BuildWorldSync(world, nullptr, 1, nothing));
}

TEST(WorldSyncTest, PathIsCentredWhereTheServerPutTheOwnPlayer)
{
    SSyncPath path{ESyncPathKind::Line, {7.0f, 8.0f, 9.0f}, 5.0f, 2.0f};
    CBotWorld world;
    world.SetOwnPlayerId(4);
    // Until the own player's element exists, the path keeps the centre it was given.
    EXPECT_EQ(PathAroundOwnPlayer(path, world).m_Centre.x, 7.0f) << "the player is not known yet";

    SBotElement player;
    // The position follows the 4-byte first value and needs bytes 4 to 15, so a 16-byte sync is
    // the shortest that holds it; 15 bytes are one short.
    player.m_SyncData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    world.AddElement(4, player);
    EXPECT_EQ(PathAroundOwnPlayer(path, world).m_Centre.x, 7.0f) << "the position is cut short";

    CUnlimitedStream sync;
    WritePlayerSync(&sync, Walker(), 1);
    player.m_SyncData.assign(sync.GetBuffer(), sync.GetBuffer() + sync.GetSize());
    world.AddElement(4, player);
    SSyncPath moved = PathAroundOwnPlayer(path, world);
    EXPECT_EQ(moved.m_Kind, ESyncPathKind::Line);
    EXPECT_EQ(moved.m_Radius, 5.0f);
    EXPECT_EQ(moved.m_Speed, 2.0f);
    // Only the centre moves, to Walker's position (1, 2, 3); kind, radius and speed stay as given.
    EXPECT_EQ(moved.m_Centre.x, 1.0f);
    EXPECT_EQ(moved.m_Centre.y, 2.0f);
    EXPECT_EQ(moved.m_Centre.z, 3.0f);
}

TEST(WorldSyncTest, WalkersFollowTheirPath)
{
    const float pi = std::numbers::pi_v<float>;
    // The circle has radius 4 and speed 2, so one lap is 8π long and takes 4π seconds; π seconds
    // is therefore a quarter lap, the same point as starting 0.25 of the way along.
    SSyncPath circle{ESyncPathKind::Circle, {10.0f, 20.0f, 5.0f}, 4.0f, 2.0f};
    // The line runs from x = -5 out to +5 and back, 20 units per lap at speed 2, so a lap takes 10
    // s. After 1 s the walker is at -3. After 6 s it has gone 12 units: 10 out, then 2 back to +3,
    // moving at -2.
    SSyncPath line{ESyncPathKind::Line, {0.0f, 0.0f, 1.0f}, 5.0f, 2.0f};
    // A radius of 0 means no extent, and the walker stands still at the centre whatever the start
    // or time.
    SSyncPath still{ESyncPathKind::Circle, {3.0f, 3.0f, 3.0f}, 0.0f, 2.0f};
    struct SCase
    {
        const char* m_Name;
        const SSyncPath& m_Path;
        double m_Start;
        double m_Seconds;
        Vector3D m_Position;
        Vector3D m_Velocity;
        float m_Heading;
    } cases[] = {
        {"circle, at its start", circle, 0.0, 0.0, {14, 20, 5}, {0, 2, 0}, pi / 2},
        {"circle, a quarter along", circle, 0.25, 0.0, {10, 24, 5}, {-2, 0, 0}, pi},
        {"circle, after walking a quarter lap", circle, 0.0, pi, {10, 24, 5}, {-2, 0, 0}, pi},
        {"line, going out", line, 0.0, 1.0, {-3, 0, 1}, {2, 0, 0}, 0},
        {"line, coming back", line, 0.0, 6.0, {3, 0, 1}, {-2, 0, 0}, pi},
        {"line, half a lap along", line, 0.5, 0.0, {5, 0, 1}, {-2, 0, 0}, pi},
        {"no extent: standing at the centre", still, 0.3, 7.0, {3, 3, 3}, {0, 0, 0}, 0},
    };
    for (const SCase& test : cases)
    {
        SPlayerSync sync;
        PlaceOnPath(sync, test.m_Path, test.m_Start, test.m_Seconds);
        // Positions come out of float trigonometry, so they are compared within a tolerance rather
        // than exactly.
        const float tolerance = 1e-4f;
        EXPECT_NEAR(sync.m_Position.x, test.m_Position.x, tolerance) << test.m_Name;
        EXPECT_NEAR(sync.m_Position.y, test.m_Position.y, tolerance) << test.m_Name;
        EXPECT_NEAR(sync.m_Position.z, test.m_Position.z, tolerance) << test.m_Name;
        EXPECT_NEAR(sync.m_Velocity.x, test.m_Velocity.x, tolerance) << test.m_Name;
        EXPECT_NEAR(sync.m_Velocity.y, test.m_Velocity.y, tolerance) << test.m_Name;
        // Headings of pi and -pi are the same direction.
        EXPECT_NEAR(std::remainder(sync.m_Heading - test.m_Heading, 2 * pi), 0.0f, tolerance) << test.m_Name;
        // The walker's current heading is always set equal to its heading; the two never differ.
        EXPECT_EQ(sync.m_CurrentHeading, sync.m_Heading) << test.m_Name;
    }
}

} // namespace

// The replicated world end to end, through the server binary with headless bots:
// elements that scripts create stream in and out by distance and dimension with
// create records laid out byte for byte, the first client to have an element
// syncs it, a driver syncs the vehicle, sync flows from the syncer alone to the
// element's other clients, a leaving syncer hands its elements on, element
// data, names and parents reach exactly the clients that have the element, and
// transient elements go with their last owner.

#include "WorldClients.h"

#include "TestSupport/WireBytes.h"

#include "Bot/WorldSync.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;

constexpr uint8_t FIRST_GAME = 1;
constexpr uint8_t TYPE_STRING = 2;
constexpr uint8_t TYPE_NIL = 0;

Bytes Position(const Vector3D& position)
{
    return CWireBytes().Value(position.x).Value(position.y).Value(position.z);
}

// The matrix of an entity with heading 0: identity rotation, the position in row 3.
Bytes Matrix(const Vector3D& position)
{
    CWireBytes matrix;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
            matrix.Value(row == column ? 1.0f : 0.0f);
    }
    return matrix.Append(Position(position)).Value(1.0f);
}

// u16 1, then the element's id: how messages about one element begin.
CWireBytes ElementEntry(int32_t id)
{
    return CWireBytes().Value<uint16_t>(1).Value(id);
}

// Calls the visitor with each record of a create or sync batch (the bytes after
// the record's u16 size); false when the batch does not hold together.
template <class Visit> bool ForEachRecord(const SBotMessage& batch, Visit visit)
{
    const Bytes& payload = batch.m_Payload;
    uint16_t count;
    size_t offset = sizeof(count);
    if (payload.size() < offset)
        return false;
    std::memcpy(&count, payload.data(), sizeof(count));
    for (uint16_t record = 0; record < count; ++record)
    {
        uint16_t size;
        if (payload.size() < offset + sizeof(size))
            return false;
        std::memcpy(&size, payload.data() + offset, sizeof(size));
        offset += sizeof(size);
        if (size < 8 || payload.size() < offset + size)
            return false;
        visit(Bytes(payload.begin() + offset, payload.begin() + offset + size));
        offset += size;
    }
    return offset == payload.size();
}

int32_t RecordId(const Bytes& record)
{
    int32_t id;
    std::memcpy(&id, record.data() + sizeof(uint32_t), sizeof(id));
    return id;
}

// Where in the client's messages a record of the element came, and its bytes.
struct SRecord
{
    size_t m_Message = 0;
    Bytes m_Bytes;
};

// The records of the element in the client's batches of the message id, in arrival order.
std::vector<SRecord> RecordsOf(const SWorldClient& client, uint32_t messageId, int32_t id)
{
    std::vector<SRecord> records;
    for (size_t index = 0; index < client.m_Received.size(); ++index)
    {
        const SBotMessage& message = client.m_Received[index];
        if (message.m_Id != messageId)
            continue;
        EXPECT_TRUE(ForEachRecord(message,
                                  [&](const Bytes& record)
                                  {
                                      if (RecordId(record) == id)
                                          records.push_back({index, record});
                                  }))
            << client.m_Name << " received a batch that does not hold together";
    }
    return records;
}

// The sync data a bot sends for its player.
Bytes PlayerSyncData(const SPlayerSync& sync)
{
    CUnlimitedStream stream;
    EXPECT_TRUE(WritePlayerSync(&stream, sync, FIRST_GAME));
    return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// Appends a sync record of the player element with the data.
void AppendPlayerRecord(Packet& batch, int32_t id, const Bytes& data)
{
    WriteValue(&batch, static_cast<uint16_t>(8 + data.size()));
    WriteValue(&batch, static_cast<uint32_t>(ELEMENT_TYPE_PLAYER));
    WriteValue(&batch, id);
    batch.Write(data.data(), data.size());
}

std::string IdList(const std::vector<int32_t>& ids)
{
    std::string list;
    for (int32_t id : ids)
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    return "{" + list + "}";
}

// The syncer index of each element as the server has it (-1 for none).
std::map<int32_t, int32_t> ServerSyncers(WorldClients& world, const std::vector<int32_t>& ids)
{
    std::string answer = world.Lua("local out = {} for _, id in ipairs(" + IdList(ids) +
                                   ") do out[#out + 1] = getElementFromId(id).syncerId end "
                                   "return table.concat(out, ' ')");
    std::map<int32_t, int32_t> syncers;
    std::istringstream words(answer);
    for (int32_t id : ids)
        words >> syncers[id];
    return syncers;
}

// The server read every sync record a syncer sent back at the size it declared.
bool ReadEverySyncRecord(WorldClients& world)
{
    return world.Process().GetOutput().find("Skipped a sync record") == std::string::npos;
}

uint64_t MalformedCount(std::initializer_list<const SWorldClient*> clients)
{
    uint64_t count = 0;
    for (const SWorldClient* pClient : clients)
        count += pClient->m_World.GetMalformedCount();
    return count;
}

const Vector3D ORIGIN{0.0f, 0.0f, 0.0f};
// Where the tests put the elements: 20 units from the origin.
const Vector3D SPOT{20.0f, 0.0f, 0.0f};
const Vector3D FAR_AWAY{1000.0f, 0.0f, 0.0f};

struct SRecordCase
{
    const char* m_pKind; // also the element's name and the value of its data "kind"
    // Lua that makes the element "e" at "spot".
    const char* m_pCreate;
    uint32_t m_Type;
    Bytes m_KindFields; // after the base create data
    Bytes m_SyncData;
};

const SRecordCase RECORD_CASES[] = {
    {"vehicle",
     "e = game.createVehicle(400, spot) e.colour1, e.colour2, e.colour3, e.colour4 = 1, 2, 3, 4 "
     "e.engine = true e.strongGrip = true e.lockedStatus = 2 e.interior = 3",
     ELEMENT_TYPE_VEHICLE,
     // Model, interior, second byte; flags (strong grip, engine), locked status, colour indices.
     CWireBytes().Value<int32_t>(400).Value<uint8_t>(3).Value<uint8_t>(0).Value<uint32_t>(5).Value<uint8_t>(2).Append(
         {1, 2, 3, 4}),
     // Matrix, velocity, turn velocity; sync flags, health, three values; the
     // tail flag and value, no damage, no pair.
     CWireBytes()
         .Append(Matrix(SPOT))
         .Zeros(24)
         .Value<uint32_t>(0)
         .Value(1000.0f)
         .Zeros(12)
         .Value<uint8_t>(0)
         .Value<uint32_t>(0)
         .Value<uint8_t>(0)
         .Value<uint8_t>(0)},
    {"object", "e = game.createObject(1337, spot)", ELEMENT_TYPE_OBJECT,
     CWireBytes().Value<int32_t>(1337).Value<uint8_t>(0).Value<uint8_t>(0),
     CWireBytes().Append(Matrix(SPOT)).Zeros(24)},
    {"building", "e = game.createBuilding(1338, spot)", ELEMENT_TYPE_BUILDING,
     CWireBytes().Value<int32_t>(1338).Value<uint8_t>(0).Value<uint8_t>(0), CWireBytes().Append(Matrix(SPOT))},
    // Position, flag byte (first option), size, colour.
    {"blip", "e = game.createBlip(0, spot, 4, 0x11223344)", ELEMENT_TYPE_BLIP,
     CWireBytes().Append(Position(SPOT)).Value<uint8_t>(1).Value<uint8_t>(4).Value<uint32_t>(0x11223344),
     CWireBytes().Append(Position(SPOT))},
    // Position, model, pickup type, value.
    {"pickup",
     "e = game.createPickup(1242, spot, 3)",
     ELEMENT_TYPE_PICKUP,
     CWireBytes().Append(Position(SPOT)).Value<int32_t>(1242).Value<uint8_t>(3).Value<int32_t>(0),
     {}},
    {"marker",
     "e = game.createSphere(spot, 2.5)",
     ELEMENT_TYPE_MARKER,
     CWireBytes().Append(Position(SPOT)).Value(2.5f),
     {}},
    {"dummy", "e = game.createDummyElement(spot)", ELEMENT_TYPE_DUMMY, {}, {}},
};

} // namespace

TEST(WorldStreamingTest, CreateRecordsFollowTheLayoutOfEachKind)
{
    WorldClients world;
    ASSERT_TRUE(world.Start());
    SWorldClient* pAlice = world.Join("alice");
    ASSERT_TRUE(pAlice);
    std::vector<int32_t> ids;
    for (const SRecordCase& check : RECORD_CASES)
    {
        const std::string kind = check.m_pKind;
        ids.push_back(
            world.LuaNumber("local spot = " + LuaVector(SPOT) + " local e " + check.m_pCreate + " return e.id"));
        ASSERT_GE(ids.back(), 0) << kind << "\n" << world.Process().GetOutput();
        ASSERT_EQ(world.Lua("local e = getElementFromId(" + std::to_string(ids.back()) + ") e.name = '" + kind +
                            "' return e:setData('kind', '" + kind + "')"),
                  "true");
    }

    // The elements were made before the player: it streams them in at once.
    const int32_t player = world.Spawn(*pAlice, ORIGIN);
    ASSERT_GE(player, 0);
    ASSERT_TRUE(world.AwaitStreamCheck());
    const int32_t alice = pAlice->m_World.GetClientIndex();
    size_t vehicleMessage = 0;
    for (size_t index = 0; index < std::size(RECORD_CASES); ++index)
    {
        const SRecordCase& check = RECORD_CASES[index];
        SCOPED_TRACE(check.m_pKind);
        std::vector<SRecord> records = RecordsOf(*pAlice, MSG_ELEMENT_CREATE, ids[index]);
        ASSERT_EQ(records.size(), 1u);
        // Header, then the base create data: the syncer (the client that streamed it
        // in first), no parent, dimension 0, the name and the data.
        Bytes expected = CWireBytes()
                             .Value(check.m_Type)
                             .Value(ids[index])
                             .Value(alice)
                             .Value<int32_t>(-1)
                             .Value<int32_t>(0)
                             .String(check.m_pKind)
                             .Value<uint16_t>(1)
                             .String("kind")
                             .Value(TYPE_STRING)
                             .String(check.m_pKind)
                             .Append(check.m_KindFields)
                             .Append(check.m_SyncData);
        EXPECT_EQ(records[0].m_Bytes, expected);
        if (check.m_Type == ELEMENT_TYPE_VEHICLE)
            vehicleMessage = records[0].m_Message;
        else
            EXPECT_GT(records[0].m_Message, vehicleMessage) << "vehicles stream in first, in a batch of their own";
    }

    // Message 5 says -1 while the new player is not created on the client, and its
    // id right after the batch that created it.
    std::vector<SRecord> playerRecords = RecordsOf(*pAlice, MSG_ELEMENT_CREATE, player);
    ASSERT_EQ(playerRecords.size(), 1u);
    std::vector<std::pair<size_t, Bytes>> ownPlayer;
    for (size_t index = 0; index < pAlice->m_Received.size(); ++index)
    {
        if (pAlice->m_Received[index].m_Id == MSG_OWN_PLAYER)
            ownPlayer.emplace_back(index, pAlice->m_Received[index].m_Payload);
    }
    ASSERT_EQ(ownPlayer.size(), 2u);
    EXPECT_EQ(ownPlayer[0].second, Bytes(CWireBytes().Value<int32_t>(-1)));
    EXPECT_LT(ownPlayer[0].first, playerRecords[0].m_Message);
    EXPECT_EQ(ownPlayer[1].second, Bytes(CWireBytes().Value(player)));
    EXPECT_EQ(ownPlayer[1].first, playerRecords[0].m_Message + 1);
    EXPECT_EQ(MalformedCount({pAlice}), 0u);
}

namespace
{

// Entities and pickups stream by distance (the fixture gives pickups the same
// distances as the rest); the other kinds reach every client in their dimension.
const std::vector<const char*> DISTANCE_KINDS = {"game.createVehicle(400, spot)", "game.createPed(7, spot)",
                                                 "game.createObject(1337, spot)", "game.createBuilding(1338, spot)",
                                                 "game.createPickup(1242, spot)"};
const std::vector<const char*> DIMENSION_KINDS = {"game.createBlip(3, spot)", "game.createSphere(spot)",
                                                  "game.createDummyElement(spot)"};

// The elements of each kind list in each of dimensions 0 and 1.
enum EGroup : unsigned
{
    NEAR_0 = 1,     // distance kinds, dimension 0
    ANYWHERE_0 = 2, // the other kinds, dimension 0
    NEAR_1 = 4,
    ANYWHERE_1 = 8,
};
constexpr size_t GROUP_COUNT = 4;

struct SStreamStep
{
    const char* m_pMover;
    Vector3D m_Position;
    int32_t m_Dimension;
    // The groups each client has afterwards.
    unsigned m_Alice;
    unsigned m_Bob;
    // Each group's syncer afterwards, "" for none.
    std::array<const char*, GROUP_COUNT> m_Syncers;
};

// Alice starts at the origin and Bob 1,000 units away, both in dimension 0; the
// elements are 20 units from the origin. Stream-in distance 50, stream-out 100.
const SStreamStep STREAM_STEPS[] = {
    {"alice", {0, 0, 0}, 0, NEAR_0 | ANYWHERE_0, ANYWHERE_0, {"alice", "alice", "", ""}},
    // 70 units away: beyond streaming in, within streaming out.
    {"alice", {90, 0, 0}, 0, NEAR_0 | ANYWHERE_0, ANYWHERE_0, {"alice", "alice", "", ""}},
    {"alice", {200, 0, 0}, 0, ANYWHERE_0, ANYWHERE_0, {"", "alice", "", ""}},
    {"bob", {25, 0, 0}, 0, ANYWHERE_0, NEAR_0 | ANYWHERE_0, {"bob", "alice", "", ""}},
    // Alice leaves the dimension: the search finds Bob for what she synced there.
    {"alice", {200, 0, 0}, 1, ANYWHERE_1, NEAR_0 | ANYWHERE_0, {"bob", "bob", "", "alice"}},
    {"alice", {0, 0, 0}, 1, NEAR_1 | ANYWHERE_1, NEAR_0 | ANYWHERE_0, {"bob", "bob", "alice", "alice"}},
};

} // namespace

TEST(WorldStreamingTest, ElementsStreamByDistanceAndDimension)
{
    WorldClients world;
    ASSERT_TRUE(world.Start() && world.Populate({{"alice", ORIGIN}, {"bob", FAR_AWAY}}));
    SWorldClient& alice = world["alice"];
    SWorldClient& bob = world["bob"];
    std::array<std::set<int32_t>, GROUP_COUNT> groups;
    for (int32_t dimension : {0, 1})
    {
        for (bool bDistance : {true, false})
        {
            std::set<int32_t>& group = groups[dimension * 2 + (bDistance ? 0 : 1)];
            for (const char* pCreate : bDistance ? DISTANCE_KINDS : DIMENSION_KINDS)
            {
                group.insert(world.LuaNumber("local spot = " + LuaVector(SPOT) + " local e = " + pCreate +
                                             " e.dimension = " + std::to_string(dimension) + " return e.id"));
            }
            ASSERT_FALSE(group.contains(-1)) << world.Process().GetOutput();
        }
    }

    auto idsOf = [&](unsigned mask)
    {
        std::set<int32_t> ids;
        for (size_t group = 0; group < GROUP_COUNT; ++group)
        {
            if (mask & (1u << group))
                ids.insert(groups[group].begin(), groups[group].end());
        }
        return ids;
    };
    const std::set<int32_t> all = idsOf(NEAR_0 | ANYWHERE_0 | NEAR_1 | ANYWHERE_1);
    const std::vector<int32_t> allIds(all.begin(), all.end());
    const std::map<std::string, int32_t> indices = {
        {"", -1}, {"alice", alice.m_World.GetClientIndex()}, {"bob", bob.m_World.GetClientIndex()}};
    for (const SStreamStep& step : STREAM_STEPS)
    {
        SCOPED_TRACE(std::string(step.m_pMover) + " to x " + std::to_string(step.m_Position.x) + " in dimension " +
                     std::to_string(step.m_Dimension));
        SWorldClient& mover = world[step.m_pMover];
        ASSERT_TRUE(world.SetDimension(mover, step.m_Dimension));
        ASSERT_TRUE(world.Walk(mover, step.m_Position));
        ASSERT_TRUE(world.AwaitStreamCheck());
        EXPECT_EQ(alice.Held(all), idsOf(step.m_Alice));
        EXPECT_EQ(bob.Held(all), idsOf(step.m_Bob));

        std::map<int32_t, int32_t> syncers = ServerSyncers(world, allIds);
        for (size_t group = 0; group < GROUP_COUNT; ++group)
        {
            for (int32_t id : groups[group])
                EXPECT_EQ(syncers[id], indices.at(step.m_Syncers[group])) << "element " << id;
        }
        // Every client that has an element knows its syncer.
        for (const SWorldClient* pClient : {&alice, &bob})
        {
            for (int32_t id : pClient->Held(all))
                EXPECT_EQ(pClient->m_World.Find(id)->m_Syncer, syncers[id]) << pClient->m_Name << ", element " << id;
        }
    }
    EXPECT_EQ(MalformedCount({&alice, &bob}), 0u);
    EXPECT_TRUE(ReadEverySyncRecord(world)) << world.Process().GetOutput();
}

TEST(WorldStreamingTest, SyncFlowsFromTheSyncerAloneAndALeavingSyncerHandsOn)
{
    // Alice, Bob and Carl stand together; Dave far away.
    WorldClients world;
    ASSERT_TRUE(world.Start() &&
                world.Populate({{"alice", ORIGIN}, {"bob", {10, 0, 0}}, {"carl", {20, 0, 0}}, {"dave", FAR_AWAY}}));
    SWorldClient& alice = world["alice"];
    SWorldClient& bob = world["bob"];
    SWorldClient& carl = world["carl"];
    SWorldClient& dave = world["dave"];
    std::map<std::string, int32_t> players;
    for (const SWorldClient* pClient : {&alice, &bob, &carl, &dave})
        players[pClient->m_Name] = pClient->m_World.GetOwnPlayerId();
    const int32_t ped = world.LuaNumber("return game.createPed(7, {5, 0, 0}).id");
    ASSERT_GE(ped, 0);
    ASSERT_TRUE(world.AwaitStreamCheck());
    for (SWorldClient* pClient : {&alice, &bob, &carl})
    {
        ASSERT_TRUE(pClient->Has(ped)) << pClient->m_Name;
        EXPECT_EQ(pClient->m_World.Find(ped)->m_Syncer, alice.m_World.GetClientIndex()) << pClient->m_Name;
    }
    ASSERT_TRUE(bob.Has(players["alice"]) && carl.Has(players["alice"]));
    EXPECT_FALSE(dave.Has(ped));
    EXPECT_FALSE(dave.Has(players["alice"]));
    EXPECT_FALSE(alice.Has(players["dave"]));

    // Alice syncs her player and the ped, moved 2 units along x (the position
    // follows the ped's i32 first field): Bob and Carl get both as she sent them.
    alice.m_Sync.m_Health = 55.0f;
    alice.m_Sync.m_Heading = 0.5f;
    alice.m_Sync.m_CurrentHeading = 0.25f;
    alice.m_Sync.m_Weapon = 22;
    SBotElement movedPed = *alice.m_World.Find(ped);
    const float pedX = 7.0f;
    std::memcpy(movedPed.m_SyncData.data() + sizeof(int32_t), &pedX, sizeof(pedX));
    alice.m_World.AddElement(ped, movedPed);
    ASSERT_TRUE(world.Walk(alice, {1, 2, 3}));
    const Bytes aliceData = PlayerSyncData(alice.m_Sync);
    ASSERT_TRUE(world.Until(
        [&]
        {
            for (const SWorldClient* pClient : {&bob, &carl})
            {
                if (pClient->m_World.Find(players["alice"])->m_SyncData != aliceData ||
                    pClient->m_World.Find(ped)->m_SyncData != movedPed.m_SyncData)
                    return false;
            }
            return true;
        }));
    EXPECT_EQ(world.Lua("return getElementFromId(" + std::to_string(ped) + ").position.x"), "7.0");

    // Bob's batch carries a record for Alice's player before his own: his own is
    // applied, hers skipped.
    SPlayerSync forgery = alice.m_Sync;
    forgery.m_Position = {500, 500, 500};
    const Bytes forged = PlayerSyncData(forgery);
    bob.m_Sync.m_Position = {11, 0, 0};
    Packet batch(MSG_ELEMENT_SYNC);
    WriteValue(&batch, uint16_t(2));
    AppendPlayerRecord(batch, players["alice"], forged);
    AppendPlayerRecord(batch, players["bob"], PlayerSyncData(bob.m_Sync));
    ASSERT_TRUE(world.SendUntilAt(bob, bob.m_Sync.m_Position,
                                  [&] { return bob.m_pBot->Send(&batch, NET_SEND_UNRELIABLE, SYNC_CHANNEL); }));
    EXPECT_EQ(world.PositionOf("alice"), FormatPosition(alice.m_Sync.m_Position));
    // Carl hears of Bob's move: a sync pass ran after the forged record.
    const Bytes bobData = PlayerSyncData(bob.m_Sync);
    ASSERT_TRUE(world.Until([&] { return carl.m_World.Find(players["bob"])->m_SyncData == bobData; }));
    for (const SWorldClient* pClient : {&alice, &bob, &carl, &dave})
    {
        std::vector<SRecord> records = RecordsOf(*pClient, MSG_ELEMENT_SYNC, players["alice"]);
        EXPECT_TRUE(std::none_of(records.begin(), records.end(),
                                 [&](const SRecord& record)
                                 { return Bytes(record.m_Bytes.begin() + 8, record.m_Bytes.end()) == forged; }))
            << pClient->m_Name << " heard the forged record";
    }
    // The syncer hears nothing of its own element, nor does a client without it.
    EXPECT_TRUE(RecordsOf(alice, MSG_ELEMENT_SYNC, players["alice"]).empty());
    EXPECT_TRUE(RecordsOf(dave, MSG_ELEMENT_SYNC, players["alice"]).empty());
    EXPECT_EQ(bob.m_World.Find(players["alice"])->m_SyncData, aliceData);

    // Bob takes the driver's seat of a vehicle Alice streamed in first: he syncs it
    // from then on, and the move he reports reaches Alice and Carl.
    const int32_t car = world.LuaNumber("return game.createVehicle(400, {15, 0, 0}).id");
    ASSERT_GE(car, 0);
    ASSERT_TRUE(world.AwaitStreamCheck());
    ASSERT_TRUE(alice.Has(car) && bob.Has(car) && carl.Has(car));
    EXPECT_EQ(bob.m_World.Find(car)->m_Syncer, alice.m_World.GetClientIndex());
    bob.m_Sync.m_VehicleState = 3;
    bob.m_Sync.m_VehicleId = car;
    bob.m_Sync.m_Seat = 0;
    ASSERT_TRUE(world.Walk(bob, {15, 0, 0}));
    const SWorldClient* const together[] = {&alice, &bob, &carl};
    auto allSee = [&](auto holds)
    {
        return world.Until(
            [&]
            {
                return std::all_of(std::begin(together), std::end(together),
                                   [&](const SWorldClient* pClient) { return holds(*pClient->m_World.Find(car)); });
            });
    };
    ASSERT_TRUE(allSee([&](const SBotElement& element) { return element.m_Syncer == bob.m_World.GetClientIndex(); }));
    EXPECT_EQ(world.Lua("return getElementFromId(" + std::to_string(car) + "):getOccupant(0).id"),
              std::to_string(players["bob"]));
    SBotElement movedCar = *bob.m_World.Find(car);
    const float carX = 16.0f;
    std::memcpy(movedCar.m_SyncData.data() + 12 * sizeof(float), &carX, sizeof(carX)); // row 3 of the matrix
    bob.m_World.AddElement(car, movedCar);
    ASSERT_TRUE(world.Walk(bob, {16, 0, 0}));
    ASSERT_TRUE(allSee([&](const SBotElement& element) { return element.m_SyncData == movedCar.m_SyncData; }));
    EXPECT_EQ(world.Lua("return getElementFromId(" + std::to_string(car) + ").position.x"), "16.0");

    // Alice leaves: her player goes, and Bob, the lowest client left that has the
    // ped, syncs it.
    world.Leave("alice");
    ASSERT_TRUE(world.Until(
        [&]
        {
            for (SWorldClient* pClient : {&bob, &carl})
            {
                if (pClient->Has(players["alice"]) ||
                    pClient->m_World.Find(ped)->m_Syncer != bob.m_World.GetClientIndex())
                    return false;
            }
            return true;
        }));
    EXPECT_EQ(world.Lua("return getElementFromId(" + std::to_string(ped) + ").syncer.name"), "bob");
    ASSERT_TRUE(world.AwaitStreamCheck());
    const Bytes aboutPed = ElementEntry(ped);
    for (const SBotMessage& message : dave.m_Received)
    {
        EXPECT_FALSE(message.m_Id == MSG_ELEMENT_SYNCER && message.m_Payload.size() >= aboutPed.size() &&
                     std::equal(aboutPed.begin(), aboutPed.end(), message.m_Payload.begin()))
            << "dave never had the ped";
    }
    EXPECT_EQ(MalformedCount({&bob, &carl, &dave}), 0u);
    EXPECT_TRUE(ReadEverySyncRecord(world)) << world.Process().GetOutput();
}

namespace
{

// Made first on a fresh server, so they take the first ids.
constexpr int32_t CRATE = 1;
constexpr int32_t HOLDER = 2;

struct SChangeCase
{
    const char* m_pLua;
    // The message the client near the element receives, 0 for none.
    uint32_t m_MessageId;
    Bytes m_Payload;
};

const SChangeCase CHANGE_CASES[] = {
    {"crate:setData('colour', 'red')", MSG_ELEMENT_DATA,
     ElementEntry(CRATE).Value<uint16_t>(1).String("colour").Value(TYPE_STRING).String("red")},
    {"crate:setData('colour', 'blue')", MSG_ELEMENT_DATA,
     ElementEntry(CRATE).Value<uint16_t>(1).String("colour").Value(TYPE_STRING).String("blue")},
    {"crate:setData('secret', 'kept', false)", 0, {}},
    {"holder:setData('size', 'big')", MSG_ELEMENT_DATA,
     ElementEntry(HOLDER).Value<uint16_t>(1).String("size").Value(TYPE_STRING).String("big")},
    {"holder:removeData('size')", MSG_ELEMENT_DATA,
     ElementEntry(HOLDER).Value<uint16_t>(1).String("size").Value(TYPE_NIL)},
    {"holder:setData('gone', 'soon')", MSG_ELEMENT_DATA,
     ElementEntry(HOLDER).Value<uint16_t>(1).String("gone").Value(TYPE_STRING).String("soon")},
    {"holder:removeAllData()", MSG_ELEMENT_DATA_CLEARED, ElementEntry(HOLDER)},
    {"crate.name = 'crate'", MSG_ELEMENT_NAME, ElementEntry(CRATE).String("crate")},
    {"holder.name = 'holder'", MSG_ELEMENT_NAME, ElementEntry(HOLDER).String("holder")},
    {"crate.parent = holder", MSG_ELEMENT_PARENT, ElementEntry(CRATE).Value(HOLDER)},
    {"crate.parent = holder", 0, {}}, // unchanged
    {"crate.parent = nil", MSG_ELEMENT_PARENT, ElementEntry(CRATE).Value<int32_t>(-1)},
    {"crate.parent = holder", MSG_ELEMENT_PARENT, ElementEntry(CRATE).Value(HOLDER)},
};

bool IsElementChange(uint32_t messageId)
{
    return messageId == MSG_ELEMENT_DATA || messageId == MSG_ELEMENT_DATA_CLEARED || messageId == MSG_ELEMENT_NAME ||
           messageId == MSG_ELEMENT_PARENT;
}

std::string TextOf(const SBotElement& element, const std::string& key)
{
    auto found = element.m_Data.find(key);
    std::string_view text;
    return found != element.m_Data.end() && found->second->ToString(text) ? std::string(text) : "<none>";
}

} // namespace

TEST(WorldStreamingTest, DataNamesAndParentsReachExactlyTheClientsThatHaveTheElement)
{
    WorldClients world;
    ASSERT_TRUE(world.Start());
    ASSERT_EQ(world.LuaNumber("crate = game.createObject(1337, " + LuaVector(SPOT) +
                              ") holder = game.createObject(1338, {25, 0, 0}) return crate.id * 10 + holder.id"),
              CRATE * 10 + HOLDER);
    ASSERT_TRUE(world.Populate({{"alice", ORIGIN}, {"bob", FAR_AWAY}}));
    SWorldClient& alice = world["alice"];
    SWorldClient& bob = world["bob"];
    ASSERT_TRUE(world.AwaitStreamCheck());
    ASSERT_TRUE(alice.Has(CRATE) && alice.Has(HOLDER));
    ASSERT_FALSE(bob.Has(CRATE) || bob.Has(HOLDER));

    const size_t aliceMark = alice.m_Received.size();
    std::vector<std::pair<uint32_t, Bytes>> expected;
    for (const SChangeCase& change : CHANGE_CASES)
    {
        world.Lua(change.m_pLua);
        if (change.m_MessageId != 0)
            expected.emplace_back(change.m_MessageId, change.m_Payload);
    }
    // What the script sent before the chat line has reached Bob when the line has.
    world.Lua("messageClient('done', clientNamed('bob'))");
    std::vector<std::pair<uint32_t, Bytes>> changes;
    auto collect = [&]
    {
        changes.clear();
        for (size_t index = aliceMark; index < alice.m_Received.size(); ++index)
        {
            const SBotMessage& message = alice.m_Received[index];
            if (IsElementChange(message.m_Id))
                changes.emplace_back(message.m_Id, message.m_Payload);
        }
        return changes.size() >= expected.size();
    };
    ASSERT_TRUE(world.Until(
        [&]
        {
            return collect() && std::any_of(bob.m_Received.begin(), bob.m_Received.end(),
                                            [](const SBotMessage& message) { return message.m_Id == MSG_CHAT; });
        }));
    EXPECT_EQ(changes, expected);
    for (const SBotMessage& message : bob.m_Received)
        EXPECT_FALSE(IsElementChange(message.m_Id)) << "bob has neither element, message " << message.m_Id;

    // Once near, Bob's create records carry the name, data and parent of each.
    ASSERT_TRUE(world.Walk(bob, {30, 0, 0}));
    ASSERT_TRUE(world.Until([&] { return bob.Has(CRATE) && bob.Has(HOLDER); }));
    for (const SWorldClient* pClient : {&alice, &bob})
    {
        SCOPED_TRACE(pClient->m_Name);
        const SBotElement& crate = *pClient->m_World.Find(CRATE);
        const SBotElement& holder = *pClient->m_World.Find(HOLDER);
        EXPECT_EQ(crate.m_Name, "crate");
        EXPECT_EQ(crate.m_ParentId, HOLDER);
        EXPECT_EQ(TextOf(crate, "colour"), "blue");
        EXPECT_EQ(holder.m_Name, "holder");
        EXPECT_EQ(holder.m_ParentId, -1);
        EXPECT_TRUE(holder.m_Data.empty());
    }
    EXPECT_EQ(TextOf(*bob.m_World.Find(CRATE), "secret"), "kept") << "data kept from the clients reaches newcomers";
    EXPECT_EQ(TextOf(*alice.m_World.Find(CRATE), "secret"), "<none>");

    // The holder moves to another dimension, which both are told of; the crate,
    // its child, is in its parent's dimension: both leave both clients.
    ASSERT_EQ(world.Lua("holder.dimension = 3 return holder.dimension"), "3");
    ASSERT_TRUE(world.AwaitStreamCheck());
    const Bytes moved = ElementEntry(HOLDER).Value<int32_t>(3);
    for (const SWorldClient* pClient : {&alice, &bob})
    {
        SCOPED_TRACE(pClient->m_Name);
        EXPECT_FALSE(pClient->Has(CRATE) || pClient->Has(HOLDER));
        EXPECT_TRUE(std::any_of(pClient->m_Received.begin(), pClient->m_Received.end(),
                                [&](const SBotMessage& message)
                                { return message.m_Id == MSG_ELEMENT_DIMENSION && message.m_Payload == moved; }));
    }
    EXPECT_EQ(MalformedCount({&alice, &bob}), 0u);
}

TEST(WorldStreamingTest, TransientElementsGoWithTheirLastOwner)
{
    WorldClients world;
    ASSERT_TRUE(world.Start() && world.Populate({{"alice", ORIGIN}, {"bob", FAR_AWAY}}));
    SWorldClient& alice = world["alice"];
    SWorldClient& bob = world["bob"];
    // "lone" is near Alice only; "shared", halfway, streams in for both.
    const int32_t lone = world.LuaNumber("local e = game.createObject(1337, " + LuaVector(SPOT) +
                                         ") e.netFlags.transient = true return e.id");
    const int32_t shared = world.LuaNumber("local e = game.createObject(1337, {500, 0, 0}) e.streamInDistance = 600 "
                                           "e.streamOutDistance = 700 e.netFlags.transient = true return e.id");
    ASSERT_GE(lone, 0);
    ASSERT_GE(shared, 0);
    ASSERT_TRUE(world.AwaitStreamCheck());
    ASSERT_EQ(alice.Held({lone, shared}), (std::set<int32_t>{lone, shared}));
    ASSERT_EQ(bob.Held({lone, shared}), (std::set<int32_t>{shared}));
    auto exists = [&](int32_t id) { return world.Lua("return getElementFromId(" + std::to_string(id) + ") ~= nil"); };

    // Alice walks away from both: the one only she had goes, and every client
    // hears it; Bob keeps the other.
    ASSERT_TRUE(world.Walk(alice, {-500, 0, 0}));
    ASSERT_TRUE(world.AwaitStreamCheck());
    EXPECT_EQ(exists(lone), "false");
    EXPECT_EQ(exists(shared), "true");
    EXPECT_TRUE(RecordsOf(bob, MSG_ELEMENT_CREATE, lone).empty());
    auto destroyed = [](const SWorldClient& client, int32_t id)
    {
        return std::any_of(client.m_Received.begin(), client.m_Received.end(),
                           [&](const SBotMessage& message) {
                               return message.m_Id == MSG_ELEMENT_DESTROY &&
                                      message.m_Payload == Bytes(ElementEntry(id));
                           });
    };
    EXPECT_TRUE(destroyed(bob, lone));
    EXPECT_TRUE(bob.Has(shared));

    // Bob, the last who has the other, leaves: it goes too.
    world.Leave("bob");
    ASSERT_TRUE(world.Until([&] { return destroyed(alice, shared); }));
    EXPECT_EQ(exists(shared), "false");
    EXPECT_EQ(MalformedCount({&alice}), 0u);
}

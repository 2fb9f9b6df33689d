// The create and sync data of every element kind, byte for byte, in both
// directions, and the element factory.

#include "EntityTestWorld.h"

#include "World/Entities/EntityMatrix.h"

#include <gmock/gmock.h>

#include <functional>

using namespace Tessel3D;
using testing::ElementsAreArray;

namespace
{

// The ped's sync data up to its weapon: value A, position, extra vector, velocity,
// headings, health, vehicle state, vehicle, seat, weapon.
CWireBytes PedSyncHead(float x, float y, float z)
{
    // A fresh ped's defaults: a leading -1, health 100, vehicle -1, and zero everywhere else; only
    // the position varies.
    return CWireBytes()
        .I32(-1)
        .Vector(x, y, z)
        .Vector(0, 0, 0)
        .Vector(0, 0, 0)
        .F32(0)
        .F32(0)
        .F32(100)
        .U8(0)
        .I32(-1)
        .U8(0)
        .U16(0);
}

// Outside the fourth game: ammunition, clip, weapon state, armour, a byte, no extra data.
CWireBytes PedSyncTail(CWireBytes wire)
{
    // Appends to the head it is given and returns it, so PedSyncTail(PedSyncHead(...)) is a whole
    // ped sync for any game id but 5.
    return wire.U16(0).U16(0).U8(0).F32(0).U8(0).U8(0);
}

// Physical sync data of an unmoving physical at the position.
CWireBytes PhysicalSync(float x, float y, float z)
{
    // The matrix at the position, followed by two zero vectors, the first of which is the
    // velocity.
    return CWireBytes().Matrix(x, y, z).Vector(0, 0, 0).Vector(0, 0, 0);
}

// Table row: a trace name, a factory for the element, and the exact create and sync bytes it must
// write.
struct SRecordCase
{
    const char* m_pName;
    std::function<TRef<CNetObject>(CEntityTestWorld&)> m_Make;
    Bytes m_Create;
    Bytes m_Sync;
};

// After the element's own bytes the setters appear as model I32 7, interior byte 3, a zero byte,
// then ped type I32 21.
TRef<CNetObject> MakePed(CEntityTestWorld& world)
{
    auto pPed = world.Create<CServerPed>(ELEMENT_PED);
    pPed->SetModel(7);
    pPed->SetInterior(3);
    pPed->SetPedType(21);
    pPed->SetPosition({1, 2, 3});
    return pPed;
}

// The create record expects flags 0x5 from strong grip and engine, locked as byte 2, then the
// index bytes 1 to 4 with no leading mode byte.
TRef<CNetObject> MakeVehicle(CEntityTestWorld& world)
{
    auto pVehicle = world.Create<CServerVehicle>(ELEMENT_VEHICLE);
    pVehicle->SetModel(90);
    pVehicle->SetColourIndices({1, 2, 3, 4});
    pVehicle->SetStrongGrip(true);
    pVehicle->SetEngine(true);
    pVehicle->SetLockedStatus(VEHICLE_LOCKED);
    pVehicle->SetPosition({7, 8, 9});
    return pVehicle;
}

} // namespace

// A single world serves all cases; none of the elements is registered, since only their records
// are compared.
TEST(EntityRecordsTest, EachKindWritesItsCreateAndSyncData)
{
    // A vehicle given no locked status writes byte 1 in that place, as the RGB, train and busy
    // rows show.
    const SRecordCase cases[] = {
        {"ped", MakePed, ElementCreate().I32(7).U8(3).U8(0).I32(21), PedSyncTail(PedSyncHead(1, 2, 3))},
        {"player",
         [](CEntityTestWorld& world)
         {
             // The player writes the ped layout with model 2 and ped type 0; its sync adds a
             // player-only tail after the ped's.
             auto pPlayer = world.Create<CServerPlayer>(ELEMENT_PLAYER);
             pPlayer->SetModel(2);
             pPlayer->SetPosition({4, 5, 6});
             // The explicit TRef<CNetObject> gives the lambda the return type the std::function
             // expects.
             return TRef<CNetObject>(pPlayer);
         },
         ElementCreate().I32(2).U8(0).U8(0).I32(0),
         PedSyncTail(PedSyncHead(4, 5, 6)).U16(0).Zeros(48).U32(0).U8(1).U16(4)},
        {"vehicle", MakeVehicle,
         // Flags: strong grip and engine; locked; four colour indices.
         ElementCreate().I32(90).U8(0).U8(0).U32(0x5).U8(2).U8(1).U8(2).U8(3).U8(4),
         // Sync flags, health, three values, then a flag, a value, no damage, no pair.
         PhysicalSync(7, 8, 9).U32(0).F32(1000).U32(0).U32(0).U32(0).U8(0).U32(0).U8(0).U8(0)},
        {"vehicle with RGB colours",
         [](CEntityTestWorld& world)
         {
             // With only RGB colours set the flags word reads 0x2, and the four colours go out as
             // 32-bit values instead of bytes.
             auto pVehicle = world.Create<CServerVehicle>(ELEMENT_VEHICLE);
             pVehicle->SetRGBColours({0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC});
             return TRef<CNetObject>(pVehicle);
         },
         ElementCreate()
             .I32(0)
             .U8(0)
             .U8(0)
             .U32(0x2)
             .U8(1)
             .U32(0xFF112233)
             .U32(0xFF445566)
             .U32(0xFF778899)
             .U32(0xFFAABBCC),
         PhysicalSync(0, 0, 0).U32(0).F32(1000).U32(0).U32(0).U32(0).U8(0).U32(0).U8(0).U8(0)},
        {"train",
         [](CEntityTestWorld& world)
         {
             // The train writes the vehicle create layout with zeroed colours, then its flags and
             // track 3. While not derailed its sync drops the physical part.
             auto pTrain = world.Create<CServerTrain>(ELEMENT_TRAIN);
             pTrain->SetTrainFlags(TRAIN_HEADLIGHTS, true);
             pTrain->SetTrack(3);
             pTrain->SetTrackPosition(0.25f);
             pTrain->SetSpeed(2.0f);
             return TRef<CNetObject>(pTrain);
         },
         ElementCreate().I32(0).U8(0).U8(0).U32(0).U8(1).Zeros(4).U8(TRAIN_HEADLIGHTS).U8(3),
         // On the rails only the flags, the track position and the speed.
         CWireBytes().U8(TRAIN_HEADLIGHTS).F32(0.25f).F32(2.0f)},
        {"object",
         [](CEntityTestWorld& world)
         {
             // An object's create is the model and two zero bytes; its sync is the full physical
             // record.
             auto pObject = world.Create<CServerObject>(ELEMENT_OBJECT);
             pObject->SetModel(5);
             pObject->SetPosition({1, 1, 1});
             return TRef<CNetObject>(pObject);
         },
         ElementCreate().I32(5).U8(0).U8(0), PhysicalSync(1, 1, 1)},
        {"building",
         [](CEntityTestWorld& world)
         {
             // A building writes the same create layout as an object, but its sync is only the
             // matrix.
             auto pBuilding = world.Create<CServerBuilding>(ELEMENT_BUILDING);
             pBuilding->SetModel(6);
             pBuilding->SetPosition({2, 2, 2});
             return TRef<CNetObject>(pBuilding);
         },
         ElementCreate().I32(6).U8(0).U8(0), CWireBytes().Matrix(2, 2, 2)},
        {"blip",
         [](CEntityTestWorld& world)
         {
             // A blip's create starts with its position, followed by the defaults the test fixes;
             // its sync is the position alone.
             auto pBlip = world.Create<CServerBlip>(ELEMENT_BLIP);
             pBlip->SetPosition({1, 2, 3});
             return TRef<CNetObject>(pBlip);
         },
         ElementCreate().Vector(1, 2, 3).U8(1).U8(3).U32(0x00FF00FF), CWireBytes().Vector(1, 2, 3)},
        {"pickup",
         [](CEntityTestWorld& world)
         {
             // A pickup writes no sync bytes at all, so an empty Bytes is expected.
             auto pPickup = world.Create<CServerPickup>(ELEMENT_PICKUP);
             pPickup->SetPosition({1, 2, 3});
             pPickup->SetModel(1240);
             return TRef<CNetObject>(pPickup);
         },
         ElementCreate().Vector(1, 2, 3).I32(1240).U8(2).I32(0), Bytes{}},
        {"marker",
         [](CEntityTestWorld& world)
         {
             auto pMarker = world.Create<CServerMarker>(ELEMENT_MARKER);
             pMarker->SetPosition({1, 2, 3});
             return TRef<CNetObject>(pMarker);
         },
         ElementCreate().Vector(1, 2, 3).F32(1.0f), Bytes{}},
        {"dummy",
         [](CEntityTestWorld& world)
         {
             // A dummy adds nothing to the element's own create data.
             auto pDummy = world.Create<CServerDummy>(ELEMENT_DUMMY);
             pDummy->SetPosition({1, 2, 3});
             return TRef<CNetObject>(pDummy);
         },
         ElementCreate(), Bytes{}},
    };
    CEntityTestWorld world;
    for (const SRecordCase& test : cases)
    {
        SCOPED_TRACE(test.m_pName);
        TRef<CNetObject> pElement = test.m_Make(world);
        // CreateData and SyncData also expect the write call itself to succeed.
        EXPECT_THAT(CEntityTestWorld::CreateData(*pElement), ElementsAreArray(test.m_Create));
        EXPECT_THAT(CEntityTestWorld::SyncData(*pElement), ElementsAreArray(test.m_Sync));
    }
}

// Game id 5 ends the ped and player sync at a zero game-data length, with no player tail. The
// vehicle stops after its five values, without the flag, value, damage and pair.
TEST(EntityRecordsTest, TheFourthGameLeavesOutTheTails)
{
    CEntityTestWorld world(5);
    // The ped's game data comes instead of its weapon details; none: length 0.
    const Bytes pedSync = PedSyncHead(1, 2, 3).U16(0);
    auto pPed = world.Create<CServerPed>(ELEMENT_PED);
    pPed->SetPosition({1, 2, 3});
    EXPECT_THAT(CEntityTestWorld::SyncData(*pPed), ElementsAreArray(pedSync));
    auto pPlayer = world.Create<CServerPlayer>(ELEMENT_PLAYER);
    pPlayer->SetPosition({1, 2, 3});
    EXPECT_THAT(CEntityTestWorld::SyncData(*pPlayer), ElementsAreArray(pedSync));
    auto pVehicle = world.Create<CServerVehicle>(ELEMENT_VEHICLE);
    EXPECT_THAT(CEntityTestWorld::SyncData(*pVehicle),
                ElementsAreArray(PhysicalSync(0, 0, 0).U32(0).F32(1000).U32(0).U32(0).U32(0)));
}

namespace
{

// An empty m_Create makes the loop skip the create read and compare.
struct SReadCase
{
    const char* m_pName;
    uint32_t m_GameId;
    uint32_t m_TypeId;
    Bytes m_Create;
    Bytes m_Sync;
};

// A rotated, moved matrix: any finite matrix is carried as it is.
CWireBytes MovedMatrix()
{
    // Sixteen floats, four rows of a vector and a float; the last row places it at 10, -20, 5.
    return CWireBytes().Vector(0, 1, 0).F32(0).Vector(-1, 0, 0).F32(0).Vector(0, 0, 1).F32(0).Vector(10, -20, 5).F32(1);
}

CWireBytes BusyPhysicalSync()
{
    // The moved matrix with velocity 1, 0, 0 and second vector 0, 0, 0.5.
    return MovedMatrix().Vector(1, 0, 0).Vector(0, 0, 0.5f);
}

// A ped walking with its weapon drawn, facing a quarter turn.
CWireBytes BusyPedSyncHead()
{
    // Values differ from the defaults, so a field that was read but dropped would change the
    // written bytes. Headings are 1.5 then 0.5, health 50 and weapon 22.
    return CWireBytes()
        .I32(5)
        .Vector(1, 2, 3)
        .Vector(4, 5, 6)
        .Vector(7, 8, 9)
        .F32(1.5f)
        .F32(0.5f)
        .F32(50)
        .U8(0)
        .I32(-1)
        .U8(0)
        .U16(22);
}

CWireBytes BusyPedSync()
{
    // Ammunition 30, clip 10, weapon state 2, armour 25, byte 9, then extra data flagged 1 with
    // length 3 and bytes 1, 2, 3.
    return BusyPedSyncHead().U16(30).U16(10).U8(2).F32(25).U8(9).U8(1).U16(3).U8(1).U8(2).U8(3);
}

CWireBytes BusyVehicleCreate()
{
    // Flags 0x7 include the 0x2 seen with RGB colours, so four 32-bit colours follow locked byte
    // 4.
    return ElementCreate()
        .I32(90)
        .U8(1)
        .U8(3)
        .U32(0x7)
        .U8(4)
        .U32(0xFF010203)
        .U32(0xFF040506)
        .U32(0xFF070809)
        .U32(0xFF0A0B0C);
}

CWireBytes BusyVehicleSyncHead()
{
    // Sync flags 1, health 750 and the three values 1, 2, 3 shared by every busy vehicle row.
    return BusyPhysicalSync().U32(1).F32(750).U32(1).U32(2).U32(3);
}

} // namespace

TEST(EntityRecordsTest, WhatIsReadIsWrittenAgain)
{
    const Bytes fullDamage = {0xE5, 0x64, 0x6F, 0x6C, 0x39};
    // The train rows append flags and track to the vehicle create. A derailed train's sync carries
    // the full physical record after its flags.
    const SReadCase cases[] = {
        {"ped", 1, ELEMENT_PED, ElementCreate().I32(7).U8(3).U8(1).I32(21), BusyPedSync()},
        {"ped of the fourth game", 5, ELEMENT_PED, {}, BusyPedSyncHead().U16(4).U8(9).U8(8).U8(7).U8(6)},
        {"player", 1, ELEMENT_PLAYER, {}, BusyPedSync().U16(7).Append(Bytes(48, 0xAB)).U32(9).U8(0).U16(11)},
        {"vehicle", 1, ELEMENT_VEHICLE, BusyVehicleCreate(),
         BusyVehicleSyncHead().U8(1).U32(77).Append(fullDamage).U8(1).F32(0.5f).F32(-0.5f)},
        {"vehicle with light damage", 1, ELEMENT_VEHICLE, {}, BusyVehicleSyncHead().U8(0).U32(0).U8(0x36).U8(0)},
        {"vehicle of the fourth game", 5, ELEMENT_VEHICLE, {}, BusyVehicleSyncHead()},
        {"train", 1, ELEMENT_TRAIN, BusyVehicleCreate().U8(0x0F).U8(2), CWireBytes().U8(0x05).F32(12.5f).F32(-3)},
        {"derailed train", 1, ELEMENT_TRAIN, {}, CWireBytes().U8(TRAIN_DERAILED).Append(BusyPhysicalSync())},
        {"object", 1, ELEMENT_OBJECT, ElementCreate().I32(5).U8(2).U8(0), BusyPhysicalSync()},
        {"building", 1, ELEMENT_BUILDING, ElementCreate().I32(6).U8(0).U8(3), MovedMatrix()},
        {"pickup", 1, ELEMENT_PICKUP, ElementCreate().Vector(1, 2, 3).I32(1240).U8(3).I32(50), {}},
        {"marker", 1, ELEMENT_MARKER, ElementCreate().Vector(1, 2, 3).F32(2.5f), {}},
        {"blip", 1, ELEMENT_BLIP, {}, CWireBytes().Vector(-1, -2, -3)},
    };
    for (const SReadCase& test : cases)
    {
        SCOPED_TRACE(test.m_pName);
        // Each case needs its own world because the game id decides the layout.
        CEntityTestWorld world(test.m_GameId);
        // The element comes straight from the factory with defaults, so the reads alone must
        // supply every written byte.
        TRef<CNetObject> pElement = CreateElement(world.m_Game, test.m_TypeId);
        // ASSERT stops the whole test, since the later steps would dereference a null element.
        ASSERT_TRUE(pElement);
        if (!test.m_Create.empty())
        {
            EXPECT_TRUE(CEntityTestWorld::ReadCreateData(*pElement, test.m_Create));
            EXPECT_THAT(CEntityTestWorld::CreateData(*pElement), ElementsAreArray(test.m_Create));
        }
        // ReadSyncData also requires every byte to be consumed, so an empty record is valid only
        // for kinds that write none.
        EXPECT_TRUE(CEntityTestWorld::ReadSyncData(*pElement, test.m_Sync));
        EXPECT_THAT(CEntityTestWorld::SyncData(*pElement), ElementsAreArray(test.m_Sync));
    }
}

TEST(EntityRecordsTest, APedSyncSetsTheMatrixFromItsHeadingAndPosition)
{
    CEntityTestWorld world;
    auto pPed = world.Create<CServerPed>(ELEMENT_PED);
    // The busy sync puts the ped at 1, 2, 3 with headings 1.5 and 0.5.
    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*pPed, BusyPedSync()));
    Vector3D position;
    ASSERT_TRUE(pPed->GetPosition(position));
    EXPECT_EQ(position.z, 3.0f);
    // The matrix faces the first heading; the ped reports its current one.
    EXPECT_NEAR(GetMatrixHeading(pPed->GetMatrix()), 1.5f, 1e-6f);
    EXPECT_EQ(pPed->GetHeading(), 0.5f);
}

TEST(EntityRecordsTest, PedGameDataIsCarriedUpTo1024Bytes)
{
    struct SLengthCase
    {
        uint32_t m_GameId;
        size_t m_Length;
        bool m_bRead;
        Bytes m_WrittenTail;
    };
    // 1024 bytes is the largest block that must be accepted.
    const Bytes longest(1024, 0x5A);
    const SLengthCase cases[] = {
        // The fourth game: u16 length and the bytes; an empty block is length 0.
        {5, 0, true, CWireBytes().U16(0)},
        {5, 1, true, CWireBytes().U16(1).U8(0x5A)},
        {5, 1024, true, CWireBytes().U16(1024).Append(longest)},
        {5, 1025, false, {}},
        // Other games: a flag, and with it the length and the bytes.
        {1, 0, true, CWireBytes().U8(0)},
        {1, 1024, true, CWireBytes().U8(1).U16(1024).Append(longest)},
        {1, 1025, false, {}},
    };
    for (const SLengthCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "game " << test.m_GameId << ", length " << test.m_Length);
        CEntityTestWorld world(test.m_GameId);
        auto pPed = world.Create<CServerPed>(ELEMENT_PED);
        const Bytes data(test.m_Length, 0x5A);
        CWireBytes sync = PedSyncHead(1, 2, 3);
        // Other games need the weapon tail first, ending in flag 1 so that a length and data
        // follow.
        if (test.m_GameId != 5)
            sync.U16(0).U16(0).U8(0).F32(0).U8(0).U8(1);
        // The cast to 16 bits keeps 1025 intact, so the 1025 rows test a too-long block, not a
        // truncated one.
        const Bytes read = sync.U16(static_cast<uint16_t>(test.m_Length)).Append(data);
        EXPECT_EQ(CEntityTestWorld::ReadSyncData(*pPed, read), test.m_bRead);
        if (!test.m_bRead)
            continue;
        CWireBytes written = PedSyncHead(1, 2, 3);
        if (test.m_GameId != 5)
            written.U16(0).U16(0).U8(0).F32(0).U8(0);
        EXPECT_THAT(CEntityTestWorld::SyncData(*pPed), ElementsAreArray(written.Append(test.m_WrittenTail)));
    }
}

TEST(EntityRecordsTest, ABlipReadsItsCreateDataWithoutAPosition)
{
    CEntityTestWorld world;
    auto pBlip = world.Create<CServerBlip>(ELEMENT_BLIP);
    ASSERT_TRUE(pBlip->SetPosition({1, 2, 3}));
    // The blip's create record lacks a position, yet it reads. The position set before it survives
    // into the written record.
    ASSERT_TRUE(CEntityTestWorld::ReadCreateData(*pBlip, ElementCreate().U8(BLIP_ICON).U8(2).U32(41)));
    EXPECT_THAT(CEntityTestWorld::CreateData(*pBlip),
                ElementsAreArray(ElementCreate().Vector(1, 2, 3).U8(BLIP_ICON).U8(2).U32(41)));
}

TEST(EntityRecordsTest, AnAttachedBlipIsWhereItsEntityIs)
{
    CEntityTestWorld world;
    // Add places and registers both elements.
    auto pVehicle = world.Add<CServerVehicle>(ELEMENT_VEHICLE, {5, 6, 7});
    auto pBlip = world.Add<CServerBlip>(ELEMENT_BLIP, {1, 2, 3});
    ASSERT_TRUE(pBlip->SetParent(pVehicle.Get()));
    // While attached, the sync writes the vehicle's position instead of the blip's own.
    EXPECT_THAT(CEntityTestWorld::SyncData(*pBlip), ElementsAreArray(CWireBytes().Vector(5, 6, 7)));
    // The position a client reports for it is read and ignored.
    EXPECT_TRUE(CEntityTestWorld::ReadSyncData(*pBlip, CWireBytes().Vector(9, 9, 9)));
    // After detaching, the blip's own position 1, 2, 3 returns, untouched by the reported 9, 9, 9.
    ASSERT_TRUE(pBlip->SetParent(nullptr));
    EXPECT_THAT(CEntityTestWorld::SyncData(*pBlip), ElementsAreArray(CWireBytes().Vector(1, 2, 3)));
}

TEST(EntityRecordsTest, TheFactoryMakesEachKindFromItsTypeId)
{
    CEntityTestWorld world;
    const std::pair<uint32_t, const char*> kinds[] = {
        {ELEMENT_PED, "Ped"},     {ELEMENT_PLAYER, "Player"}, {ELEMENT_VEHICLE, "Vehicle"},
        {ELEMENT_TRAIN, "Train"}, {ELEMENT_OBJECT, "Object"}, {ELEMENT_BUILDING, "Building"},
        {ELEMENT_BLIP, "Blip"},   {ELEMENT_PICKUP, "Pickup"}, {ELEMENT_MARKER, "Marker"},
        {ELEMENT_DUMMY, "Dummy"},
    };
    for (const auto& [typeId, pClassName] : kinds)
    {
        TRef<CNetObject> pElement = CreateElement(world.m_Game, typeId);
        ASSERT_TRUE(pElement) << typeId;
        // The created element must report the same type id it was made from.
        EXPECT_EQ(pElement->GetType(), typeId);
        EXPECT_EQ(pElement->GetClass()->GetName(), pClassName);
        // Every kind's class must derive from the manager's element class.
        EXPECT_TRUE(pElement->GetClass()->IsA(world.m_NetObjects.GetElementClass()));
    }
    // The base kinds and the unused id 31 make no element.
    for (uint32_t other : {ELEMENT_ELEMENT, ELEMENT_TRANSFORMABLE, ELEMENT_ENTITY, ELEMENT_PHYSICAL, 31u})
        EXPECT_FALSE(CreateElement(world.m_Game, other)) << other;
}

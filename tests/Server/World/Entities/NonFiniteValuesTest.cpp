// NaN and infinity never reach an element: setters refuse them and records
// carrying them fail to read, leaving the element as it was.

#include "EntityTestWorld.h"

#include <gmock/gmock.h>

#include <functional>
#include <limits>

using namespace Tessel3D;
using testing::ElementsAreArray;

namespace
{

// Any comparison with NaN is false, so only a check for finiteness can refuse it.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

} // namespace

TEST(NonFiniteValuesTest, PositionsThatAreNotFiniteAreRefused)
{
    CEntityTestWorld world;
    // Each kind comes from the factory unregistered, so only the setter's own check is exercised.
    for (uint32_t typeId : {ELEMENT_PED, ELEMENT_PLAYER, ELEMENT_VEHICLE, ELEMENT_TRAIN, ELEMENT_OBJECT,
                            ELEMENT_BUILDING, ELEMENT_BLIP, ELEMENT_PICKUP, ELEMENT_MARKER, ELEMENT_DUMMY})
    {
        SCOPED_TRACE(typeId);
        TRef<CNetObject> pElement = CreateElement(world.m_Game, typeId);
        ASSERT_TRUE(pElement->SetPosition({1, 2, 3}));
        EXPECT_FALSE(pElement->SetPosition({NaN, 0, 0}));
        EXPECT_FALSE(pElement->SetPosition({0, -INF, 0}));
        Vector3D position;
        // A refused setter leaves the last accepted position 1, 2, 3 in place.
        ASSERT_TRUE(pElement->GetPosition(position));
        EXPECT_EQ(position.x, 1.0f);
        EXPECT_EQ(position.y, 2.0f);
    }
}

TEST(NonFiniteValuesTest, EntitySettersRefuseValuesThatAreNotFinite)
{
    CEntityTestWorld world;
    auto pTrain = world.Create<CServerTrain>(ELEMENT_TRAIN);
    // A snapshot of the untouched sync, for comparing after the refused setters.
    const Bytes before = CEntityTestWorld::SyncData(*pTrain);
    Matrix4x4 matrix = pTrain->GetMatrix();
    // Poisoning one entry of an otherwise valid matrix must be enough for it to be refused.
    matrix.m[13] = NaN;
    EXPECT_FALSE(pTrain->SetMatrix(matrix));
    EXPECT_FALSE(pTrain->SetRotation({0, INF, 0}));
    EXPECT_FALSE(pTrain->SetHeading(NaN));
    EXPECT_FALSE(pTrain->SetVelocity({NaN, 0, 0}));
    EXPECT_FALSE(pTrain->SetTurnVelocity({0, 0, -INF}));
    EXPECT_FALSE(pTrain->SetTrackPosition(NaN));
    EXPECT_FALSE(pTrain->SetSpeed(INF));
    // Derailing makes the sync write the matrix and both vectors. They are still at their zero
    // defaults, so the three physical setters stored nothing.
    pTrain->SetTrainFlags(TRAIN_DERAILED, true);
    EXPECT_THAT(CEntityTestWorld::SyncData(*pTrain),
                ElementsAreArray(CWireBytes().U8(TRAIN_DERAILED).Matrix(0, 0, 0).Vector(0, 0, 0).Vector(0, 0, 0)));
    // Back on the rails the sync again matches the snapshot, so the refused track position and
    // speed left no trace.
    pTrain->SetTrainFlags(TRAIN_DERAILED, false);
    EXPECT_THAT(CEntityTestWorld::SyncData(*pTrain), ElementsAreArray(before));

    auto pPed = world.Create<CServerPed>(ELEMENT_PED);
    EXPECT_FALSE(pPed->SetHeading(INF));
    // The ped keeps its default heading of 0 after the refused value.
    EXPECT_EQ(pPed->GetHeading(), 0.0f);
}

TEST(NonFiniteValuesTest, RecordsCarryingValuesThatAreNotFiniteAreRefused)
{
    struct SRecordCase
    {
        const char* m_pName;
        uint32_t m_TypeId;
        std::function<bool(CNetObject&)> m_Read;
    };
    // Each lambda captures its bytes by value, so each case owns its record after the temporary is
    // gone.
    auto readSync = [](Bytes bytes)
    { return [bytes](CNetObject& element) { return CEntityTestWorld::ReadSyncData(element, bytes); }; };
    auto readCreate = [](Bytes bytes)
    { return [bytes](CNetObject& element) { return CEntityTestWorld::ReadCreateData(element, bytes); }; };
    // The ped's sync data after its heading.
    const CWireBytes pedRest =
        CWireBytes().F32(0).F32(100).U8(0).I32(-1).U8(0).U16(0).U16(0).U16(0).U8(0).F32(0).U8(0).U8(0);
    const SRecordCase cases[] = {
        {"ped position", ELEMENT_PED,
         readSync(CWireBytes().I32(-1).Vector(NaN, 0, 0).Vector(0, 0, 0).Vector(0, 0, 0).F32(0).Append(pedRest))},
        {"ped velocity", ELEMENT_PED,
         readSync(CWireBytes().I32(-1).Vector(0, 0, 0).Vector(0, 0, 0).Vector(0, INF, 0).F32(0).Append(pedRest))},
        {"ped heading", ELEMENT_PED,
         readSync(CWireBytes().I32(-1).Vector(0, 0, 0).Vector(0, 0, 0).Vector(0, 0, 0).F32(NaN).Append(pedRest))},
        {"object matrix", ELEMENT_OBJECT, readSync(CWireBytes().Matrix(0, NaN, 0).Vector(0, 0, 0).Vector(0, 0, 0))},
        {"object velocity", ELEMENT_OBJECT, readSync(CWireBytes().Matrix(0, 0, 0).Vector(INF, 0, 0).Vector(0, 0, 0))},
        {"train speed", ELEMENT_TRAIN, readSync(CWireBytes().U8(0).F32(1).F32(NaN))},
        {"blip position", ELEMENT_BLIP, readSync(CWireBytes().Vector(0, 0, -INF))},
        {"pickup position", ELEMENT_PICKUP, readCreate(ElementCreate().Vector(NaN, NaN, NaN).I32(1).U8(2).I32(0))},
        {"marker position", ELEMENT_MARKER, readCreate(ElementCreate().Vector(0, INF, 0).F32(1))},
    };
    CEntityTestWorld world;
    for (const SRecordCase& test : cases)
    {
        SCOPED_TRACE(test.m_pName);
        TRef<CNetObject> pElement = CreateElement(world.m_Game, test.m_TypeId);
        // Both records are captured before the read so that a partial write by a failing read
        // would show.
        const Bytes create = CEntityTestWorld::CreateData(*pElement);
        const Bytes sync = CEntityTestWorld::SyncData(*pElement);
        // Reads after a bad value must still fail even when earlier fields in the record were
        // finite.
        EXPECT_FALSE(test.m_Read(*pElement));
        EXPECT_THAT(CEntityTestWorld::CreateData(*pElement), ElementsAreArray(create));
        EXPECT_THAT(CEntityTestWorld::SyncData(*pElement), ElementsAreArray(sync));
    }
}

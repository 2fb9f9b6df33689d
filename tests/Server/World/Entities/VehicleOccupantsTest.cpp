// Peds in vehicle seats: seats taken from sync data and by scripts, who a ped in
// a vehicle exists for, when a vehicle syncs, and what a vehicle that goes does
// with its peds.

#include "EntityTestWorld.h"

#include "Multiplayer/Transport/MessageIds.h"

#include <gmock/gmock.h>

using namespace Tessel3D;
using testing::ElementsAre;

namespace
{

// Each test gets a fresh world holding one vehicle, kept alive by a TRef for the whole test.
class VehicleOccupantsTest : public testing::Test
{
protected:
    // Sync data that puts the ped in the seat (state 3) or takes it out (vehicle -1).
    static Bytes SeatSync(int32_t vehicleId, uint8_t seat, uint8_t state = 3)
    {
        // Only the state byte, the vehicle id and the seat vary between calls. The fields are
        // written in the order the ped's sync reader decodes them, so their order and widths must
        // not change.
        return CWireBytes()
            .I32(-1)
            .Vector(1, 0, 0)
            .Vector(0, 0, 0)
            .Vector(0, 0, 0)
            .F32(0)
            .F32(0)
            .F32(100)
            .U8(state)
            .I32(vehicleId)
            .U8(seat)
            .U16(0)
            .U16(0)
            .U16(0)
            .U8(0)
            .F32(0)
            .U8(0)
            .U8(0);
    }

    CEntityTestWorld m_World;
    // Declared after m_World because its initializer calls m_World.Add, and members are
    // initialized in declaration order.
    TRef<CServerVehicle> m_pVehicle = m_World.Add<CServerVehicle>(ELEMENT_VEHICLE, {1, 0, 0});
};

} // namespace

TEST_F(VehicleOccupantsTest, ASyncedSeatIsTakenFromWhoeverHadIt)
{
    auto pFirst = m_World.Add<CServerPed>(ELEMENT_PED);
    auto pSecond = m_World.Add<CServerPed>(ELEMENT_PED);
    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*pFirst, SeatSync(m_pVehicle->GetId(), 2)));
    EXPECT_EQ(m_pVehicle->GetOccupant(2), pFirst.Get());
    EXPECT_EQ(pFirst->GetVehicle(), m_pVehicle.Get());
    // The count is taken while the ped is seated so that the ped losing its seat can be shown to
    // drop exactly one reference.
    const uint32_t seatedReferences = pFirst->GetRefCount();

    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*pSecond, SeatSync(m_pVehicle->GetId(), 2)));
    EXPECT_EQ(m_pVehicle->GetOccupant(2), pSecond.Get());
    // The vehicle let go of the first ped.
    EXPECT_EQ(pFirst->GetRefCount(), seatedReferences - 1);

    // Moving to another seat leaves the old one; getting out leaves the vehicle.
    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*pSecond, SeatSync(m_pVehicle->GetId(), 0)));
    // Moving to seat 0 frees seat 2, so a ped never holds two slots.
    EXPECT_EQ(m_pVehicle->GetOccupant(2), nullptr);
    EXPECT_EQ(m_pVehicle->GetOccupant(0), pSecond.Get());
    // A vehicle id of -1 with state 0 is the "out of the vehicle" form of the sync data.
    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*pSecond, SeatSync(-1, 0, 0)));
    EXPECT_FALSE(m_pVehicle->HasOccupants());
    EXPECT_EQ(pSecond->GetVehicle(), nullptr);

    // A seat past the nine is kept in the ped but takes no slot.
    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*pSecond, SeatSync(m_pVehicle->GetId(), 9)));
    EXPECT_FALSE(m_pVehicle->HasOccupants());
    // The out-of-range seat is still stored on the ped even though the vehicle lists no occupant.
    EXPECT_EQ(pSecond->GetSeat(), 9);
}

TEST_F(VehicleOccupantsTest, APedInAVehicleExistsForTheClientsThatHaveTheVehicle)
{
    CRivoClient* pClient = m_World.AddClient(0);
    auto pPed = m_World.Add<CServerPed>(ELEMENT_PED);
    // A ped on foot exists for the client. Once it is seated, its existence follows the vehicle:
    // it is hidden until the vehicle is streamed in for that client.
    EXPECT_TRUE(pPed->ExistsFor(pClient));
    pPed->PutInVehicle(*m_pVehicle, 0);
    EXPECT_FALSE(pPed->ExistsFor(pClient));
    m_World.StreamIn(*m_pVehicle, *pClient);
    EXPECT_TRUE(pPed->ExistsFor(pClient));
}

TEST_F(VehicleOccupantsTest, AnEmptyVehicleIsNotSynced)
{
    CRivoClient* pSyncer = m_World.AddClient(0);
    CRivoClient* pOther = m_World.AddClient(1);
    m_World.StreamIn(*m_pVehicle, *pSyncer);
    m_World.StreamIn(*m_pVehicle, *pOther);
    m_pVehicle->SetSyncer(pSyncer, false);
    // Having a syncer is not enough: with no occupant there is nothing to sync and nothing to
    // send.
    EXPECT_FALSE(m_pVehicle->ShouldSync());
    EXPECT_FALSE(m_pVehicle->ShouldSendSyncTo(pOther));

    auto pPed = m_World.Add<CServerPed>(ELEMENT_PED);
    pPed->PutInVehicle(*m_pVehicle, 3);
    EXPECT_TRUE(m_pVehicle->ShouldSync());
    EXPECT_TRUE(m_pVehicle->ShouldSendSyncTo(pOther));
    // Once a ped is seated, sync data goes to other clients but never back to the syncer that
    // produced it.
    EXPECT_FALSE(m_pVehicle->ShouldSendSyncTo(pSyncer));
}

TEST_F(VehicleOccupantsTest, APedPutInAVehicleBringsTheVehicleToItsSyncer)
{
    CRivoClient* pClient = m_World.AddClient(0);
    auto pPed = m_World.Add<CServerPed>(ELEMENT_PED);
    pPed->SetSyncer(pClient, true);
    pPed->PutInVehicle(*m_pVehicle, 0);
    // The ped's syncer gets the vehicle created for it without any StreamIn, because the ped in it
    // must exist for that client.
    EXPECT_TRUE(m_pVehicle->IsCreatedFor(pClient));
}

TEST_F(VehicleOccupantsTest, TheDriverOfAPlayerSyncsTheVehicleUnlessItIsLocked)
{
    CRivoClient* pClient = m_World.AddClient(0);
    auto* pPlayer = static_cast<CServerPlayer*>(pClient->GetPlayerElement());
    pPlayer->SetSyncer(pClient, true);
    // The seat sync for the driver's seat, followed by the extra fields of a player's sync data;
    // all values are fixed.
    const Bytes driving = CWireBytes().Append(SeatSync(m_pVehicle->GetId(), 0)).U16(0).Zeros(48).U32(0).U8(1).U16(4);
    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*pPlayer, driving));
    // A player syncing itself from the driver's seat hands the vehicle's syncer to its client.
    EXPECT_EQ(m_pVehicle->GetSyncer(), pClient);

    CRivoClient* pOther = m_World.AddClient(1);
    // The true flag locks the new syncer, so the same driving data that re-assigned the syncer
    // before leaves it unchanged.
    m_pVehicle->SetSyncer(pOther, true);
    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*pPlayer, driving));
    EXPECT_EQ(m_pVehicle->GetSyncer(), pOther);
}

TEST_F(VehicleOccupantsTest, AVehicleThatGoesTakesItsPedsOut)
{
    CRivoClient* pClient = m_World.AddClient(0);
    auto* pPlayer = static_cast<CServerPlayer*>(pClient->GetPlayerElement());
    auto pScripted = m_World.Add<CServerPed>(ELEMENT_PED);
    TRef<CResource> pResource = m_World.m_Resources.CreateResource("owner");
    // Belonging to a resource is what makes this ped step out instead of being destroyed along
    // with the vehicle.
    pScripted->SetResource(pResource.Get());
    auto pStray = m_World.Add<CServerPed>(ELEMENT_PED);
    pPlayer->PutInVehicle(*m_pVehicle, 0);
    pScripted->PutInVehicle(*m_pVehicle, 1);
    pStray->PutInVehicle(*m_pVehicle, 2);
    m_World.StreamIn(*m_pVehicle, *pClient);
    m_World.StreamIn(*pPlayer, *pClient);
    m_World.StreamIn(*pScripted, *pClient);
    // Drops the sends caused by setup and streaming, so only those caused by Destroy are checked.
    m_World.m_Transport.m_Sends.clear();

    ASSERT_TRUE(m_World.m_NetObjects.Destroy(m_pVehicle.Get()));
    // Players and the peds of a resource step out; any other ped goes with the vehicle.
    EXPECT_THAT(m_World.m_Transport.PayloadsOf(MSG_PED_VEHICLE_STATE),
                ElementsAre(CWireBytes().I32(pPlayer->GetId()).I32(-1).U8(0).U8(0),
                            CWireBytes().I32(pScripted->GetId()).I32(-1).U8(0).U8(0)));
    EXPECT_TRUE(pPlayer->IsRegistered());
    EXPECT_TRUE(pScripted->IsRegistered());
    // The ped with no resource is unregistered with the vehicle, while the player and the
    // resource's ped stay.
    EXPECT_FALSE(pStray->IsRegistered());
    EXPECT_FALSE(m_pVehicle->HasOccupants());
}

TEST_F(VehicleOccupantsTest, APedThatGoesLeavesItsSeat)
{
    auto pPed = m_World.Add<CServerPed>(ELEMENT_PED);
    pPed->PutInVehicle(*m_pVehicle, 4);
    // Destroying a seated ped must also clear its seat, or the vehicle would keep a pointer to a
    // destroyed ped.
    ASSERT_TRUE(m_World.m_NetObjects.Destroy(pPed.Get()));
    EXPECT_FALSE(m_pVehicle->HasOccupants());
}

// The messages a change of one field sends: to the clients that have the
// element, and only when the element has a network id.

#include "EntityTestWorld.h"

#include "Multiplayer/Transport/MessageIds.h"

#include <gmock/gmock.h>

#include <functional>

using namespace Tessel3D;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// Fixture on the shared scene that adds a second joined client in slot 1. That client's player
// element is registered but is never streamed the scene, so any message about the scene's elements
// must reach only the first client.
class EntityMessagesTest : public EntitySceneTest
{
protected:
    // Clears the record again. The member initializer that adds the second client runs after the
    // base constructor's clear, and whatever it sends must not count against the tests.
    EntityMessagesTest() { m_World.m_Transport.m_Sends.clear(); }

    // The payloads of the message id, each checked to have gone to the one client
    // that has the elements (another client is there too).
    std::vector<Bytes> SentToClient(uint32_t messageId)
    {
        // Every recorded send since the last take, of any message id, must target the first
        // client's peer. The message id goes into the failure text to show which send strayed.
        for (const SRecordedSend& send : m_World.m_Transport.m_Sends)
            EXPECT_EQ(send.m_Peer, m_pClient->GetPeer()) << send.m_MessageId;
        // TakeSent returns only this id's payloads but forgets every recorded send, so each table
        // case starts from an empty record.
        return m_World.TakeSent(messageId);
    }

    // Member initializers run after the base constructor, so this client joins after the scene was
    // streamed in and holds none of its elements.
    CRivoClient* m_pOther = m_World.AddClient(1);
};

// One table row: the trace name, the expected message id, and the change that must produce exactly
// one payload of it.
struct SMessageCase
{
    const char* m_pName;
    uint32_t m_MessageId;
    // Changes a field; returns the payload the clients must receive.
    std::function<Bytes(CServerPed&, CServerVehicle&, CServerPlayer&)> m_Change;
};

} // namespace

// Cases run in order on the same ped, vehicle and player, so each sees the state the earlier ones
// left. The ped is put into the vehicle before the case that takes it out.
TEST_F(EntityMessagesTest, EachChangeTellsTheClientsThatHaveTheElement)
{
    const SMessageCase cases[] = {
        {"model", MSG_ELEMENT_MODEL,
         [](CServerPed& ped, CServerVehicle&, CServerPlayer&)
         {
             ped.SetModel(91);
             // The ped id followed by the model as a 32-bit value.
             return CWireBytes().I32(ped.GetId()).I32(91);
         }},
        {"interior", MSG_ELEMENT_INTERIOR,
         [](CServerPed& ped, CServerVehicle&, CServerPlayer&)
         {
             ped.SetInterior(4);
             // Unlike the model, the interior goes out as a single byte.
             return CWireBytes().I32(ped.GetId()).U8(4);
         }},
        {"into a vehicle", MSG_PED_VEHICLE_STATE,
         [](CServerPed& ped, CServerVehicle& vehicle, CServerPlayer&)
         {
             ped.PutInVehicle(vehicle, 1);
             // The ped id, the vehicle id, seat 1 and a fixed byte 3.
             return CWireBytes().I32(ped.GetId()).I32(vehicle.GetId()).U8(1).U8(3);
         }},
        {"out of the vehicle", MSG_PED_VEHICLE_STATE,
         [](CServerPed& ped, CServerVehicle&, CServerPlayer&)
         {
             ped.RemoveFromVehicle();
             // Leaving writes vehicle id -1 and zero for both bytes. This case relies on the
             // previous one having seated the ped.
             return CWireBytes().I32(ped.GetId()).I32(-1).U8(0).U8(0);
         }},
        {"locked status", MSG_VEHICLE_LOCKED,
         [](CServerPed&, CServerVehicle& vehicle, CServerPlayer&)
         {
             vehicle.SetLockedStatus(5);
             return CWireBytes().I32(vehicle.GetId()).U8(5);
         }},
        {"engine", MSG_VEHICLE_FIRST_FLAG,
         [](CServerPed&, CServerVehicle& vehicle, CServerPlayer&)
         {
             vehicle.SetEngine(true);
             return CWireBytes().I32(vehicle.GetId()).U8(1);
         }},
        {"second flag", MSG_VEHICLE_SECOND_FLAG,
         [](CServerPed&, CServerVehicle& vehicle, CServerPlayer&)
         {
             vehicle.SetSecondFlag(true);
             return CWireBytes().I32(vehicle.GetId()).U8(1);
         }},
        {"colour indices", MSG_VEHICLE_COLOURS,
         [](CServerPed&, CServerVehicle& vehicle, CServerPlayer&)
         {
             vehicle.SetColourIndices({5, 6, 7, 8});
             // Index colours carry a leading byte 0 and the RGB case below a leading byte 1, both
             // under the same message id.
             return CWireBytes().I32(vehicle.GetId()).U8(0).U8(5).U8(6).U8(7).U8(8);
         }},
        {"RGB colours", MSG_VEHICLE_COLOURS,
         [](CServerPed&, CServerVehicle& vehicle, CServerPlayer&)
         {
             vehicle.SetRGBColours({0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
             return CWireBytes()
                 .I32(vehicle.GetId())
                 .U8(1)
                 .U32(0xFF000001)
                 .U32(0xFF000002)
                 .U32(0xFF000003)
                 .U32(0xFF000004);
         }},
        {"repair", MSG_VEHICLE_REPAIRED,
         [](CServerPed&, CServerVehicle& vehicle, CServerPlayer&)
         {
             // A repair carries only the vehicle id.
             vehicle.Fix();
             return CWireBytes().I32(vehicle.GetId());
         }},
        {"weapon", MSG_GIVE_WEAPON,
         [](CServerPed& ped, CServerVehicle&, CServerPlayer&)
         {
             ped.GiveWeapon(24, 100, false);
             // Weapon 24, ammunition 100, then the false third argument as byte 0.
             return CWireBytes().I32(ped.GetId()).I32(24).I32(100).U8(0);
         }},
        // Players move themselves: their clients are told where the player now is.
        {"player position", MSG_PLAYER_POSITION,
         [](CServerPed&, CServerVehicle&, CServerPlayer& player)
         {
             // SetPosition returns whether it accepted the value; a finite position must be
             // accepted.
             EXPECT_TRUE(player.SetPosition({3, 4, 5}));
             return CWireBytes().I32(player.GetId()).Vector(3, 4, 5);
         }},
    };
    for (const SMessageCase& test : cases)
    {
        SCOPED_TRACE(test.m_pName);
        // The change runs before SentToClient, so its sends are already recorded. ElementsAre with
        // one element demands exactly one message of that id.
        const Bytes expected = test.m_Change(*m_pPed, *m_pVehicle, *m_pPlayer);
        EXPECT_THAT(SentToClient(test.m_MessageId), ElementsAre(expected));
    }
}

TEST_F(EntityMessagesTest, FlagsAreToldOnlyWhenTheyChange)
{
    // Setting an equal value a second time must send nothing. The locked status is expected once,
    // written as byte 2.
    m_pVehicle->SetLockedStatus(VEHICLE_LOCKED);
    m_pVehicle->SetLockedStatus(VEHICLE_LOCKED);
    m_pVehicle->SetEngine(true);
    m_pVehicle->SetEngine(true);
    // False is the flag's starting value here, so this call is not a change and must stay silent.
    m_pVehicle->SetSecondFlag(false);
    EXPECT_THAT(m_World.m_Transport.PayloadsOf(MSG_VEHICLE_LOCKED),
                ElementsAre(CWireBytes().I32(m_pVehicle->GetId()).U8(2)));
    EXPECT_EQ(m_World.m_Transport.PayloadsOf(MSG_VEHICLE_FIRST_FLAG).size(), 1u);
    EXPECT_THAT(m_World.m_Transport.PayloadsOf(MSG_VEHICLE_SECOND_FLAG), IsEmpty());
    // The same colours again send nothing either.
    m_pVehicle->SetColourIndices(m_pVehicle->GetColours().m_Indices);
    EXPECT_THAT(m_World.m_Transport.PayloadsOf(MSG_VEHICLE_COLOURS), IsEmpty());
}

TEST_F(EntityMessagesTest, ChangesAreStored)
{
    // The first call, with true as its third argument, stores weapon 24 and ammunition 100.
    m_pPed->GiveWeapon(24, 100, true);
    EXPECT_EQ(m_pPed->GetWeapon(), 24);
    EXPECT_EQ(m_pPed->GetAmmunition(), 100);
    // With false as the third argument the call leaves the current weapon at 24.
    m_pPed->GiveWeapon(25, 7, false);
    EXPECT_EQ(m_pPed->GetWeapon(), 24);

    ASSERT_TRUE(m_pPlayer->SetPosition({3, 4, 5}));
    Vector3D position;
    ASSERT_TRUE(m_pPlayer->GetPosition(position));
    EXPECT_EQ(position.y, 4.0f);
}

// The vehicle is created but never registered, so it has no network id.
TEST_F(EntityMessagesTest, AnElementWithoutNetworkIdTellsNobody)
{
    TRef<CServerVehicle> pLocal = m_World.Create<CServerVehicle>(ELEMENT_VEHICLE);
    pLocal->SetLockedStatus(VEHICLE_LOCKED);
    // Even the interior setter shared with peds stays silent without a network id.
    pLocal->SetInterior(2);
    pLocal->Fix();
    EXPECT_THAT(m_World.m_Transport.m_Sends, IsEmpty());
    // The value is stored although nothing was sent.
    EXPECT_EQ(pLocal->GetLockedStatus(), VEHICLE_LOCKED);
}

// The script members of the element kinds and the game's client members, called
// the way an engine binding calls them.

#include "EntityTestWorld.h"

#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/NativeCall.h"

#include <gmock/gmock.h>

#include <limits>

using namespace Tessel3D;
using testing::ElementsAre;

namespace
{

class EntityMembersTest : public EntitySceneTest
{
protected:
    // A method of the object's class or one of its ancestors.
    template <class... Args> SCallResult Call(CBaseObject* pObject, std::string_view name, Args&&... args)
    {
        // Searches the object's own class first, then each parent, and calls the first function
        // with that name, so a name found lower down wins over an ancestor's. An unknown name
        // fails the test and returns an empty result.
        for (ReflectedClass* pClass = pObject->GetClass(); pClass; pClass = pClass->GetParent())
        {
            for (const auto& pFunction : pClass->GetFunctions())
            {
                if (pFunction->m_Name == name)
                    return CallFunction(m_World.m_Host, *pFunction, pObject, std::forward<Args>(args)...);
            }
        }
        ADD_FAILURE() << "no method " << name;
        return {};
    }
    // Properties are read and written by name through the same host that Call uses.
    SCallResult Get(CBaseObject* pObject, std::string_view name) { return GetProperty(m_World.m_Host, pObject, name); }
    template <class T> SCallResult Set(CBaseObject* pObject, std::string_view name, T&& value)
    {
        return SetProperty(m_World.m_Host, pObject, name, std::forward<T>(value));
    }
};

} // namespace

TEST_F(EntityMembersTest, LockedStatusRunsFromZeroToSix)
{
    // A new vehicle starts at status 1 and is not locked.
    EXPECT_FALSE(Get(m_pVehicle.Get(), "locked").Boolean());
    EXPECT_EQ(Get(m_pVehicle.Get(), "lockedStatus").Integer(), 1);
    ASSERT_TRUE(Set(m_pVehicle.Get(), "lockedStatus", 6).m_bOk);
    EXPECT_TRUE(Get(m_pVehicle.Get(), "locked").Boolean());
    // 7 and −1 fall outside 0 to 6 and are refused with an error; they send nothing, since only
    // three lock messages go out.
    for (int status : {7, -1})
    {
        SCallResult refused = Set(m_pVehicle.Get(), "lockedStatus", status);
        EXPECT_FALSE(refused.m_bOk);
        EXPECT_EQ(refused.m_Error, "invalid vehicle lock status");
    }
    // Setting locked maps to VEHICLE_UNLOCKED and VEHICLE_LOCKED, which go out as 1 and 2 after
    // the earlier 6.
    ASSERT_TRUE(Set(m_pVehicle.Get(), "locked", false).m_bOk);
    EXPECT_EQ(m_pVehicle->GetLockedStatus(), VEHICLE_UNLOCKED);
    ASSERT_TRUE(Set(m_pVehicle.Get(), "locked", true).m_bOk);
    EXPECT_EQ(m_pVehicle->GetLockedStatus(), VEHICLE_LOCKED);
    const int32_t id = m_pVehicle->GetId();
    EXPECT_THAT(m_World.TakeSent(MSG_VEHICLE_LOCKED),
                ElementsAre(CWireBytes().I32(id).U8(6), CWireBytes().I32(id).U8(1), CWireBytes().I32(id).U8(2)));
}

TEST_F(EntityMembersTest, ColoursAreSentWhenTheyChange)
{
    const int32_t id = m_pVehicle->GetId();
    // The second call repeats the first with the two extra colours at 0, so only the first one
    // sends. Changing colour3 then sends all four colours. Repeating the same RGB colours sends
    // once, with the two unset colours as 0xFF000000. The second byte is 0 in the palette messages
    // and 1 in the RGB one.
    ASSERT_TRUE(Call(m_pVehicle.Get(), "setColours", 3, 4).m_bOk);
    ASSERT_TRUE(Call(m_pVehicle.Get(), "setColours", 3, 4, 0, 0).m_bOk);
    ASSERT_TRUE(Set(m_pVehicle.Get(), "colour3", 9).m_bOk);
    EXPECT_EQ(Get(m_pVehicle.Get(), "colour3").Integer(), 9);
    ASSERT_TRUE(Call(m_pVehicle.Get(), "setRGBColours", 0x11223344, 0x55667788).m_bOk);
    ASSERT_TRUE(Call(m_pVehicle.Get(), "setRGBColours", 0x11223344, 0x55667788).m_bOk);
    EXPECT_THAT(
        m_World.TakeSent(MSG_VEHICLE_COLOURS),
        ElementsAre(CWireBytes().I32(id).U8(0).U8(3).U8(4).U8(0).U8(0),
                    CWireBytes().I32(id).U8(0).U8(3).U8(4).U8(9).U8(0),
                    CWireBytes().I32(id).U8(1).U32(0x11223344).U32(0x55667788).U32(0xFF000000).U32(0xFF000000)));

    // Random colours are sent even when the model has none to pick.
    ASSERT_TRUE(Call(m_pVehicle.Get(), "randomiseColours").m_bOk);
    EXPECT_EQ(m_World.TakeSent(MSG_VEHICLE_COLOURS).size(), 1u);
}

TEST_F(EntityMembersTest, AFixedVehicleHasFullHealth)
{
    // ReadSyncData must accept this block for the vehicle before fix is called. Fix then sets
    // health to 1000 and sends one repair message carrying the vehicle's id.
    const Bytes sync = CWireBytes()
                           .Matrix(1, 0, 0)
                           .Vector(0, 0, 0)
                           .Vector(0, 0, 0)
                           .U32(0)
                           .F32(250)
                           .U32(0)
                           .U32(0)
                           .U32(0)
                           .U8(0)
                           .U32(0)
                           .U8(0)
                           .U8(0);
    ASSERT_TRUE(CEntityTestWorld::ReadSyncData(*m_pVehicle, sync));
    ASSERT_TRUE(Call(m_pVehicle.Get(), "fix").m_bOk);
    EXPECT_EQ(m_pVehicle->GetHealth(), 1000.0f);
    EXPECT_THAT(m_World.TakeSent(MSG_VEHICLE_REPAIRED), ElementsAre(CWireBytes().I32(m_pVehicle->GetId())));
}

TEST_F(EntityMembersTest, PedsGetInAndOutOfVehicles)
{
    // Outside a vehicle, a ped reports seat −1 and a null vehicle.
    EXPECT_EQ(Get(m_pPed.Get(), "seat").Integer(), -1);
    EXPECT_TRUE(Get(m_pPed.Get(), "vehicle").IsNull());
    ASSERT_TRUE(Call(m_pPed.Get(), "warpIntoVehicle", m_pVehicle.Get(), 2).m_bOk);
    EXPECT_EQ(Get(m_pPed.Get(), "seat").Integer(), 2);
    EXPECT_EQ(Get(m_pPed.Get(), "vehicle").Object().Get(), m_pVehicle.Get());
    EXPECT_EQ(Call(m_pVehicle.Get(), "getOccupant", 2).Object().Get(), m_pPed.Get());
    // Seat 9 gives null from getOccupant, but warpIntoVehicle refuses it with an error.
    EXPECT_TRUE(Call(m_pVehicle.Get(), "getOccupant", 9).IsNull());
    SCallResult occupants = Call(m_pVehicle.Get(), "getOccupants");
    ASSERT_TRUE(occupants.m_bOk);
    EXPECT_EQ(occupants.m_pValue->GetType(), ARGUMENT_ARRAY);

    SCallResult badSeat = Call(m_pPed.Get(), "warpIntoVehicle", m_pVehicle.Get(), 9);
    EXPECT_FALSE(badSeat.m_bOk);
    EXPECT_EQ(badSeat.m_Error, "invalid seat");

    ASSERT_TRUE(Call(m_pPed.Get(), "removeFromVehicle").m_bOk);
    EXPECT_EQ(Get(m_pPed.Get(), "seat").Integer(), -1);
    // Two state messages go out, one for the warp and one for the removal; the refused warp sends
    // none.
    EXPECT_EQ(m_World.TakeSent(MSG_PED_VEHICLE_STATE).size(), 2u);
}

TEST_F(EntityMembersTest, PedPropertiesReadThePedFields)
{
    // Weapon 24 is given with true as the third argument and stays the current weapon after 25 is
    // given without it; each gift sends one message.
    ASSERT_TRUE(Call(m_pPed.Get(), "giveWeapon", 24, 90, true).m_bOk);
    ASSERT_TRUE(Call(m_pPed.Get(), "giveWeapon", 25, 10).m_bOk);
    EXPECT_EQ(Get(m_pPed.Get(), "weapon").Integer(), 24);
    EXPECT_EQ(Get(m_pPed.Get(), "weaponAmmunition").Integer(), 90);
    EXPECT_EQ(Get(m_pPed.Get(), "health").Float(), 100.0f);
    EXPECT_EQ(Get(m_pPed.Get(), "armour").Float(), 0.0f);
    EXPECT_FALSE(Get(m_pPed.Get(), "isEnteringVehicle").Boolean());
    EXPECT_FALSE(Get(m_pPed.Get(), "isExitingVehicle").Boolean());
    // Setting skin changes what modelIndex reads.
    ASSERT_TRUE(Set(m_pPed.Get(), "skin", 12).m_bOk);
    EXPECT_EQ(Get(m_pPed.Get(), "modelIndex").Integer(), 12);
    EXPECT_EQ(m_World.TakeSent(MSG_GIVE_WEAPON).size(), 2u);
}

TEST_F(EntityMembersTest, EntityPropertiesRefuseValuesThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(Set(m_pVehicle.Get(), "heading", 1.0).m_bOk);
    EXPECT_NEAR(Get(m_pVehicle.Get(), "heading").Float(), 1.0f, 1e-6f);
    ASSERT_TRUE(Set(m_pVehicle.Get(), "velocity", Vector3D{1, 2, 3}).m_bOk);
    EXPECT_EQ(Get(m_pVehicle.Get(), "velocity").Vector3().z, 3.0f);
    ASSERT_TRUE(Set(m_pVehicle.Get(), "interior", 7).m_bOk);
    EXPECT_EQ(Get(m_pVehicle.Get(), "interior").Integer(), 7);

    // A copy of the vehicle's matrix with one NaN, so the matrix setter is tried with a bad value
    // while the vehicle keeps its own.
    Matrix4x4 matrix = m_pVehicle->GetMatrix();
    matrix.m[12] = nan;
    const std::pair<const char*, TRef<CArgument>> refused[] = {
        {"heading", MakeArgument(static_cast<double>(nan))},
        {"velocity", MakeArgument(Vector3D{nan, 0, 0})},
        {"turnVelocity", MakeArgument(Vector3D{0, 0, nan})},
        {"matrix", MakeArgument(matrix)},
    };
    // Each setter refuses a value with any NaN component with the same error, and nothing is
    // stored: the matrix still holds 1.0 at index 12.
    for (const auto& [pName, pValue] : refused)
    {
        SCallResult result = Set(m_pVehicle.Get(), pName, pValue);
        EXPECT_FALSE(result.m_bOk) << pName;
        EXPECT_EQ(result.m_Error, "value is not finite") << pName;
    }
    EXPECT_EQ(m_pVehicle->GetMatrix().m[12], 1.0f);
}

TEST_F(EntityMembersTest, TrainPropertiesSetItsFields)
{
    // Derailed and taillights are separate flags; setting both leaves headlights off.
    auto pTrain = m_World.Add<CServerTrain>(ELEMENT_TRAIN);
    ASSERT_TRUE(Set(pTrain.Get(), "derailed", true).m_bOk);
    ASSERT_TRUE(Set(pTrain.Get(), "taillights", true).m_bOk);
    ASSERT_TRUE(Set(pTrain.Get(), "track", 2).m_bOk);
    ASSERT_TRUE(Set(pTrain.Get(), "speed", 4.5).m_bOk);
    EXPECT_TRUE(Get(pTrain.Get(), "derailed").Boolean());
    EXPECT_FALSE(Get(pTrain.Get(), "headlights").Boolean());
    EXPECT_TRUE(pTrain->HasTrainFlags(TRAIN_DERAILED | TRAIN_TAILLIGHTS));
    EXPECT_EQ(Get(pTrain.Get(), "track").Integer(), 2);
    EXPECT_EQ(Get(pTrain.Get(), "speed").Float(), 4.5f);
    EXPECT_EQ(Get(pTrain.Get(), "trackPosition").Float(), 0.0f);
}

TEST_F(EntityMembersTest, ClientsLearnTheirCameraInteriorAndTrainers)
{
    ASSERT_TRUE(Set(m_pClient, "cameraInterior", 3).m_bOk);
    EXPECT_EQ(Get(m_pClient, "cameraInterior").Integer(), 3);
    // Trainers start allowed. Setting true again sends nothing, and only the change to false goes
    // out, as a single 0 byte.
    EXPECT_TRUE(Get(m_pClient, "trainers").Boolean());
    ASSERT_TRUE(Set(m_pClient, "trainers", true).m_bOk);
    ASSERT_TRUE(Set(m_pClient, "trainers", false).m_bOk);
    EXPECT_FALSE(Get(m_pClient, "trainers").Boolean());
    // Trainers are told only when they change.
    for (const SRecordedSend& send : m_World.m_Transport.m_Sends)
        EXPECT_EQ(send.m_Peer, m_pClient->GetPeer());
    // The loop above shows that every send went to this client's own peer; the camera interior
    // goes out as one byte, 3.
    EXPECT_THAT(m_World.m_Transport.PayloadsOf(MSG_CAMERA_INTERIOR), ElementsAre(Bytes{3}));
    EXPECT_THAT(m_World.m_Transport.PayloadsOf(MSG_TRAINERS_ALLOWED), ElementsAre(Bytes{0}));
}

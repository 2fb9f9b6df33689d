// Vehicles and peds clients create themselves with "synclocalentities": each
// message is answered with the new element's id or -1. An accepted element is
// synced by its creator, lives while a client has it and goes with its creator's
// release; data that does not read whole, positions that are not finite and
// vehicles placed next to another entity are refused.

#include "World/WorldServer.h"

#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerEntity.h"
#include "World/Entities/ServerPed.h"
#include "World/Entities/ServerVehicle.h"

#include <limits>
#include <optional>

using namespace Tessel3D;

namespace
{

constexpr uint32_t CLIENT_VALUE = 77;
constexpr uint64_t CLIENT_ID = 0x1122334455667788;
constexpr float INFINITE = std::numeric_limits<float>::infinity();

struct SLocalElement
{
    uint32_t m_Type = ELEMENT_PED;
    Vector3D m_Position;
    uint8_t m_CreateByte = 0;
    // Bytes dropped from the end (negative: zero bytes added).
    int m_Cut = 0;
    // Written over the position inside the sync data.
    std::optional<float> m_PositionX;
    // A ped's sync data puts it in the driver's seat of this vehicle.
    std::optional<int32_t> m_DrivenVehicle;
};

SLocalElement Ped(Vector3D position = {})
{
    SLocalElement element;
    element.m_Position = position;
    return element;
}

SLocalElement Vehicle(Vector3D position, uint8_t createByte = 0)
{
    SLocalElement element;
    element.m_Type = ELEMENT_VEHICLE;
    element.m_Position = position;
    element.m_CreateByte = createByte;
    return element;
}

SLocalElement Cut(SLocalElement element, int bytes)
{
    element.m_Cut = bytes;
    return element;
}

SLocalElement Driving(SLocalElement ped, int32_t vehicleId)
{
    ped.m_DrivenVehicle = vehicleId;
    return ped;
}

SLocalElement AtX(SLocalElement element, float x)
{
    element.m_PositionX = x;
    return element;
}

class LocalElementsTest : public testing::Test, public CWorldServer
{
protected:
    LocalElementsTest() : m_Ann(Join("Ann")), m_Bob(Join("Bob"))
    {
        Game().m_Settings.syncLocalEntities = true;
        // A vehicle of the server at the origin.
        m_VehicleId = AddElement<CServerEntity>(ELEMENT_VEHICLE, nullptr, {}).GetId();
        ClearRecords();
    }

    // Message 111 or 116 for the element: client value, identifier, create and sync data.
    Bytes Message(const SLocalElement& element)
    {
        TRef<CNetObject> pModel = CreateElement(Game(), element.m_Type);
        auto& entity = static_cast<CServerEntity&>(*pModel);
        EXPECT_TRUE(entity.SetPosition(element.m_Position));
        entity.SetCreateByte(element.m_CreateByte);
        CUnlimitedStream stream;
        WriteValue(&stream, CLIENT_VALUE);
        WriteValue(&stream, CLIENT_ID);
        entity.WriteCreateData(&stream);
        uint64_t syncStart = stream.GetSize();
        entity.WriteSyncData(&stream);
        Bytes bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
        if (element.m_PositionX)
        {
            // Peds start their sync data with an i32; vehicles with the matrix, whose row 3 is the position.
            size_t offset = syncStart + (element.m_Type == ELEMENT_PED ? 4 : 48);
            std::memcpy(bytes.data() + offset, &*element.m_PositionX, sizeof(float));
        }
        if (element.m_DrivenVehicle)
        {
            // After i32, three vectors and three f32: u8 vehicle state, i32 vehicle, u8 seat.
            size_t offset = syncStart + 52;
            bytes[offset] = static_cast<uint8_t>(EPedVehicleState::InVehicle);
            std::memcpy(bytes.data() + offset + 1, &*element.m_DrivenVehicle, sizeof(int32_t));
            bytes[offset + 5] = 0;
        }
        bytes.resize(bytes.size() - element.m_Cut);
        return bytes;
    }

    // Sends the element as Ann; the id of 112's answer (nothing without one).
    std::optional<int32_t> Create(const SLocalElement& element)
    {
        ClearRecords();
        uint32_t messageId = element.m_Type == ELEMENT_PED ? MSG_LOCAL_PED : MSG_LOCAL_VEHICLE;
        Receive(m_Ann, messageId, Message(element));
        std::vector<std::vector<uint8_t>> answers = m_pTransport->PayloadsOf(MSG_LOCAL_ELEMENT_ANSWER);
        if (answers.size() != 1 || answers[0].size() != 20)
            return std::nullopt;
        CWireBytes expected;
        expected.U32(element.m_Type).U32(CLIENT_VALUE).Value(CLIENT_ID);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), answers[0].begin()));
        int32_t id;
        std::memcpy(&id, answers[0].data() + 16, sizeof(id));
        return id;
    }

    CRivoClient& m_Ann;
    CRivoClient& m_Bob;
    int32_t m_VehicleId;
};

} // namespace

TEST_F(LocalElementsTest, AcceptedElementsAreSyncedByTheirCreatorRefusedOnesAnswerMinusOne)
{
    const struct
    {
        const char* m_pName;
        SLocalElement m_Element;
        bool m_bAccepted;
    } cases[] = {
        {"a ped", Ped({1, 2, 3}), true},
        {"a vehicle driven in next to another", Vehicle({3, 0, 0}), true},
        {"a vehicle of create byte 2 next to another", Vehicle({0, 1, 0}, 2), true},
        {"a vehicle placed 10 units from another", Vehicle({0, 0, -10}, 1), true},
        {"a vehicle placed 9.9 units from another", Vehicle({9.9f, 0, 0}, 1), false},
        {"a vehicle of create byte 3 placed 9 units from another", Vehicle({6, 6, 3}, 3), false},
        {"a ped cut short", Cut(Ped(), 1), false},
        {"a vehicle with a byte over", Cut(Vehicle({50, 50, 0}), -1), false},
        {"a ped at no number", AtX(Ped(), std::numeric_limits<float>::quiet_NaN()), false},
        {"a vehicle at infinity", AtX(Vehicle({50, 0, 0}), INFINITE), false},
        {"a ped driving the server's vehicle, with a byte over", Cut(Driving(Ped(), m_VehicleId), -1), false},
    };
    for (const auto& test : cases)
    {
        size_t elementsBefore = Elements().GetElementCount();
        std::optional<int32_t> id = Create(test.m_Element);
        ASSERT_TRUE(id) << test.m_pName;
        if (!test.m_bAccepted)
        {
            EXPECT_EQ(*id, INVALID_NETWORK_ID) << test.m_pName;
            EXPECT_EQ(Elements().GetElementCount(), elementsBefore) << test.m_pName;
            continue;
        }
        CNetObject* pElement = Elements().GetElement(*id, test.m_Element.m_Type);
        ASSERT_TRUE(pElement) << test.m_pName;
        EXPECT_EQ(pElement->GetSyncer(), &m_Ann) << test.m_pName;
        EXPECT_EQ(pElement->GetOwner(), m_Ann.GetIndex()) << test.m_pName;
        EXPECT_FALSE(pElement->IsCreatedFor(&m_Bob)) << test.m_pName;
        EXPECT_TRUE(pElement->HasFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER)) << test.m_pName;
        EXPECT_TRUE(pElement->HasFlags2(NETOBJECT2_TRANSIENT)) << test.m_pName;
    }
    // The refused driver left the seat it took while it was read.
    EXPECT_FALSE(static_cast<CServerVehicle*>(Elements().GetElement(m_VehicleId))->HasOccupants());
    EXPECT_TRUE(m_pTransport->m_Disconnects.empty());
}

TEST_F(LocalElementsTest, ElementsGoWithTheirCreatorsReleaseAndWithTheLastClientThatHasThem)
{
    std::optional<int32_t> released = Create(Ped());
    std::optional<int32_t> left = Create(Vehicle({40, 0, 0}));
    ASSERT_TRUE(released && left);
    // Bob has the ped too; Ann's release takes it all the same.
    Elements().SetCreatedFor(Elements().GetElement(*released), m_Bob.GetIndex(), true);
    Receive(m_Ann, MSG_ELEMENT_DESTROY, CWireBytes().U16(1).I32(*released));
    EXPECT_FALSE(Elements().GetElement(*released));
    ASSERT_TRUE(Elements().GetElement(*left));
    m_Server.GetNetwork().OnDisconnect(m_Ann.GetPeer(), 0);
    EXPECT_FALSE(Elements().GetElement(*left));
}

TEST_F(LocalElementsTest, NothingIsCreatedWithoutTheSettingOrFromAShortHeader)
{
    size_t elementsBefore = Elements().GetElementCount();
    Receive(m_Ann, MSG_LOCAL_PED, CWireBytes().U32(CLIENT_VALUE).U32(0));
    Game().m_Settings.syncLocalEntities = false;
    EXPECT_FALSE(Create(Ped()));
    EXPECT_EQ(Elements().GetElementCount(), elementsBefore);
    EXPECT_TRUE(m_pTransport->PayloadsOf(MSG_LOCAL_ELEMENT_ANSWER).empty());
}

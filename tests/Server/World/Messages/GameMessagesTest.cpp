// The game's messages from clients with elements present: Ann syncs a ped, a
// vehicle and a pickup that Bob has too. Each message fires its event with the
// right arguments and reaches the clients it should; the same message from a
// client that does not sync the element does nothing; cut short, out of bounds or
// naming elements that do not exist, it is dropped and its sender stays.

#include "World/WorldServer.h"

#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerPed.h"
#include "World/Entities/ServerVehicle.h"

#include <limits>

using namespace Tessel3D;

namespace
{

// The network ids of the elements (registered in this order) and client indices.
constexpr int32_t PED = 1;
constexpr int32_t VEHICLE = 2;
constexpr int32_t PICKUP = 3;
constexpr int32_t ANN = 0;
constexpr int32_t BOB = 1;
// Used to check that float fields which are not numbers get the message dropped.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// A send reduced to client index, message id and payload, so expected and recorded sends compare
// with the defaulted ==.
struct SSend
{
    int32_t m_Client;
    uint32_t m_MessageId;
    Bytes m_Payload;

    bool operator==(const SSend&) const = default;
};

// Lets gtest print an SSend in failure messages; only the payload size is shown, not its bytes.
void PrintTo(const SSend& send, std::ostream* pStream)
{
    *pStream << "message " << send.m_MessageId << " to " << send.m_Client << " (" << send.m_Payload.size() << " bytes)";
}

// The message relayed to both clients, which have the element.
std::vector<SSend> ToBoth(uint32_t messageId, const Bytes& payload)
{
    // Ann comes before Bob because the send lists are compared in order.
    return {{ANN, messageId, payload}, {BOB, messageId, payload}};
}

// m_Events are the lines NewEventLines should return, and m_Sends the sends in order; an empty
// list means the message must produce nothing of that kind.
struct SMessageCase
{
    const char* m_pName;
    uint32_t m_MessageId;
    Bytes m_Payload;
    std::vector<std::string> m_Events;
    std::vector<SSend> m_Sends;
    // Names an element Ann syncs: only she is heard.
    bool m_bOfAnElement = true;
};

// Sent by Ann in this order (the vehicle flag is set once, then unchanged).
const std::vector<SMessageCase>& MessageCases()
{
    // Each payload is used both as the message and as its expected relay, so relayed bytes must
    // match the received ones exactly.
    static const Bytes FALL = CWireBytes().I32(PED).U32(7).U32(8).U8(9);
    static const Bytes ACTION = CWireBytes().I32(PED).U8(1).U32(2).U32(3);
    static const Bytes STATE_VALUE = CWireBytes().U8(1).I32(PED).F32(2.0f);
    static const Bytes STATE_VECTORS = CWireBytes().U8(2).I32(PED).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(0.5f);
    static const Bytes ENTER = CWireBytes().I32(PED).U8(2).I32(VEHICLE);
    // Built once and run in this order on one fixture, so later cases rely on state left by
    // earlier ones. "engine on again" relays nothing because "engine on" already set the flag.
    // "host data asked for" replies with the bytes "host data" stored, after the ANN slot index.
    // In peer relays, the target index BOB is replaced by the sender index ANN in what Bob
    // receives.
    static const std::vector<SMessageCase> cases = {
        {"jump", MSG_PED_JUMP, CWireBytes().I32(PED), {"OnPedJump #1"}, ToBoth(MSG_PED_JUMP, CWireBytes().I32(PED))},
        {"crouch",
         MSG_PED_CROUCH,
         CWireBytes().I32(PED),
         {"OnPedCrouch #1"},
         ToBoth(MSG_PED_CROUCH, CWireBytes().I32(PED))},
        {"uncrouch",
         MSG_PED_UNCROUCH,
         CWireBytes().I32(PED),
         {"OnPedUncrouch #1"},
         ToBoth(MSG_PED_UNCROUCH, CWireBytes().I32(PED))},
        {"fall", MSG_PED_FALL, FALL, {"OnPedFall #1 7 8 9"}, ToBoth(MSG_PED_FALL, FALL)},
        {"action", MSG_PED_ACTION, ACTION, {}, ToBoth(MSG_PED_ACTION, ACTION)},
        {"state 144",
         MSG_PED_STATE_144,
         CWireBytes().I32(PED).U8(5),
         {},
         ToBoth(MSG_PED_STATE_144, CWireBytes().I32(PED).U8(5))},
        {"state 145",
         MSG_PED_STATE_145,
         CWireBytes().I32(PED).U8(6),
         {},
         ToBoth(MSG_PED_STATE_145, CWireBytes().I32(PED).U8(6))},
        {"state 146",
         MSG_PED_STATE_146,
         CWireBytes().I32(PED).U8(1).U8(2).U8(3).U8(4),
         {},
         ToBoth(MSG_PED_STATE_146, CWireBytes().I32(PED).U8(1).U8(2).U8(3).U8(4))},
        {"state 147 value", MSG_PED_STATE_147, STATE_VALUE, {}, ToBoth(MSG_PED_STATE_147, STATE_VALUE)},
        {"state 147 vectors", MSG_PED_STATE_147, STATE_VECTORS, {}, ToBoth(MSG_PED_STATE_147, STATE_VECTORS)},
        {"state 148", MSG_PED_STATE_148, CWireBytes().I32(PED), {}, ToBoth(MSG_PED_STATE_148, CWireBytes().I32(PED))},
        {"wasted by the vehicle",
         MSG_PED_WASTED,
         CWireBytes().I32(PED).I32(VEHICLE).U8(1).U8(2),
         {"OnPedWasted #1 #2 1 2 Ann"},
         {}},
        {"wasted by nobody",
         MSG_PED_WASTED,
         CWireBytes().I32(PED).I32(-1).U8(3).U8(4),
         {"OnPedWasted #1 nil 3 4 Ann"},
         {}},
        {"pickup collected", MSG_PICKUP_COLLECTED, CWireBytes().I32(PICKUP).I32(PED), {"OnPickupCollected #3 #1"}, {}},
        {"engine on",
         MSG_VEHICLE_FIRST_FLAG,
         CWireBytes().I32(VEHICLE).U8(1),
         {},
         ToBoth(MSG_VEHICLE_FIRST_FLAG, CWireBytes().I32(VEHICLE).U8(1))},
        {"engine on again", MSG_VEHICLE_FIRST_FLAG, CWireBytes().I32(VEHICLE).U8(7), {}, {}},
        {"second flag",
         MSG_VEHICLE_SECOND_FLAG,
         CWireBytes().I32(VEHICLE).U8(1),
         {},
         ToBoth(MSG_VEHICLE_SECOND_FLAG, CWireBytes().I32(VEHICLE).U8(1))},
        {"enter as driver",
         MSG_PED_VEHICLE_ENTER_EXIT,
         ENTER,
         {"OnPedEnterVehicle #1 #2 1"},
         ToBoth(MSG_PED_VEHICLE_ENTER_EXIT, ENTER)},
        {"enter as passenger, refused by the script",
         MSG_PED_VEHICLE_ENTER_EXIT,
         CWireBytes().I32(PED).U8(3).I32(VEHICLE),
         {"OnPedEnterVehicle #1 #2 0"},
         {}},
        {"network event",
         MSG_FOUR_NETWORK_EVENT,
         CWireBytes().U8(3).U16(2).Append(Text("ab")).U16(0),
         {"OnAddFourNetworkEvent Ann 3 WEAPON_DAMAGE_EVENT ab nil"},
         {},
         false},
        {"session requested",
         MSG_FOUR_REQUEST_SESSION,
         CWireBytes().U8(3),
         {"OnRequestSession Ann 3"},
         {{ANN, MSG_FOUR_QUICK_MATCH, CWireBytes().U32(8).U32(3)}},
         false},
        {"session refused by the script",
         MSG_FOUR_REQUEST_SESSION,
         CWireBytes().U8(9),
         {"OnRequestSession Ann 9"},
         {},
         false},
        {"peer data",
         MSG_FOUR_PEER_RELAY,
         CWireBytes().U16(BOB).U16(3).Append(Text("abc")),
         {},
         {{BOB, MSG_FOUR_PEER_RELAY, CWireBytes().U16(ANN).U16(3).Append(Text("abc"))}},
         false},
        {"peer data with a value",
         MSG_FOUR_PEER_RELAY_VALUE,
         CWireBytes().U16(7).U16(BOB).U16(1).Append(Text("x")),
         {},
         {{BOB, MSG_FOUR_PEER_RELAY_VALUE, CWireBytes().U16(7).U16(ANN).U16(1).Append(Text("x"))}},
         false},
        {"host data", MSG_FOUR_HOST_DATA, CWireBytes().U8(1).U8(2).Append(Text("hd")), {}, {}, false},
        {"host data asked for",
         MSG_FOUR_HOST_DATA_REQUEST,
         CWireBytes().U16(ANN),
         {},
         {{ANN, MSG_FOUR_HOST_DATA_REPLY, CWireBytes().U16(ANN).U8(1).U8(2).Append(Text("hd"))}},
         false},
        {"host data of an empty slot",
         MSG_FOUR_HOST_DATA_REQUEST,
         CWireBytes().U16(9),
         {},
         {{ANN, MSG_FOUR_HOST_DATA_REPLY, CWireBytes().U16(9).U8(0)}},
         false},
    };
    return cases;
}

class GameMessagesTest : public testing::Test, public CWorldServer
{
protected:
    // m_Ann is declared before m_Bob, so Ann joins first and gets client index 0, which is what
    // ANN and BOB assume.
    GameMessagesTest() : m_Ann(Join("Ann")), m_Bob(Join("Bob"))
    {
        // Events are watched before the elements are added, and ClearRecords then discards
        // whatever setup produced, so each test starts from empty records.
        WatchEvents();
        // Native multiplayer is switched on so that the peer, session and host data cases are
        // handled at all.
        Game().m_Settings.fourNativeMultiplayer = true;
        // Ann syncs all three elements and both clients have them; the ids are checked because
        // every payload hard-codes PED, VEHICLE and PICKUP, so they must be registered in this
        // order.
        EXPECT_EQ(AddElement<CServerPed>(ELEMENT_PED, &m_Ann, {&m_Ann, &m_Bob}).GetId(), PED);
        EXPECT_EQ(AddElement<CServerVehicle>(ELEMENT_VEHICLE, &m_Ann, {&m_Ann, &m_Bob}).GetId(), VEHICLE);
        EXPECT_EQ(AddElement<CNetObject>(ELEMENT_PICKUP, &m_Ann, {&m_Ann, &m_Bob}).GetId(), PICKUP);
        ClearRecords();
    }

    // What was sent since the last ClearRecords, by client index.
    std::vector<SSend> Sent() const
    {
        std::vector<SSend> sends;
        for (const SRecordedSend& send : m_pTransport->m_Sends)
            sends.push_back({send.m_Peer == m_Ann.GetPeer() ? ANN : BOB, send.m_MessageId, send.m_Payload});
        return sends;
    }
    // Nothing happened since the last ClearRecords: no event, nothing sent.
    void ExpectNothing(const std::string& what)
    {
        EXPECT_EQ(NewEventLines(), std::vector<std::string>{}) << what;
        EXPECT_EQ(Sent(), std::vector<SSend>{}) << what;
        // Clears the records so that the next check starts clean.
        ClearRecords();
    }

    CRivoClient& m_Ann;
    CRivoClient& m_Bob;
};

} // namespace

TEST_F(GameMessagesTest, EachMessageFiresItsEventAndReachesItsClients)
{
    // Runs every case in order on the same state as Ann, the syncer of every element.
    for (const SMessageCase& message : MessageCases())
    {
        Receive(m_Ann, message.m_MessageId, message.m_Payload);
        EXPECT_EQ(NewEventLines(), message.m_Events) << message.m_pName;
        EXPECT_EQ(Sent(), message.m_Sends) << message.m_pName;
        ClearRecords();
    }
    // The messages about the vehicle leave its syncer with Ann, and none of them disconnects
    // anyone.
    EXPECT_EQ(Elements().GetElement(VEHICLE)->GetSyncer(), &m_Ann);
    EXPECT_TRUE(m_pTransport->m_Disconnects.empty());
}

TEST_F(GameMessagesTest, OnlyTheSyncerIsHeard)
{
    for (const SMessageCase& message : MessageCases())
    {
        // Only cases that name an element Ann syncs are sent by Bob; the others do not depend on a
        // syncer.
        if (message.m_bOfAnElement)
        {
            Receive(m_Bob, message.m_MessageId, message.m_Payload);
            ExpectNothing(message.m_pName);
        }
    }
}

TEST_F(GameMessagesTest, MalformedMessagesAreDroppedAndTheSenderStays)
{
    // Every message cut short.
    for (const SMessageCase& message : MessageCases())
    {
        // Every proper prefix, from empty up to one byte short, must be dropped.
        for (size_t length = 0; length < message.m_Payload.size(); ++length)
        {
            Receive(m_Ann, message.m_MessageId, Bytes(message.m_Payload.begin(), message.m_Payload.begin() + length));
            ExpectNothing(std::string(message.m_pName) + " cut to " + std::to_string(length) + " bytes");
        }
    }
    // Complete messages with a wrong field. The limits sit next to accepted values: a state value
    // of 2.0 is accepted above while 0 and 2.5 are dropped, and lengths of 4097 and 1025 are each
    // one byte over their limits.
    const struct
    {
        const char* m_pName;
        uint32_t m_MessageId;
        Bytes m_Payload;
    } wrong[] = {
        {"no vehicle action", MSG_PED_VEHICLE_ENTER_EXIT, CWireBytes().I32(PED).U8(0).I32(VEHICLE)},
        {"an unknown vehicle action", MSG_PED_VEHICLE_ENTER_EXIT, CWireBytes().I32(PED).U8(4).I32(VEHICLE)},
        {"an unknown state kind", MSG_PED_STATE_147, CWireBytes().U8(3).I32(PED).F32(1.0f)},
        {"a state value of 0", MSG_PED_STATE_147, CWireBytes().U8(1).I32(PED).F32(0.0f)},
        {"a state value above 2", MSG_PED_STATE_147, CWireBytes().U8(1).I32(PED).F32(2.5f)},
        {"a state value that is not a number", MSG_PED_STATE_147, CWireBytes().U8(1).I32(PED).F32(NOT_A_NUMBER)},
        {"state vectors that are not numbers", MSG_PED_STATE_147,
         CWireBytes().U8(2).I32(PED).F32(NOT_A_NUMBER).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1.0f)},
        {"an empty peer message", MSG_FOUR_PEER_RELAY, CWireBytes().U16(BOB).U16(0)},
        {"a peer message over 4096 bytes", MSG_FOUR_PEER_RELAY,
         CWireBytes().U16(BOB).U16(4097).Append(Text(std::string(4097, 'x')))},
        {"a peer message with a value over 4096 bytes", MSG_FOUR_PEER_RELAY_VALUE,
         CWireBytes().U16(1).U16(BOB).U16(4097).Append(Text(std::string(4097, 'x')))},
        {"a network event type past the table", MSG_FOUR_NETWORK_EVENT, CWireBytes().U8(27).U16(0).U16(0)},
        {"network event data over 1024 bytes", MSG_FOUR_NETWORK_EVENT,
         CWireBytes().U8(0).U16(1025).Append(Text(std::string(1025, 'x'))).U16(0)},
        {"an unknown ped", MSG_PED_JUMP, CWireBytes().I32(99)},
        {"a vehicle for a ped", MSG_PED_JUMP, CWireBytes().I32(VEHICLE)},
        {"an unknown vehicle to enter", MSG_PED_VEHICLE_ENTER_EXIT, CWireBytes().I32(PED).U8(2).I32(99)},
        {"an unknown vehicle", MSG_VEHICLE_FIRST_FLAG, CWireBytes().I32(99).U8(0)},
        {"an unknown pickup", MSG_PICKUP_COLLECTED, CWireBytes().I32(99).I32(PED)},
        {"a pickup collected by a vehicle", MSG_PICKUP_COLLECTED, CWireBytes().I32(PICKUP).I32(VEHICLE)},
        {"an unknown ped wasted", MSG_PED_WASTED, CWireBytes().I32(99).I32(-1).U8(0).U8(0)},
        {"peer data for an empty slot", MSG_FOUR_PEER_RELAY, CWireBytes().U16(9).U16(1).Append(Text("x"))},
        {"an unknown message", 250, CWireBytes().I32(PED)},
    };
    for (const auto& message : wrong)
    {
        Receive(m_Ann, message.m_MessageId, message.m_Payload);
        ExpectNothing(message.m_pName);
    }

    // The drop is logged with the sender's name rather than ending the connection.
    EXPECT_THAT(m_Log.Lines(), testing::Contains("Dropped a malformed message 124 from Ann"));
    EXPECT_TRUE(m_pTransport->m_Disconnects.empty());
    // Both players are still counted, and a valid jump sent afterwards is still relayed, so Ann is
    // still fully served after every drop.
    EXPECT_EQ(m_Server.GetPlayerCount(), 2u);
    Receive(m_Ann, MSG_PED_JUMP, CWireBytes().I32(PED));
    EXPECT_EQ(Sent(), ToBoth(MSG_PED_JUMP, CWireBytes().I32(PED)));
}

TEST_F(GameMessagesTest, PedsLeaveTheirVehicleAndTakeItsSyncerUnlessLocked)
{
    // The casts rely on the ids the constructor checked.
    auto& ped = static_cast<CServerPed&>(*Elements().GetElement(PED));
    auto& vehicle = static_cast<CServerVehicle&>(*Elements().GetElement(VEHICLE));
    // An exit carries only the ped id and action 1, with no vehicle id.
    const Bytes exit = CWireBytes().I32(PED).U8(1);
    Receive(m_Ann, MSG_PED_VEHICLE_ENTER_EXIT, exit);
    ExpectNothing("leaving without a vehicle");

    // Seated directly rather than by message, and ClearRecords discards what that caused, so only
    // the exit's effects are checked.
    ped.PutInVehicle(vehicle, 0);
    ClearRecords();
    Receive(m_Ann, MSG_PED_VEHICLE_ENTER_EXIT, exit);
    EXPECT_EQ(NewEventLines(), std::vector<std::string>{"OnPedExitVehicle #1 #2"});
    EXPECT_EQ(Sent(), ToBoth(MSG_PED_VEHICLE_ENTER_EXIT, exit));

    // Bob drives; Ann's ped getting in takes the vehicle over unless Bob was locked in.
    const Bytes enter = CWireBytes().I32(PED).U8(2).I32(VEHICLE);
    // Locked first, then unlocked, on the same vehicle; each round sets Bob as syncer again before
    // Ann's ped gets in.
    for (bool bLocked : {true, false})
    {
        vehicle.SetSyncer(&m_Bob, bLocked);
        ClearRecords();
        Receive(m_Ann, MSG_PED_VEHICLE_ENTER_EXIT, enter);
        EXPECT_EQ(vehicle.GetSyncer(), bLocked ? &m_Bob : &m_Ann);
        std::vector<SSend> expected = ToBoth(MSG_PED_VEHICLE_ENTER_EXIT, enter);
        // When the vehicle is taken over, the syncer change goes to both clients before the enter
        // is relayed.
        if (!bLocked)
            expected.insert(expected.begin(), {{ANN, MSG_ELEMENT_SYNCER, CWireBytes().U16(1).I32(VEHICLE).U32(ANN)},
                                               {BOB, MSG_ELEMENT_SYNCER, CWireBytes().U16(1).I32(VEHICLE).U32(ANN)}});
        EXPECT_EQ(Sent(), expected);
    }
}

TEST_F(GameMessagesTest, PeersOfTheFourthGameTalkWithinOneSession)
{
    const Bytes data = CWireBytes().U16(BOB).U16(1).Append(Text("x"));
    // Clears the records, sends one peer message from Ann to Bob, and reports whether anything was
    // sent.
    auto delivered = [&]
    {
        ClearRecords();
        Receive(m_Ann, MSG_FOUR_PEER_RELAY, data);
        return !m_pTransport->m_Sends.empty();
    };
    EXPECT_TRUE(delivered());
    // Peer data is relayed unsequenced on channel 2.
    EXPECT_EQ(m_pTransport->m_Sends[0].m_Flags, NET_SEND_UNSEQUENCED);
    EXPECT_EQ(m_pTransport->m_Sends[0].m_Channel, 2);

    // Only Ann has a session number, and that alone does not block delivery.
    Receive(m_Ann, MSG_SESSION_NUMBER, CWireBytes().U8(4));
    EXPECT_TRUE(delivered()) << "Bob is in no session";
    Receive(m_Bob, MSG_SESSION_NUMBER, CWireBytes().U8(5));
    EXPECT_FALSE(delivered()) << "sessions 4 and 5";
    Receive(m_Bob, MSG_SESSION_NUMBER, CWireBytes().U8(4));
    EXPECT_TRUE(delivered()) << "both in session 4";

    // The session info stores the number and the game mode.
    Receive(m_Bob, MSG_FOUR_SESSION_INFO, CWireBytes().U8(0).U8(6).U8(2));
    EXPECT_EQ(m_Bob.m_SessionNumber, 6u);
    EXPECT_EQ(m_Bob.m_SessionGameMode, 2);
    EXPECT_FALSE(delivered());

    // Without native multiplayer nothing goes from peer to peer.
    Game().m_Settings.fourNativeMultiplayer = false;
    Receive(m_Bob, MSG_SESSION_NUMBER, CWireBytes().U8(4));
    EXPECT_FALSE(delivered());
}

TEST_F(GameMessagesTest, SessionRequestsAnswerWithTheConfiguredGameModeAndEpisode)
{
    // Every request asks for 3. With native mode on and a game mode set, the answer is a quick
    // match with that mode and the configured episode, or the requested 3 when the episode is -1.
    // Otherwise only an episode is sent, and the stored game mode is -1.
    const struct
    {
        bool m_bNative;
        int32_t m_GameMode;
        int32_t m_Episode;
        SSend m_Answer;
        int32_t m_StoredGameMode;
    } cases[] = {
        {true, 8, -1, {ANN, MSG_FOUR_QUICK_MATCH, CWireBytes().U32(8).U32(3)}, 8},
        {true, 8, 2, {ANN, MSG_FOUR_QUICK_MATCH, CWireBytes().U32(8).U32(2)}, 8},
        {true, -1, -1, {ANN, MSG_FOUR_SESSION_EPISODE, CWireBytes().U32(3)}, -1},
        {false, 8, 5, {ANN, MSG_FOUR_SESSION_EPISODE, CWireBytes().U32(5)}, -1},
    };
    for (const auto& request : cases)
    {
        SRivoSettings& settings = Game().m_Settings;
        settings.fourNativeMultiplayer = request.m_bNative;
        settings.fourGameMode = request.m_GameMode;
        settings.fourEpisode = request.m_Episode;
        Receive(m_Ann, MSG_FOUR_REQUEST_SESSION, CWireBytes().U8(3));
        EXPECT_EQ(Sent(), std::vector<SSend>{request.m_Answer});
        EXPECT_EQ(m_Ann.m_SessionGameMode, request.m_StoredGameMode);
        ClearRecords();
    }
}

TEST_F(GameMessagesTest, TheCameraInteriorIsStored)
{
    Receive(m_Ann, MSG_CAMERA_INTERIOR, CWireBytes().U8(7));
    // The single byte of the message is stored as Ann's camera interior.
    EXPECT_EQ(m_Ann.m_CameraInterior, 7);
}

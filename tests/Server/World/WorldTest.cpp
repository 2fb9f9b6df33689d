// The world as clients receive it, over a recording transport: the join sync in
// order and byte for byte, what the sync settings hold back, the resync every ten
// seconds, what each change sends, and that only clients of the server's game in
// the slots below max players hear anything.

#include "World/Clock/World.h"
#include "Game/RivoServerManager.h"
#include "ServerSettings.h"

#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Scripting/Events/EventRegistry.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingNetServer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessel3D;

namespace
{

using Bytes = std::vector<uint8_t>;

// The values' bytes, little-endian, one after the other.
template <class... Values> Bytes Payload(Values... values)
{
    // The values' bytes are copied as they lie in memory, so the little-endian layout holds on a
    // little-endian host; the fold appends the arguments left to right, each as wide as its type,
    // so Payload(uint8_t(5), uint16_t(62)) is the three bytes 5, 62, 0.
    Bytes bytes;
    auto append = [&bytes](const auto& value)
    {
        const auto* pBytes = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), pBytes, pBytes + sizeof(value));
    };
    (append(values), ...);
    return bytes;
}

// One recorded send reduced to id and payload; the defaulted equality lets EXPECT_EQ on vectors
// check the order, the count and every byte at once.
struct SMessage
{
    uint32_t m_Id;
    Bytes m_Payload;
    bool operator==(const SMessage&) const = default;
};

// Lets gtest print a mismatching message as its id and then each byte in decimal.
std::ostream& operator<<(std::ostream& stream, const SMessage& message)
{
    stream << message.m_Id << ":";
    for (uint8_t byte : message.m_Payload)
        stream << " " << int(byte);
    return stream;
}

class WorldTest : public testing::Test
{
protected:
    WorldTest()
    {
        m_Manager.SetTransport(&m_Transport);
        m_Manager.SetClientTable(&m_Clients);
    }

    // Puts a machine of the given game into the slot with peer FakePeer(index + 1), the same
    // mapping TakeSent filters by; a later call for the same slot replaces the earlier client in
    // the table.
    CNetMachine* AddClient(int32_t index, int32_t gameId = 1)
    {
        auto pClient = MakeRef<CNetMachine>(&m_Manager);
        pClient->SetIndex(index);
        pClient->SetGame("", gameId);
        pClient->SetPeer(FakePeer(index + 1), {});
        m_Clients.Set(index, pClient.Get());
        return pClient.Get();
    }

    // What the client of the slot was sent since the last call, checking that each
    // message went with priority 3 and reliably.
    std::vector<SMessage> TakeSent(int32_t index)
    {
        // Every recorded send is checked for low priority and reliability, even sends to other
        // peers; the records stay in place, so only ClearSent starts a fresh count.
        std::vector<SMessage> messages;
        for (const SRecordedSend& send : m_Transport.m_Sends)
        {
            EXPECT_EQ(send.m_Priority, NET_PRIORITY_LOW);
            EXPECT_EQ(send.m_Flags, NET_SEND_RELIABLE);
            if (send.m_Peer == FakePeer(index + 1))
                messages.push_back({send.m_MessageId, send.m_Payload});
        }
        return messages;
    }
    std::vector<uint32_t> TakeSentIds(int32_t index)
    {
        std::vector<uint32_t> ids;
        for (const SMessage& message : TakeSent(index))
            ids.push_back(message.m_Id);
        return ids;
    }
    void ClearSent() { m_Transport.m_Sends.clear(); }

    CLogCapture m_Log;
    CScriptingHost m_Host;
    EventHandlers::CEventRegistry m_Events{m_Host};
    CNetObjectMgr m_Manager{m_Host, m_Events, true};
    CRecordingNetServer m_Transport;
    CClientTable m_Clients;
    SServerSettings m_Settings;
    SWorldSettings m_WorldSettings;
    // The world's clock in milliseconds, read through the lambda, so tests move time by adding to
    // it before Process.
    uint64_t m_NowMs = 1000;
    // Declared last because members are built in declaration order, and the world keeps the client
    // table and both settings objects built above it.
    CWorld m_World{m_Clients, m_Settings, m_WorldSettings, [this] { return m_NowMs; }};
};

} // namespace

TEST_F(WorldTest, JoinSyncSendsMinuteDurationClockWeatherTimerAndBridgeInOrder)
{
    // The clock moves from 1000 to 1250 ms, which is the 250 both the timer and the bridge report;
    // the 0.0625 s pulse at 1000 ms a game minute leaves 62 in the clock's last field.
    m_NowMs += 250;
    m_World.Process(0.0625);
    m_World.SetHour(5);
    m_World.SetMinute(7);
    m_World.SetWeather(3, false);
    m_World.SetBridgeEnabled(true);
    CNetMachine* pClient = AddClient(0);
    m_World.SyncJoiningClient(*pClient);
    EXPECT_EQ(TakeSent(0), (std::vector<SMessage>{
                               {MSG_WORLD_MINUTE_DURATION, Payload(uint32_t(1000))},
                               {MSG_WORLD_CLOCK, Payload(uint8_t(5), uint8_t(7), uint16_t(62))},
                               {MSG_WEATHER, Payload(uint8_t(1), uint8_t(3))},
                               {MSG_WORLD_TIMER, Payload(uint64_t(250))},
                               {MSG_WORLD_BRIDGE, Payload(uint64_t(250))},
                           }));
}

TEST_F(WorldTest, SyncSettingsAndTheGameDecideWhatJoinAndResyncSend)
{
    struct SCase
    {
        bool timeSync;
        bool weatherSync;
        uint32_t gameId;
        std::vector<uint32_t> join;
        std::vector<uint32_t> resync;
    };
    // Going by the join order of the first test, 130 is the minute duration, 103 the clock, 104
    // the weather, 109 the timer and 110 the bridge; timesync drops 103 and weathersync drops 104
    // from both lists.
    const SCase cases[] = {
        {true, true, 1, {130, 103, 104, 109, 110}, {109, 103, 104}},
        {false, true, 1, {130, 104, 109, 110}, {109, 104}},
        {true, false, 1, {130, 103, 109, 110}, {109, 103}},
        {false, false, 1, {130, 109, 110}, {109}},
        // Only the first game has the bridge.
        {true, true, 5, {130, 103, 104, 109}, {109, 103, 104}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "timesync " << test.timeSync << ", weathersync " << test.weatherSync
                                        << ", game " << test.gameId);
        m_WorldSettings.timeSync = test.timeSync;
        m_WorldSettings.weatherSync = test.weatherSync;
        m_Settings.gameId = test.gameId;
        // Slot 0 is replaced in each case while m_World carries over, and each 10.5 s pulse is
        // longer than the ten-second resync period, so every case sees a resync.
        CNetMachine* pClient = AddClient(0, static_cast<int32_t>(test.gameId));
        ClearSent();
        m_World.SyncJoiningClient(*pClient);
        EXPECT_EQ(TakeSentIds(0), test.join);

        // The clock runs on the server either way.
        uint8_t minute = m_World.GetClock().GetMinute();
        ClearSent();
        m_World.Process(10.5);
        EXPECT_EQ(TakeSentIds(0), test.resync);
        // At 1000 ms a minute, 10.5 s moves the clock ten minutes, which never brings the minute
        // back to where it was.
        EXPECT_NE(m_World.GetClock().GetMinute(), minute);
    }
}

TEST_F(WorldTest, ResyncAfterTenSecondsReachesOnlyClientsOfTheGameBelowMaxPlayers)
{
    // Slot 3 is at max players and slot 1 is in game 2, so only slots 0 and 2 should hear the
    // resync.
    m_Settings.maxPlayers = 3;
    AddClient(0);
    CNetMachine* pOtherGame = AddClient(1, 2);
    AddClient(2);
    AddClient(3);
    m_NowMs += 40;
    m_World.Process(10.0);
    // A negative delta is a programming error: it counts as no time at all.
    m_World.Process(-5.0);
    // Exactly ten seconds does not yet trigger a resync; the 0.001 s pulse after it does.
    EXPECT_TRUE(m_Transport.m_Sends.empty());
    m_World.Process(0.001);
    // The 40 ms added to the clock is the timer; ten seconds have moved the clock to 0:10, and the
    // extra 0.001 s leaves 1 in its last field.
    for (int32_t index : {0, 2})
        EXPECT_EQ(TakeSent(index), (std::vector<SMessage>{
                                       {MSG_WORLD_TIMER, Payload(uint64_t(40))},
                                       {MSG_WORLD_CLOCK, Payload(uint8_t(0), uint8_t(10), uint16_t(1))},
                                       {MSG_WEATHER, Payload(uint8_t(0), uint8_t(0))},
                                   }));
    EXPECT_TRUE(TakeSent(1).empty());
    EXPECT_TRUE(TakeSent(3).empty());

    // Neither the next pulse nor a sync aimed at the other game's client sends anything.
    ClearSent();
    // The resync period restarted at the last resync, so this short pulse stays quiet.
    m_World.Process(0.0625);
    m_World.SyncJoiningClient(*pOtherGame);
    EXPECT_TRUE(m_Transport.m_Sends.empty());
}

TEST_F(WorldTest, EachChangeSendsItsMessage)
{
    struct SCase
    {
        const char* name;
        std::function<void(CWorld&)> change;
        std::vector<SMessage> sent;
    };
    const SCase cases[] = {
        {"hour -1",
         [](CWorld& world) { world.SetHour(-1); },
         {{MSG_WORLD_CLOCK, Payload(uint8_t(23), uint8_t(0), uint16_t(62))}}},
        {"second 30",
         [](CWorld& world) { world.SetSecond(30.0f); },
         {{MSG_WORLD_CLOCK, Payload(uint8_t(0), uint8_t(0), uint16_t(562))}}},
        {"day (not sent)", [](CWorld& world) { world.SetDay(3); }, {}},
        // Sent at once: the pulse's clock step is not a change.
        {"minute duration 2.5",
         [](CWorld& world) { world.SetMinuteDuration(2.5f); },
         {{MSG_WORLD_MINUTE_DURATION, Payload(uint32_t(2500))}}},
        {"weather",
         [](CWorld& world) { world.SetWeather(4, false); },
         {{MSG_WEATHER, Payload(uint8_t(0), uint8_t(4))}}},
        {"forced weather",
         [](CWorld& world) { world.SetWeather(5, true); },
         {{MSG_WEATHER, Payload(uint8_t(1), uint8_t(5))}}},
        // Switched on before the timer ran: 1 still means on.
        {"bridge on", [](CWorld& world) { world.SetBridgeEnabled(true); }, {{MSG_WORLD_BRIDGE, Payload(uint64_t(1))}}},
        {"bridge off",
         [](CWorld& world) { world.SetBridgeEnabled(false); },
         {{MSG_WORLD_BRIDGE, Payload(uint64_t(0))}}},
    };
    AddClient(0);
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        SWorldSettings worldSettings;
        // Each case builds its own world on a clock fixed at 0, so no change carries over into the
        // next case; only the client of slot 0 is shared.
        CWorld world(m_Clients, m_Settings, worldSettings, [] { return uint64_t(0); });
        ClearSent();
        test.change(world);
        // After the 0.0625 s pulse the clock's last field reads 62; SetSecond(30) adds 500 to it,
        // giving 562, and hour -1 wraps round to 23.
        world.Process(0.0625);
        EXPECT_EQ(TakeSent(0), test.sent);
    }
}

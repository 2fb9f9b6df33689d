// The world's part of the pulse, on a clock of the test: while players are
// connected the stream check runs every streaminterval ms and the interval sync
// every syncinterval ms with the configured priority and flags; other sync methods
// send no interval sync, and replay passes a syncer's records on at once.

#include "World/WorldServer.h"

#include "Config/ConfigDocument.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerPed.h"
#include "World/WorldPart.h"

#include <memory>

using namespace Tessel3D;

namespace
{

class CWorldPartServer : public CWorldServer
{
public:
    // Configures the server and starts a world part on the test's clock.
    explicit CWorldPartServer(std::string_view config)
    {
        EXPECT_TRUE(LoadConfig(m_Server, config));
        m_pPart = std::make_unique<CWorldPart>(Game(), m_Server.GetNetwork(), m_Server.GetPlayerMessages(),
                                               [this] { return m_NowMs; });
        EXPECT_TRUE(m_pPart->Start());
    }

    // Pulses at the time; the messages of the id sent meanwhile.
    std::vector<SRecordedSend> PulseAt(uint64_t nowMs, uint32_t messageId)
    {
        ClearRecords();
        m_NowMs = nowMs;
        m_pPart->Pulse(0.0);
        std::vector<SRecordedSend> sends;
        for (const SRecordedSend& send : m_pTransport->m_Sends)
        {
            if (send.m_MessageId == messageId)
                sends.push_back(send);
        }
        return sends;
    }

    // A ped Ann syncs and Bob has too: the sync pass sends it to Bob. The stream
    // check leaves it with them, on every dimension.
    CServerPed& AddSyncedPed(CNetMachine& ann, CNetMachine& bob)
    {
        CServerPed& ped = AddElement<CServerPed>(ELEMENT_PED, &ann, {&ann, &bob});
        ped.SetFlags(NETOBJECT_ON_ALL_DIMENSIONS, true);
        return ped;
    }

    uint64_t m_NowMs = 0;
    std::unique_ptr<CWorldPart> m_pPart;
};

} // namespace

TEST(WorldPartTest, StreamChecksRunEveryStreamIntervalOnceAPlayerIsConnected)
{
    CWorldPartServer server("<streaminterval>500</streaminterval>");
    server.AddElement<CNetObject>(ELEMENT_VEHICLE, nullptr, {});
    EXPECT_TRUE(server.PulseAt(1000, MSG_ELEMENT_CREATE).empty());

    // Ann's player stands by the vehicle; her first pulse streams at once, the
    // vehicle before her player.
    CNetMachine& ann = server.Join("Ann");
    ann.SetPlayerElement(&server.AddElement<CNetObject>(ELEMENT_PLAYER, &ann, {}));
    std::vector<SRecordedSend> batches = server.PulseAt(1001, MSG_ELEMENT_CREATE);
    ASSERT_EQ(batches.size(), 2u);
    // u16 count, u16 record size, then the record's u32 type.
    EXPECT_EQ(batches[0].m_Payload[4], ELEMENT_VEHICLE);
    EXPECT_EQ(batches[1].m_Payload[4], ELEMENT_PLAYER);
    server.AddElement<CNetObject>(ELEMENT_VEHICLE, nullptr, {});
    EXPECT_TRUE(server.PulseAt(1500, MSG_ELEMENT_CREATE).empty());
    EXPECT_EQ(server.PulseAt(1501, MSG_ELEMENT_CREATE).size(), 1u);
}

TEST(WorldPartTest, IntervalSyncGoesOutEverySyncIntervalWithTheConfiguredOptions)
{
    const struct
    {
        const char* m_pConfig;
        // Sync batches Bob gets at the pulses of 1000, 1050 and 1100 ms, Ann
        // reporting before each.
        size_t m_Batches;
        int m_Priority;
        int m_Flags;
    } cases[] = {
        {"<syncinterval>100</syncinterval>", 2, NET_PRIORITY_LOW, NET_SEND_UNRELIABLE},
        {"<syncinterval>50</syncinterval><syncpacketpriority>high</syncpacketpriority>"
         "<syncpacketreliable>true</syncpacketreliable><syncpacketunsequenced>true</syncpacketunsequenced>",
         3, NET_PRIORITY_HIGH, NET_SEND_RELIABLE | NET_SEND_UNSEQUENCED},
        {"<syncmethod>none</syncmethod>", 0, 0, 0},
        {"<syncmethod>replay</syncmethod>", 0, 0, 0},
    };
    for (const auto& test : cases)
    {
        CWorldPartServer server(test.m_pConfig);
        CNetMachine& ann = server.Join("Ann");
        CNetMachine& bob = server.Join("Bob");
        CServerPed& ped = server.AddSyncedPed(ann, bob);
        std::vector<SRecordedSend> batches;
        for (uint64_t nowMs : {1000, 1050, 1100})
        {
            // Ann reports the ped before every pulse.
            ped.MarkSyncFresh();
            for (const SRecordedSend& send : server.PulseAt(nowMs, MSG_ELEMENT_SYNC))
                batches.push_back(send);
        }
        ASSERT_EQ(batches.size(), test.m_Batches) << test.m_pConfig;
        for (const SRecordedSend& batch : batches)
        {
            EXPECT_EQ(batch.m_Peer, bob.GetPeer()) << test.m_pConfig;
            EXPECT_EQ(batch.m_Priority, test.m_Priority) << test.m_pConfig;
            EXPECT_EQ(batch.m_Flags, test.m_Flags) << test.m_pConfig;
            EXPECT_EQ(batch.m_Channel, 1) << test.m_pConfig;
        }
    }
}

TEST(WorldPartTest, ReplaySyncPassesTheSyncersRecordsOnAtOnce)
{
    CWorldPartServer server("<syncmethod>replay</syncmethod>");
    CNetMachine& ann = server.Join("Ann");
    CNetMachine& bob = server.Join("Bob");
    CServerPed& ped = server.AddSyncedPed(ann, bob);
    CUnlimitedStream syncData;
    ASSERT_TRUE(ped.WriteSyncData(&syncData));
    CWireBytes batch;
    batch.U16(1).U16(static_cast<uint16_t>(8 + syncData.GetSize())).U32(0).I32(ped.GetId());
    batch.Append(Bytes(syncData.GetBuffer(), syncData.GetBuffer() + syncData.GetSize()));
    server.ClearRecords();
    server.Receive(ann, MSG_ELEMENT_SYNC, batch);
    std::vector<std::vector<uint8_t>> forwarded = server.m_pTransport->PayloadsOf(MSG_ELEMENT_SYNC);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(server.m_pTransport->m_Sends[0].m_Peer, bob.GetPeer());
}

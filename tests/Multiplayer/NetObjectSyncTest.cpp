// The sync side: the interval sync pass, the element messages clients send (sync
// batches from syncers only, releases, syncer requests) and a client's leaving.

#include "NetObjectFixture.h"

#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/LogCapture.h"

using namespace Tessel3D;

namespace
{

// A payload as a readable stream.
struct SPayload
{
    // m_Bytes is declared before m_Stream, so it is moved in first and the stream is then built
    // over the buffer the struct owns. Swapping the two fields would leave the stream reading a
    // moved-from vector.
    explicit SPayload(Bytes bytes) : m_Bytes(std::move(bytes)), m_Stream(m_Bytes.data(), m_Bytes.size()) {}

    Bytes m_Bytes;
    CMemoryStream m_Stream;
};

// One record of a client's sync batch: u16 size, u32 (ignored), i32 id, the data.
CWireBytes SyncRecord(int32_t id, const Bytes& data, uint16_t size = 0)
{
    // The size field counts the bytes after itself: 4 for the ignored u32, 4 for the id, then the
    // data, so two data bytes give 10. A nonzero size overrides it to build faulty records, such
    // as 7 (below the 8-byte header) or 12 (four bytes more than follow).
    return CWireBytes()
        .Value(static_cast<uint16_t>(size ? size : 8 + data.size()))
        .Value(uint32_t(0))
        .Value(id)
        .Append(data);
}

} // namespace

class NetObjectSyncTest : public NetObjectTest
{
protected:
    // Two clients near one element; the first syncs it.
    NetObjectSyncTest()
    {
        // Both clients stand at the origin and both elements lie within two units, so the
        // StreamCheck below creates them for both clients. The sends it causes are cleared so that
        // each test sees only its own.
        m_pSyncer = AddClient(0, {0, 0, 0});
        m_pOther = AddClient(1, {0, 0, 0});
        m_pElement = AddElement({1, 0, 0});
        m_pSecond = AddElement({2, 0, 0});
        m_Manager.StreamCheck();
        m_Transport.m_Sends.clear();
    }

    void ReadBatch(CNetMachine* pSender, const Bytes& payload)
    {
        // The wrapper lives until ReadSyncBatch returns, which keeps the stream's buffer valid for
        // the whole read.
        SPayload batch(payload);
        m_Manager.ReadSyncBatch(*pSender, &batch.m_Stream);
    }

    CNetMachine* m_pSyncer;
    CNetMachine* m_pOther;
    CTestElement* m_pElement;
    CTestElement* m_pSecond;
};

TEST_F(NetObjectSyncTest, SyncPassSendsEachClientWhatTheOthersReportedOnce)
{
    m_Manager.SetSyncSendOptions(NET_PRIORITY_HIGH, NET_SEND_UNSEQUENCED);
    // From here each client syncs one element: the syncer syncs the first and the other client the
    // second.
    m_pSecond->SetSyncer(m_pOther, false);
    m_Transport.m_Sends.clear();
    // The create records carried the sync data: nothing is new yet.
    m_Manager.SendSync();
    EXPECT_TRUE(m_Transport.m_Sends.empty());

    // A batch starts with a u16 record count. The two data bytes are read as a little-endian
    // value, so {0x34, 0x12} becomes 0x1234.
    ReadBatch(m_pSyncer, CWireBytes().Value(uint16_t(1)).Append(SyncRecord(m_pElement->GetId(), {0x34, 0x12})));
    ReadBatch(m_pOther, CWireBytes().Value(uint16_t(1)).Append(SyncRecord(m_pSecond->GetId(), {0x78, 0x56})));
    m_Transport.m_Sends.clear();
    m_Manager.SendSync();

    // The server's record to a client carries the element type, the id and the element's current
    // sync value behind its own size field, which is 10 here.
    auto record = [](const CTestElement* pElement)
    { return CWireBytes().Value(uint16_t(10)).Value(TEST_TYPE).Value(pElement->GetId()).Value(pElement->m_Sync); };
    // Each client hears only of the element the other client reported, never its own report echoed
    // back.
    EXPECT_EQ(SentTo(m_pSyncer, MSG_ELEMENT_SYNC),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Append(record(m_pSecond))}));
    EXPECT_EQ(SentTo(m_pOther, MSG_ELEMENT_SYNC),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Append(record(m_pElement))}));
    for (const SRecordedSend& send : m_Transport.m_Sends)
    {
        EXPECT_EQ(send.m_Priority, NET_PRIORITY_HIGH);
        EXPECT_EQ(send.m_Flags, NET_SEND_UNSEQUENCED);
        EXPECT_EQ(send.m_Channel, 1);
    }

    // A third pass sends nothing: data reported once goes out once.
    m_Transport.m_Sends.clear();
    m_Manager.SendSync();
    EXPECT_TRUE(m_Transport.m_Sends.empty());
}

TEST_F(NetObjectSyncTest, BatchesApplyOnlyTheSyncersRecordsAndSkipFaultyOnes)
{
    m_pSecond->SetSyncer(m_pOther, false);
    int32_t first = m_pElement->GetId();
    int32_t second = m_pSecond->GetId();
    struct SCase
    {
        const char* m_pName;
        Bytes m_Batch;
        uint16_t m_FirstSync;
        uint64_t m_Faults;
    };
    // Each case starts from m_Sync 0x0102. m_FirstSync is what the first element holds afterwards,
    // and m_Faults is how many records the batch added to the faulty count. A record for an
    // element another client syncs, or for an unknown id, is skipped without counting a fault.
    const SCase cases[] = {
        {"another client's record is skipped, the next one read",
         CWireBytes()
             .Value(uint16_t(2))
             .Append(SyncRecord(second, {0xAA, 0xAA}))
             .Append(SyncRecord(first, {0x34, 0x12})),
         0x1234, 0},
        {"a record longer than its element reads is counted and skipped",
         CWireBytes()
             .Value(uint16_t(2))
             .Append(SyncRecord(first, {0x01, 0x00, 0xFF}))
             .Append(SyncRecord(first, {0x78, 0x56})),
         0x5678, 1},
        {"a record shorter than its element reads is counted",
         CWireBytes().Value(uint16_t(1)).Append(SyncRecord(first, {0x01})), 0x0102, 1},
        {"a size below the header drops the rest",
         CWireBytes().Value(uint16_t(2)).Append(SyncRecord(first, {}, 7)).Append(SyncRecord(first, {0x99, 0x99})),
         0x0102, 1},
        {"a record cut short ends the batch",
         CWireBytes().Value(uint16_t(1)).Append(SyncRecord(first, {0x99, 0x99}, 12)), 0x0102, 1},
        {"an unknown element is skipped", CWireBytes().Value(uint16_t(1)).Append(SyncRecord(999, {0x99, 0x99})), 0x0102,
         0},
    };
    CLogCapture log;
    for (const SCase& test : cases)
    {
        // The reset means a case that applies nothing leaves 0x0102 and cannot inherit the
        // previous case's value.
        m_pElement->m_Sync = 0x0102;
        // The faulty record count is cumulative over the manager's life, so each case compares the
        // difference.
        uint64_t faults = m_Manager.GetFaultyRecordCount();
        ReadBatch(m_pSyncer, test.m_Batch);
        EXPECT_EQ(m_pElement->m_Sync, test.m_FirstSync) << test.m_pName;
        EXPECT_EQ(m_Manager.GetFaultyRecordCount() - faults, test.m_Faults) << test.m_pName;
    }
    // The second element is synced by the other client, so none of these batches from the syncer
    // changed it.
    EXPECT_EQ(m_pSecond->m_Sync, 0x0102);
    ASSERT_FALSE(log.Lines().empty());
    // The first logged line comes from the second case, the three-byte record that its element
    // read as two bytes.
    EXPECT_EQ(log.Lines()[0], "Skipped a sync record for element " + std::to_string(first) +
                                  " from P0: its element read another size than it declared");
}

TEST_F(NetObjectSyncTest, SyncerReportMarksFreshDataAndReplayPassesItOnAtOnce)
{
    // With replay on, a record is passed on while the batch is read instead of waiting for
    // SendSync.
    m_Manager.SetReplaySync(true);
    m_Manager.SetSyncSendOptions(NET_PRIORITY_LOW, NET_SEND_UNRELIABLE);
    ReadBatch(m_pSyncer, CWireBytes().Value(uint16_t(1)).Append(SyncRecord(m_pElement->GetId(), {0x22, 0x11})));
    EXPECT_EQ(m_pElement->m_Sync, 0x1122);
    // The data is marked fresh for client index 0, the reporter. It is not fresh for index 1, the
    // client it is sent to at once.
    EXPECT_TRUE(m_pElement->IsSyncFreshFor(0));
    EXPECT_FALSE(m_pElement->IsSyncFreshFor(1));
    EXPECT_TRUE(SentTo(m_pSyncer, MSG_ELEMENT_SYNC).empty());
    EXPECT_EQ(SentTo(m_pOther, MSG_ELEMENT_SYNC), (std::vector<Bytes>{CWireBytes()
                                                                          .Value(uint16_t(1))
                                                                          .Value(uint16_t(10))
                                                                          .Value(TEST_TYPE)
                                                                          .Value(m_pElement->GetId())
                                                                          .Append({0x22, 0x11})}));
}

TEST_F(NetObjectSyncTest, ReleasesDropOwnershipAndTakeSyncerBoundElementsAlong)
{
    // The TRef keeps the element alive after it is destroyed, so IsRegistered can still be asked.
    TRef<CTestElement> pPlayerLike(m_pElement);
    pPlayerLike->SetFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER, true);
    m_pSecond->SetFlags2(NETOBJECT2_TRANSIENT, true);
    int32_t bound = pPlayerLike->GetId();
    int32_t transient = m_pSecond->GetId();

    // The other client lets both go: it syncs neither, the transient one still has an owner.
    SPayload released(CWireBytes().Value(uint16_t(2)).Value(bound).Value(transient));
    // A release from a client that does not sync the element only drops the element for that
    // client. The transient element stays because the syncer still holds it.
    m_Manager.ReleaseElements(*m_pOther, &released.m_Stream);
    EXPECT_FALSE(pPlayerLike->IsCreatedFor(m_pOther));
    EXPECT_EQ(m_Manager.GetElement(transient), m_pSecond);

    // The syncer releases the bound element: it goes, and the rest of the packet is dropped.
    SPayload syncerReleased(CWireBytes().Value(uint16_t(2)).Value(bound).Value(transient));
    // The bound element is destroyed when its syncer releases it, and the transient id after it in
    // the same packet is not read.
    m_Manager.ReleaseElements(*m_pSyncer, &syncerReleased.m_Stream);
    EXPECT_FALSE(pPlayerLike->IsRegistered());
    EXPECT_TRUE(m_pSecond->IsCreatedFor(m_pSyncer));

    SPayload last(CWireBytes().Value(uint16_t(1)).Value(transient));
    // Once no client holds the transient element, it is removed from the table.
    m_Manager.ReleaseElements(*m_pSyncer, &last.m_Stream);
    EXPECT_EQ(m_Manager.GetElement(transient), nullptr);
}

TEST_F(NetObjectSyncTest, ClientsThatHaveAnElementMayAskToSyncItUnlessItIsLocked)
{
    CNetMachine* pFar = AddClient(2, {5000, 0, 0});
    auto request = [&](CNetMachine* pSender)
    {
        SPayload payload(CWireBytes().Value(m_pElement->GetId()));
        m_Manager.RequestSyncer(*pSender, &payload.m_Stream);
        return m_pElement->GetSyncer();
    };
    // The far client, 5000 units away, never got the element, so its request leaves the syncer
    // unchanged.
    EXPECT_EQ(request(pFar), m_pSyncer);
    EXPECT_EQ(request(m_pOther), m_pOther);
    // The second argument locks the syncer, after which requests from other clients are refused.
    m_pElement->SetSyncer(m_pSyncer, true);
    EXPECT_EQ(request(m_pOther), m_pSyncer);
}

TEST_F(NetObjectSyncTest, LeavingClientHandsItsSyncingOverAndTakesWhatOnlyItHeld)
{
    TRef<CTestElement> pPlayer(PlayerOf(m_pSyncer));
    m_pSecond->SetFlags2(NETOBJECT2_TRANSIENT, true);
    // This element exists only for the leaving client, because distance streaming is off and
    // client 1 is excluded. Being transient, it goes when its last holder leaves.
    CTestElement* pAlone = AddElement({-1, 0, 0});
    pAlone->SetFlags(NETOBJECT_DISTANCE_STREAMING, false);
    pAlone->SetFlags2(NETOBJECT2_TRANSIENT, true);
    pAlone->SetExistsFor(1, false);
    m_Manager.StreamCheck();
    TRef<CNetObject> pAloneKept(pAlone);
    m_Manager.OnClientLeft(*m_pSyncer);

    // The syncing is handed over in two steps. Leaving clears the syncer and moves ownership to
    // client index 1, and the next StreamCheck makes that client the syncer.
    EXPECT_EQ(m_pElement->GetSyncer(), nullptr);
    EXPECT_EQ(m_pElement->GetOwner(), 1);
    EXPECT_EQ(m_pElement->GetClientState(0), NETOBJECT_CLIENT_DEFAULT);
    // The second element is transient too, but the other client still holds it.
    EXPECT_TRUE(m_pSecond->IsRegistered());
    EXPECT_FALSE(pAloneKept->IsRegistered());
    EXPECT_FALSE(pPlayer->IsRegistered());
    EXPECT_EQ(m_pSyncer->GetPlayerElement(), nullptr);
    m_Manager.StreamCheck();
    EXPECT_EQ(m_pElement->GetSyncer(), m_pOther);
}

// The stream passes: which clients get an element created (message 11) and
// removed (message 12) by distance, dimension, flags and script events, and who
// becomes its syncer.

#include "NetObjectFixture.h"

#include "Multiplayer/Transport/MessageIds.h"

#include <limits>

using namespace Tessel3D;

TEST_F(NetObjectTest, CreateBatchHoldsTheNearElementsInTableOrderAndTheFirstStreamerSyncs)
{
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CTestElement* pNear = AddElement({10, 0, 0});
    // At 500 units this element is beyond the 100-unit stream-in distance, so it is left out of
    // the batch.
    AddElement({500, 0, 0});
    // The distance from the origin is about 20.6, so this element streams in together with the
    // first one.
    CTestElement* pAlsoNear = AddElement({0, 20, 5});
    m_Manager.StreamCheck();

    // Type 0x30, id 2, syncer 0, no parent, dimension 0, no name, no data, the test
    // create byte, sync 0x0102.
    const Bytes first = {0x1A, 0x00, 0x30, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC1, 0x02, 0x01};
    // One create message carries both records after a u16 count of 2, in table order. The first
    // record is spelled out in bytes to pin the format; the second is built with CreateRecord.
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_CREATE),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(2)).Append(first).Append(CreateRecord(*pAlsoNear, 0))}));
    for (CTestElement* pElement : {pNear, pAlsoNear})
    {
        EXPECT_EQ(pElement->GetSyncer(), pClient);
        // The owner reads as the syncing client's index, 0.
        EXPECT_EQ(pElement->GetOwner(), 0);
    }

    m_Transport.m_Sends.clear();
    // A second pass with nothing moved sends nothing, because elements already created are not
    // sent again.
    m_Manager.StreamCheck();
    EXPECT_TRUE(m_Transport.m_Sends.empty());
}

TEST_F(NetObjectTest, StreamInDistanceIsExclusiveAndStreamOutDistanceInclusive)
{
    struct SCase
    {
        float m_X;
        bool m_bStreamedIn;
    };
    // Stream-in needs a distance below 100: exactly 100 stays out, while 99.99 on either side
    // comes in.
    const SCase streamIn[] = {{100.0f, false}, {99.99f, true}, {-99.99f, true}};
    for (const SCase& test : streamIn)
    {
        CNetMachine* pClient = AddClient(0, {0, 0, 0});
        CTestElement* pElement = AddElement({test.m_X, 0, 0});
        m_Manager.StreamCheck();
        EXPECT_EQ(pElement->IsCreatedFor(pClient), test.m_bStreamedIn) << test.m_X;
        // Each case destroys its element, and the next AddClient puts a new client into slot 0.
        m_Manager.Destroy(pElement);
    }

    // Stream-out needs a distance above 200: at exactly 200 the element stays, and at 200.01 it
    // leaves. The destroy message then holds a u16 count of 1 and the id.
    const SCase streamOut[] = {{200.0f, true}, {-200.0f, true}, {200.01f, false}};
    for (const SCase& test : streamOut)
    {
        CNetMachine* pClient = AddClient(0, {0, 0, 0});
        // The element starts at 50 so that it streams in first. Its position is then written
        // directly, skipping SetPosition, before the second pass.
        CTestElement* pElement = AddElement({50, 0, 0});
        m_Manager.StreamCheck();
        m_Transport.m_Sends.clear();
        pElement->m_Position = {test.m_X, 0, 0};
        m_Manager.StreamCheck();
        EXPECT_EQ(pElement->IsCreatedFor(pClient), test.m_bStreamedIn) << test.m_X;
        std::vector<Bytes> expected;
        if (!test.m_bStreamedIn)
            expected.push_back(CWireBytes().Value(uint16_t(1)).Value(pElement->GetId()));
        EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_DESTROY), expected) << test.m_X;
        m_Manager.Destroy(pElement);
    }
}

TEST_F(NetObjectTest, ClientsSeeTheDimensionOfTheirPlayerOrItsParent)
{
    struct SCase
    {
        bool m_bPlayer;
        int32_t m_PlayerDimension;
        int32_t m_ElementDimension;
        bool m_bOnAllDimensions;
        bool m_bSeen;
    };
    // A player sees an element in its own dimension or one on all dimensions. A client without a
    // player sees dimension -1 and elements on all dimensions, such as the one in dimension 7, but
    // not dimension 0.
    const SCase cases[] = {
        {true, 0, 0, false, true},   {true, 1, 0, false, false},  {true, 1, 0, true, true},
        {false, 0, -1, false, true}, {false, 0, 0, false, false}, {false, 0, 7, true, true},
    };
    for (const SCase& test : cases)
    {
        CNetMachine* pClient = test.m_bPlayer ? AddClient(0, {}, test.m_PlayerDimension) : AddClientWithoutPlayer(0);
        CTestElement* pElement = AddElement();
        // Distance streaming is switched off so that the dimension alone decides.
        pElement->SetFlags(NETOBJECT_DISTANCE_STREAMING, false);
        pElement->SetFlags(NETOBJECT_ON_ALL_DIMENSIONS, test.m_bOnAllDimensions);
        pElement->SetDimension(test.m_ElementDimension);
        m_Manager.StreamCheck();
        EXPECT_EQ(pElement->IsCreatedFor(pClient), test.m_bSeen)
            << test.m_PlayerDimension << " " << test.m_ElementDimension;
        m_Manager.Destroy(pElement);
    }

    // An element attached to a parent lives in the parent's dimension.
    CNetMachine* pClient = AddClient(0, {}, 3);
    CTestElement* pParent = AddElement();
    pParent->SetDimension(3);
    CTestElement* pChild = AddElement();
    ASSERT_TRUE(pChild->SetParent(pParent));
    m_Manager.StreamCheck();
    EXPECT_TRUE(pChild->IsCreatedFor(pClient));
    // Moving the parent to dimension 4 removes the child from the dimension-3 client on the next
    // pass.
    pParent->SetDimension(4);
    m_Manager.StreamCheck();
    EXPECT_FALSE(pChild->IsCreatedFor(pClient));
}

TEST_F(NetObjectTest, PositionsThatAreNotFiniteNeverStream)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    // This client's player stands at NaN, so it has no distance to anything and is sent nothing.
    CNetMachine* pLost = AddClient(1, {nan, 0, 0});
    CTestElement* pNaN = AddElement({nan, 0, 0});
    CTestElement* pInfinite = AddElement({0, infinity, 0});
    CTestElement* pNear = AddElement({1, 0, 0});
    m_Manager.StreamCheck();
    EXPECT_FALSE(pNaN->IsCreatedFor(pClient));
    EXPECT_FALSE(pInfinite->IsCreatedFor(pClient));
    EXPECT_TRUE(pNear->IsCreatedFor(pClient));
    EXPECT_FALSE(pNear->IsCreatedFor(pLost));

    // An element that goes NaN has no distance: it stays where it is.
    pNear->m_Position = {nan, nan, nan};
    m_Manager.StreamCheck();
    EXPECT_TRUE(pNear->IsCreatedFor(pClient));
}

TEST_F(NetObjectTest, SyncerHandsOverWhenTheSyncerStreamsOut)
{
    CNetMachine* pFirst = AddClient(0, {0, 0, 0});
    CNetMachine* pSecond = AddClient(1, {50, 0, 0});
    CTestElement* pElement = AddElement({10, 0, 0});
    m_Manager.StreamCheck();
    ASSERT_EQ(pElement->GetSyncer(), pFirst);
    EXPECT_TRUE(SentTo(pSecond, MSG_ELEMENT_SYNCER).empty());
    m_Transport.m_Sends.clear();

    // Sending the first player 1000 units away streams the element out for that client. Syncing
    // then passes to the second client, 40 units from the element.
    PlayerOf(pFirst)->m_Position = {1000, 0, 0};
    m_Manager.StreamCheck();
    int32_t id = pElement->GetId();
    EXPECT_EQ(SentTo(pFirst, MSG_ELEMENT_DESTROY), (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Value(id)}));
    // Nobody first, then the search finds the remaining owner.
    EXPECT_EQ(SentTo(pSecond, MSG_ELEMENT_SYNCER),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Value(id).Value(int32_t(-1)),
                                  CWireBytes().Value(uint16_t(1)).Value(id).Value(int32_t(1))}));
    EXPECT_EQ(pElement->GetSyncer(), pSecond);
    EXPECT_EQ(pElement->GetOwner(), 1);
}

TEST_F(NetObjectTest, ForcedSyncerIsNeitherTakenOverNorReplaced)
{
    CNetMachine* pFirst = AddClient(0, {0, 0, 0});
    CNetMachine* pSecond = AddClient(1, {0, 0, 0});
    CTestElement* pElement = AddElement({1, 0, 0});
    // The true argument locks the syncer, so neither the stream pass nor SetSyncerByIndex replaces
    // it.
    pElement->SetSyncer(pSecond, true);
    m_Manager.StreamCheck();
    EXPECT_EQ(pElement->GetSyncer(), pSecond);
    pElement->SetSyncerByIndex(0);
    EXPECT_EQ(pElement->GetSyncer(), pSecond);

    // Taking the syncer away lifts the lock: the search gives the element an owner.
    pElement->SetSyncer(nullptr, false);
    // Clearing the syncer also clears the forced flag.
    EXPECT_FALSE(pElement->HasFlags(NETOBJECT_FORCED_SYNCER));
    m_Manager.StreamCheck();
    EXPECT_EQ(pElement->GetSyncer(), pFirst);
}

TEST_F(NetObjectTest, TransientElementGoesWithItsLastOwner)
{
    CNetMachine* pOwner = AddClient(0, {0, 0, 0});
    CNetMachine* pFar = AddClient(1, {5000, 0, 0});
    // The reference keeps the element alive after the manager drops it, so IsRegistered can still
    // be read.
    TRef<CTestElement> pElement(AddElement({10, 0, 0}));
    pElement->SetFlags2(NETOBJECT2_TRANSIENT, true);
    m_Manager.StreamCheck();
    ASSERT_TRUE(pElement->IsCreatedFor(pOwner));
    int32_t id = pElement->GetId();
    m_Transport.m_Sends.clear();

    // Once its only creator streams it out, the transient element is destroyed outright. Even
    // pFar, for which it was never created, gets the destroy message.
    PlayerOf(pOwner)->m_Position = {-5000, 0, 0};
    m_Manager.StreamCheck();
    EXPECT_FALSE(pElement->IsRegistered());
    EXPECT_EQ(m_Manager.GetElement(id), nullptr);
    const std::vector<Bytes> destroyed = {CWireBytes().Value(uint16_t(1)).Value(id)};
    EXPECT_EQ(SentTo(pOwner, MSG_ELEMENT_DESTROY), destroyed);
    EXPECT_EQ(SentTo(pFar, MSG_ELEMENT_DESTROY), destroyed);
}

TEST_F(NetObjectTest, StreamEventsCanKeepAnElementAwayOrInPlace)
{
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CTestElement* pKept = AddElement({10, 0, 0});
    CTestElement* pRefused = AddElement({20, 0, 0});
    // only builds a handler that prevents the event's default action for one element and leaves
    // every other element alone.
    auto only = [](CNetObject* pElement, bool bCancel)
    {
        return [pElement, bCancel](EventHandlers::CEvent& event, const CArgumentArray& arguments)
        {
            if (bCancel && arguments.Get(0)->ToObject() == pElement)
                static_cast<EventHandlers::CCancellableEvent&>(event).PreventDefault();
        };
    };
    // Cancelling stream-in keeps pRefused from being created. Cancelling stream-out keeps pKept
    // after the player moves 1000 units away.
    AddHandler(m_Manager.GetEvents().m_pStreamIn, only(pRefused, true));
    AddHandler(m_Manager.GetEvents().m_pStreamOut, only(pKept, true));
    m_Manager.StreamCheck();
    EXPECT_TRUE(pKept->IsCreatedFor(pClient));
    EXPECT_FALSE(pRefused->IsCreatedFor(pClient));

    PlayerOf(pClient)->m_Position = {1000, 0, 0};
    m_Manager.StreamCheck();
    EXPECT_TRUE(pKept->IsCreatedFor(pClient));
}

TEST_F(NetObjectTest, FirstTypeStreamsInAheadOfTheRest)
{
    constexpr uint32_t VEHICLE = 0x100;
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CTestElement* pOther = AddElement({1, 0, 0});
    CTestElement* pVehicle = AddElement({2, 0, 0}, VEHICLE);
    // With the vehicle type in the first-type mask, the vehicle goes out in its own create message
    // first. This holds although the other element was registered earlier and is nearer.
    m_Manager.SetStreamFirstTypeMask(VEHICLE);
    m_Manager.StreamCheck();
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_CREATE),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Append(CreateRecord(*pVehicle, 0)),
                                  CWireBytes().Value(uint16_t(1)).Append(CreateRecord(*pOther, 0))}));
}

TEST_F(NetObjectTest, InactiveClientsStreamNothingIn)
{
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CTestElement* pElement = AddElement({1, 0, 0});
    // An inactive client gets no elements; once it is active again, the next pass creates them.
    pClient->SetActive(false);
    m_Manager.StreamCheck();
    EXPECT_FALSE(pElement->IsCreatedFor(pClient));
    pClient->SetActive(true);
    m_Manager.StreamCheck();
    EXPECT_TRUE(pElement->IsCreatedFor(pClient));
}

TEST_F(NetObjectTest, OwnPlayerIsAnnouncedOnceItIsCreatedForItsClient)
{
    CNetMachine* pClient = AddClientWithoutPlayer(2);
    CTestElement* pPlayer = AddElement({0, 0, 0});
    // Setting the player sends MSG_CLIENT_PLAYER with slot 2 and the id, and names the element
    // after the client. The client's own-player message carries -1, since the element is not yet
    // created for it.
    pClient->SetPlayerElement(pPlayer);
    int32_t id = pPlayer->GetId();
    const Bytes none = CWireBytes().Value(int32_t(-1));
    EXPECT_EQ(m_Transport.PayloadsOf(MSG_CLIENT_PLAYER),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Value(uint32_t(2)).Value(id)}));
    EXPECT_EQ(SentTo(pClient, MSG_OWN_PLAYER), (std::vector<Bytes>{none}));
    EXPECT_EQ(pPlayer->GetName(), "P2");

    // Once the pass creates the element for its client, the own-player message goes out again with
    // the real id.
    m_Manager.StreamCheck();
    EXPECT_EQ(SentTo(pClient, MSG_OWN_PLAYER), (std::vector<Bytes>{none, CWireBytes().Value(id)}));
}

TEST_F(NetObjectTest, SendCreatePacketCreatesOneElementNowAndMakesTheClientItsSyncer)
{
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CNetMachine* pFar = AddClient(1, {3000, 0, 0});
    CTestElement* pElement = AddElement({5, 0, 0});
    // The far client is 2995 units away, out of range, so SendCreatePacket sends it nothing.
    m_Manager.SendCreatePacket(pFar, pElement);
    EXPECT_TRUE(SentTo(pFar, MSG_ELEMENT_CREATE).empty());
    // For the near client, the record carries syncer -1, and a separate syncer message then names
    // client 0.
    m_Manager.SendCreatePacket(pClient, pElement);
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_CREATE),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Append(CreateRecord(*pElement, -1))}));
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_SYNCER),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Value(pElement->GetId()).Value(int32_t(0))}));
    EXPECT_EQ(pElement->GetSyncer(), pClient);
}

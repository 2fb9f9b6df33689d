// Elements in the manager's table: registration and ids, destruction and what it
// clears, parents, names, dimensions and element data as the clients that have
// the element hear of them.

#include "NetObjectFixture.h"

#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/NativeCall.h"

using namespace Tessel3D;

TEST_F(NetObjectTest, RegistrationTakesTheLowestSlotAndIdsFollowTheCounter)
{
    // Ids come from a counter starting at 1, while slots are table positions starting at 0.
    CTestElement* pFirst = AddElement();
    CTestElement* pSecond = AddElement();
    CTestElement* pThird = AddElement();
    EXPECT_EQ(pFirst->GetId(), 1);
    EXPECT_EQ(pThird->GetId(), 3);
    // Destroying the second element frees slot 1. The fourth element takes that lowest free slot
    // but still gets the next id, 4.
    m_Manager.Destroy(pSecond);
    CTestElement* pFourth = AddElement();
    EXPECT_EQ(pFourth->GetSlot(), 1u);
    EXPECT_EQ(pFourth->GetId(), 4);
    // Registering an element already in the table reports success and adds no second entry, so the
    // count stays 3.
    EXPECT_TRUE(m_Manager.Register(pFourth));
    EXPECT_EQ(m_Manager.GetElementCount(), 3u);

    // With every id released the counter starts over.
    for (CNetObject* pElement : m_Manager.GetElementsByType())
        m_Manager.Destroy(pElement);
    // Once no id is in use, the counter goes back to 1.
    EXPECT_EQ(AddElement()->GetId(), 1);

    // Without a transport nothing is networked: no id.
    m_Manager.SetTransport(nullptr);
    // With no transport the element is registered as local and gets no network id.
    EXPECT_TRUE(AddElement()->IsLocal());
}

TEST_F(NetObjectTest, TableHoldsSixteenThousandThreeHundredEightyFourElements)
{
    // This fills the table. With ids starting at 1, the last element registered has id
    // MAX_ELEMENTS and sits in the last slot, MAX_ELEMENTS - 1.
    while (m_Manager.GetElementCount() < CNetObjectMgr::MAX_ELEMENTS)
        AddElement();
    auto pExtra = MakeRef<CTestElement>(&m_Manager);
    // A full table refuses the extra element and leaves it unregistered.
    EXPECT_FALSE(m_Manager.Register(pExtra.Get()));
    EXPECT_FALSE(pExtra->IsRegistered());
    EXPECT_EQ(m_Manager.GetElement(CNetObjectMgr::MAX_ELEMENTS)->GetSlot(), CNetObjectMgr::MAX_ELEMENTS - 1);
}

TEST_F(NetObjectTest, DestroyTellsEveryClientAndClearsWhatPointsAtTheElement)
{
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CNetMachine* pFar = AddClient(1, {5000, 0, 0});
    TRef<CTestElement> pElement(AddElement({1, 0, 0}));
    pElement->SetName("car");
    // The far client is 5000 units away, but the element is its player element, and it still gets
    // the destroy message below.
    pFar->SetPlayerElement(pElement.Get());
    m_Manager.StreamCheck();
    TWeakRef<CNetObject> pWatcher(pElement.Get());
    auto pHandler = MakeRef<CHandlerFunction>([](EventHandlers::CEvent&, const CArgumentArray&) {});
    // The handler is bound to this element, so its removal on destruction can be checked.
    ASSERT_TRUE(m_Manager.GetEvents().m_pSetData->AddHandler(pElement.Get(), nullptr, pHandler.Get()));
    int32_t id = pElement->GetId();
    m_Transport.m_Sends.clear();

    EXPECT_TRUE(m_Manager.Destroy(pElement.Get()));
    // A destroy payload is a u16 count of 1 followed by the element id.
    const std::vector<Bytes> destroyed = {CWireBytes().Value(uint16_t(1)).Value(id)};
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_DESTROY), destroyed);
    EXPECT_EQ(SentTo(pFar, MSG_ELEMENT_DESTROY), destroyed);
    // Two client player messages carry -1, clearing the player element, and the far client's
    // player pointer is cleared too.
    EXPECT_EQ(m_Transport.PayloadsOf(MSG_CLIENT_PLAYER),
              (std::vector<Bytes>{CWireBytes().Value(uint16_t(1)).Value(uint32_t(1)).Value(int32_t(-1)),
                                  CWireBytes().Value(uint16_t(1)).Value(uint32_t(1)).Value(int32_t(-1))}));
    EXPECT_EQ(pFar->GetPlayerElement(), nullptr);
    EXPECT_EQ(m_Manager.GetElement(id), nullptr);
    EXPECT_EQ(m_Manager.GetElementByName("car"), nullptr);
    EXPECT_EQ(m_Manager.GetEvents().m_pSetData->GetHandlerCount(), 0u);
    // Destroy leaves the object alive through pElement but resets it: weak references are cleared,
    // it is local again, its owner is -1 and its client state is back to default.
    EXPECT_FALSE(pWatcher);
    EXPECT_TRUE(pElement->IsLocal());
    EXPECT_EQ(pElement->GetOwner(), -1);
    EXPECT_EQ(pElement->GetClientState(0), NETOBJECT_CLIENT_DEFAULT);
    // A second destroy of an element no longer in the table returns false.
    EXPECT_FALSE(m_Manager.Destroy(pElement.Get()));
}

TEST_F(NetObjectTest, CancellingTheDestroyEventHoldsOnlyForAnElementClientsDoNotKnow)
{
    // This handler cancels every destroy event for the rest of the test.
    AddHandler(m_Manager.GetEvents().m_pDestroy, [](EventHandlers::CEvent& event, const CArgumentArray&)
               { static_cast<EventHandlers::CCancellableEvent&>(event).PreventDefault(); });
    struct SCase
    {
        bool m_bNetworked;
        bool m_bForce;
        bool m_bDestroyed;
    };
    // Each case gives networked, forced, and whether the element is destroyed. A cancel holds only
    // for a local element, and only when the destroy is not forced.
    const SCase cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const SCase& test : cases)
    {
        m_Manager.SetTransport(test.m_bNetworked ? &m_Transport : nullptr);
        TRef<CTestElement> pElement(AddElement());
        // The second argument is true in every case; only the force flag varies.
        EXPECT_EQ(m_Manager.Destroy(pElement.Get(), true, test.m_bForce), test.m_bDestroyed);
        EXPECT_EQ(pElement->IsRegistered(), !test.m_bDestroyed);
        EXPECT_EQ(pElement->IsDeleting(), test.m_bDestroyed);
        // A forced destroy removes any element the cancel kept, so the next case starts with an
        // empty table.
        m_Manager.Destroy(pElement.Get(), true, true);
    }
}

TEST_F(NetObjectTest, ParentsHoldEightChildrenAndTellTheClients)
{
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CTestElement* pParent = AddElement({1, 0, 0});
    std::vector<CTestElement*> children;
    for (int child = 0; child < 9; ++child)
        children.push_back(AddElement({2, 0, 0}));
    m_Manager.StreamCheck();
    m_Transport.m_Sends.clear();

    // Eight children fit under one parent. The ninth is refused and left without a parent.
    for (int child = 0; child < 8; ++child)
        EXPECT_TRUE(children[child]->SetParent(pParent));
    EXPECT_FALSE(children[8]->SetParent(pParent));
    EXPECT_EQ(children[8]->GetParent(), nullptr);
    EXPECT_EQ(pParent->GetChildCount(), 8u);
    // Setting the parent an element already has is refused and sends nothing.
    EXPECT_FALSE(children[0]->SetParent(pParent));
    // No loops: a parent cannot hang below its own child.
    EXPECT_FALSE(pParent->SetParent(children[0]));

    EXPECT_TRUE(children[0]->SetParent(nullptr));
    // There are nine messages: eight links and the unlink of the first child, whose parent id is
    // sent as -1. The refused calls sent none.
    std::vector<Bytes> parents = SentTo(pClient, MSG_ELEMENT_PARENT);
    ASSERT_EQ(parents.size(), 9u);
    EXPECT_EQ(parents[0], (Bytes)CWireBytes().Value(uint16_t(1)).Value(children[0]->GetId()).Value(pParent->GetId()));
    EXPECT_EQ(parents[8], (Bytes)CWireBytes().Value(uint16_t(1)).Value(children[0]->GetId()).Value(int32_t(-1)));
    // Freeing one place lets the ninth child in.
    EXPECT_TRUE(children[8]->SetParent(pParent));

    // Destroying the parent takes the children along.
    TRef<CNetObject> pChild(children[1]);
    m_Manager.Destroy(pParent);
    EXPECT_FALSE(pChild->IsRegistered());
    EXPECT_EQ(pChild->GetParent(), nullptr);
}

TEST_F(NetObjectTest, PendingParentIsLinkedWhenEitherSideRegisters)
{
    // The parent's id is known before the parent is registered: ids count from 1.
    auto pChild = MakeRef<CTestElement>(&m_Manager);
    // The child registers first and takes id 1, so id 2 goes to the next element registered.
    pChild->SetPendingParentId(2);
    ASSERT_TRUE(m_Manager.Register(pChild.Get()));
    // The pending id stays unresolved while no element has it.
    EXPECT_EQ(pChild->GetParent(), nullptr);
    CTestElement* pParent = AddElement();
    ASSERT_EQ(pParent->GetId(), 2);
    // Registering the parent links the child that was waiting on its id.
    EXPECT_EQ(pChild->GetParent(), pParent);

    auto pLater = MakeRef<CTestElement>(&m_Manager);
    // Here the parent exists already, so the link is made when the child registers.
    pLater->SetPendingParentId(pParent->GetId());
    ASSERT_TRUE(m_Manager.Register(pLater.Get()));
    EXPECT_EQ(pLater->GetParent(), pParent);
}

TEST_F(NetObjectTest, NameDimensionAndDataReachOnlyTheClientsThatHaveTheElement)
{
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CNetMachine* pFar = AddClient(1, {5000, 0, 0});
    CTestElement* pElement = AddElement({1, 0, 0});
    m_Manager.StreamCheck();
    m_Transport.m_Sends.clear();
    int32_t id = pElement->GetId();

    // Only the client near the element has it, so only that client hears of these changes.
    pElement->SetName("car");
    pElement->SetDimension(4);
    // A second call with the same dimension sends nothing, so one dimension message is expected.
    pElement->SetDimension(4);
    // The third argument decides whether the change is sent: "speed" goes out, while "quiet" is
    // only stored.
    ASSERT_TRUE(pElement->SetData("speed", MakeArgument(7).Get(), true));
    ASSERT_TRUE(pElement->SetData("quiet", MakeArgument(1).Get(), false));
    // Removing synced data sends its key with a nil value. Removing a missing key returns false
    // and sends nothing.
    EXPECT_TRUE(pElement->RemoveData("speed"));
    EXPECT_FALSE(pElement->RemoveData("speed"));
    // Clearing all data sends one data-cleared message holding just the count and the id.
    pElement->RemoveAllData();

    const CWireBytes header = CWireBytes().Value(uint16_t(1)).Value(id);
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_NAME), (std::vector<Bytes>{CWireBytes(header).String("car")}));
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_DIMENSION), (std::vector<Bytes>{CWireBytes(header).Value(int32_t(4))}));
    // A data message is the header, a u16 entry count and the key, then the type byte and the
    // value.
    const CWireBytes entry = CWireBytes(header).Value(uint16_t(1)).String("speed");
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_DATA),
              (std::vector<Bytes>{CWireBytes(entry).Value(uint8_t(ARGUMENT_INTEGER)).Value(int32_t(7)),
                                  CWireBytes(entry).Value(uint8_t(ARGUMENT_NIL))}));
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_DATA_CLEARED), (std::vector<Bytes>{header}));
    EXPECT_TRUE(SentTo(pFar, MSG_ELEMENT_NAME).empty());
    EXPECT_TRUE(SentTo(pFar, MSG_ELEMENT_DATA).empty());
    EXPECT_EQ(m_Manager.GetElementByName("car"), pElement);
    EXPECT_EQ(pElement->GetData().GetCount(), 0u);

    // A name maps to whoever took it last.
    CTestElement* pOther = AddElement();
    pOther->SetName("car");
    // A second element taking the name replaces the first in the lookup.
    EXPECT_EQ(m_Manager.GetElementByName("car"), pOther);
    m_Manager.Destroy(pOther);
    // Destroying the later holder leaves the name unmapped instead of pointing back at the first
    // element.
    EXPECT_EQ(m_Manager.GetElementByName("car"), nullptr);
}

TEST_F(NetObjectTest, DataEventsSeeTheElementKeyAndValue)
{
    CTestElement* pElement = AddElement();
    std::vector<std::string> seen;
    // Handlers receive the element, the key and, for a set, the value. A removal has no number
    // there, so the recorded value stays 0.
    auto record = [&](EventHandlers::CEvent&, const CArgumentArray& arguments)
    {
        std::string_view key;
        int32_t value = 0;
        arguments.Get(1)->ToString(key);
        if (arguments.GetCount() > 2 && arguments.Get(2)->IsNumber())
            arguments.Get(2)->ToNumber(value);
        seen.push_back(std::string(key) + "=" + std::to_string(value));
        EXPECT_EQ(arguments.Get(0)->ToObject(), pElement);
    };
    AddHandler(m_Manager.GetEvents().m_pSetData, record);
    AddHandler(m_Manager.GetEvents().m_pRemoveData, record);
    pElement->SetData("a", MakeArgument(3).Get(), true);
    pElement->RemoveData("a");
    EXPECT_EQ(seen, (std::vector<std::string>{"a=3", "a=0"}));

    // An instance has no wire form: refused, nothing stored or told.
    auto pInstance = MakeRef<CArgumentObject>(pElement);
    // The instance is refused before anything is stored, so no event fires.
    EXPECT_FALSE(pElement->SetData("b", pInstance.Get(), true));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(NetObjectTest, CreateDataFromAClientSetsSyncerParentDimensionNameAndData)
{
    CNetMachine* pClient = AddClient(1, {0, 0, 0});
    CTestElement* pReferenced = AddElement();
    auto pElement = MakeRef<CTestElement>(&m_Manager);
    // This data is set beforehand. The create data below lists it with a nil value, which removes
    // it.
    pElement->SetData("gone", MakeArgument(1).Get(), false);
    // The layout is the syncer's client index (matching the client added with index 1), the
    // pending parent id, the dimension and the name. A u16 count of four data entries follows,
    // each a key, a type byte and a value.
    const Bytes createData = CWireBytes()
                                 .Value(uint32_t(1))
                                 .Value(int32_t(7))
                                 .Value(int32_t(3))
                                 .String("ped")
                                 .Value(uint16_t(4))
                                 .String("a")
                                 .Value(uint8_t(ARGUMENT_INTEGER))
                                 .Value(int32_t(5))
                                 .String("ref")
                                 .Value(uint8_t(ARGUMENT_NETOBJECT))
                                 .Value(pReferenced->GetId())
                                 .String("unknown")
                                 .Value(uint8_t(ARGUMENT_NETOBJECT))
                                 .Value(int32_t(999))
                                 .String("gone")
                                 .Value(uint8_t(ARGUMENT_NIL));
    CMemoryStream stream(createData.data(), createData.size());
    ASSERT_TRUE(pElement->ReadCreateData(&stream));
    // Reading consumes the whole buffer, leaving no stray bytes behind.
    EXPECT_EQ(stream.Tell(), createData.size());
    EXPECT_EQ(pElement->GetSyncer(), pClient);
    EXPECT_EQ(pElement->GetPendingParentId(), 7);
    EXPECT_EQ(pElement->GetDimension(), 3);
    EXPECT_EQ(pElement->GetName(), "ped");
    EXPECT_EQ(pElement->GetData().GetCount(), 3u);
    EXPECT_EQ(pElement->GetData().Get("ref")->ToObject(), pReferenced);
    // A reference that resolves to no element is kept as an entry with a null object. With "gone"
    // removed, three entries remain.
    EXPECT_EQ(pElement->GetData().Get("unknown")->ToObject(), nullptr);

    // A value kind that cannot come from a client fails the read.
    const Bytes instance = CWireBytes()
                               .Value(uint32_t(-1))
                               .Value(int32_t(-1))
                               .Value(int32_t(0))
                               .String("")
                               .Value(uint16_t(1))
                               .String("x")
                               .Value(uint8_t(ARGUMENT_OBJECT));
    CMemoryStream refused(instance.data(), instance.size());
    // ARGUMENT_OBJECT is refused from a client, so the read fails once it reaches that entry.
    EXPECT_FALSE(pElement->ReadCreateData(&refused));
}

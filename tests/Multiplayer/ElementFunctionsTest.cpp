// The element script API: the class "Element", the "NetObjectFlags" view, the
// global element functions and the client's player element, with their results
// and failure texts.

#include "NetObjectFixture.h"

#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/NativeCall.h"

#include <limits>

using namespace Tessel3D;

class ElementFunctionsTest : public NetObjectTest
{
protected:
    // Call reaches a global script function: empty class name, no receiver. CallMethod reaches an
    // Element method on the given element. Both forward the arguments unchanged to CallNative.
    template <class... Args> SCallResult Call(std::string_view name, Args&&... args)
    {
        return CallNative(m_Host, "", name, nullptr, std::forward<Args>(args)...);
    }
    template <class... Args> SCallResult CallMethod(CNetObject* pElement, std::string_view name, Args&&... args)
    {
        return CallNative(m_Host, "Element", name, pElement, std::forward<Args>(args)...);
    }
};

TEST_F(ElementFunctionsTest, PropertiesReadAndWriteTheElement)
{
    // The player stands at the origin and the element about 3.7 units away, inside the 100-unit
    // stream-in distance. StreamCheck therefore creates the element for client 0 and makes that
    // client its syncer.
    CNetMachine* pClient = AddClient(0, {0, 0, 0});
    CTestElement* pElement = AddElement({1, 2, 3});
    m_Manager.StreamCheck();
    EXPECT_EQ(GetProperty(m_Host, pElement, "id").Integer(), pElement->GetId());
    EXPECT_EQ(GetProperty(m_Host, pElement, "type").Integer(), int32_t(TEST_TYPE));
    // With type 0x30, 0x10 is accepted but 0x11 is not: the 0x01 bit that 0x11 adds is absent from
    // the type.
    EXPECT_TRUE(CallMethod(pElement, "isType", 0x10).Boolean());
    EXPECT_FALSE(CallMethod(pElement, "isType", 0x11).Boolean());
    EXPECT_FALSE(GetProperty(m_Host, pElement, "isLocal").Boolean());
    EXPECT_TRUE(GetProperty(m_Host, pElement, "isOwner").Boolean());
    EXPECT_FALSE(GetProperty(m_Host, pElement, "isSyncer").Boolean());
    EXPECT_EQ(GetProperty(m_Host, pElement, "syncer").Object().Get(), pClient);
    EXPECT_EQ(GetProperty(m_Host, pElement, "syncerId").Integer(), 0);
    EXPECT_TRUE(CallMethod(pElement, "isCreatedFor", pClient).Boolean());
    EXPECT_FLOAT_EQ(GetProperty(m_Host, pElement, "streamInDistance").Float(), 100.0f);

    EXPECT_TRUE(GetProperty(m_Host, pElement, "name").IsNull());
    // Once named, the element is found by name through the global lookup; setting the name to null
    // clears it again.
    EXPECT_TRUE(SetProperty(m_Host, pElement, "name", "car").m_bOk);
    EXPECT_EQ(Call("getElementFromName", "car").Object().Get(), pElement);
    EXPECT_TRUE(SetProperty(m_Host, pElement, "name", nullptr).m_bOk);
    EXPECT_TRUE(GetProperty(m_Host, pElement, "name").IsNull());

    // Clearing by object, setting back by index 0 and clearing through setSyncer all act on the
    // same syncer. With no syncer, syncerId reads -1.
    EXPECT_TRUE(SetProperty(m_Host, pElement, "syncer", nullptr).m_bOk);
    EXPECT_EQ(pElement->GetSyncer(), nullptr);
    EXPECT_TRUE(SetProperty(m_Host, pElement, "syncerId", 0).m_bOk);
    EXPECT_EQ(pElement->GetSyncer(), pClient);
    EXPECT_TRUE(CallMethod(pElement, "setSyncer", nullptr).m_bOk);
    EXPECT_EQ(GetProperty(m_Host, pElement, "syncerId").Integer(), -1);

    EXPECT_TRUE(SetProperty(m_Host, pElement, "dimension", 6).m_bOk);
    // The dimension change is sent once, to the client the element was created for.
    EXPECT_EQ(SentTo(pClient, MSG_ELEMENT_DIMENSION).size(), 1u);
    // setExistsFor with false hides the element from that client. clearExistsFor drops such
    // per-client settings, after which existsFor is true again.
    EXPECT_TRUE(CallMethod(pElement, "setExistsFor", pClient, false).m_bOk);
    EXPECT_FALSE(CallMethod(pElement, "existsFor", pClient).Boolean());
    EXPECT_TRUE(CallMethod(pElement, "clearExistsFor").m_bOk);
    EXPECT_TRUE(CallMethod(pElement, "existsFor", pClient).Boolean());

    CTestElement* pChild = AddElement();
    // Setting parent links both ways: the parent's children array lists the child, and the child's
    // parent reads back.
    EXPECT_TRUE(SetProperty(m_Host, pChild, "parent", pElement).m_bOk);
    SCallResult children = GetProperty(m_Host, pElement, "children");
    ASSERT_TRUE(children.m_pValue && children.m_pValue->IsArray());
    EXPECT_EQ(static_cast<CArgumentArray*>(children.m_pValue.Get())->Get(0)->ToObject(), pChild);
    EXPECT_EQ(GetProperty(m_Host, pChild, "parent").Object().Get(), pElement);
}

TEST_F(ElementFunctionsTest, PositionAndRotationFailWithTheirTexts)
{
    // A plain CNetObject has no position of its own, so every position and rotation access fails
    // with the text checked. The rotation setter's text differs from the position ones.
    auto pPlain = MakeRef<CNetObject>(&m_Manager);
    EXPECT_EQ(GetProperty(m_Host, pPlain.Get(), "position").m_Error, "Unable to get position");
    EXPECT_EQ(SetProperty(m_Host, pPlain.Get(), "position", Vector3D{1, 2, 3}).m_Error, "Unable to set position");
    EXPECT_EQ(GetProperty(m_Host, pPlain.Get(), "rotation").m_Error, "Unable to get rotation");
    EXPECT_EQ(CallMethod(pPlain.Get(), "setRotation", Vector3D{}).m_Error, "Unable to set the rotation");

    CTestElement* pElement = AddElement({1, 2, 3});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // CTestElement::SetPosition refuses the NaN position, and the script sees the same text as for
    // a plain object.
    EXPECT_EQ(SetProperty(m_Host, pElement, "position", Vector3D{nan, 0, 0}).m_Error, "Unable to set position");
    EXPECT_TRUE(SetProperty(m_Host, pElement, "position", Vector3D{4, 5, 6}).m_bOk);
    EXPECT_FLOAT_EQ(GetProperty(m_Host, pElement, "position").Vector3().y, 5.0f);

    // An element reference cannot be stored as data, while an integer can. After removeData,
    // getData returns undefined rather than null.
    EXPECT_EQ(CallMethod(pElement, "setData", "k", MakeRef<CArgumentObject>(pElement)).m_Error, "data is not storable");
    EXPECT_TRUE(CallMethod(pElement, "setData", "k", 5).Boolean());
    EXPECT_EQ(CallMethod(pElement, "getData", "k").Integer(), 5);
    EXPECT_TRUE(CallMethod(pElement, "removeData", "k").Boolean());
    EXPECT_TRUE(CallMethod(pElement, "getData", "k").m_pValue->IsUndefined());
}

TEST_F(ElementFunctionsTest, GlobalFunctionsFindRegisterAndDestroyElements)
{
    CTestElement* pElement = AddElement();
    // The second element has type 0x100, so only the first matches the TEST_TYPE search.
    AddElement({}, 0x100);
    SCallResult found = Call("getElementsByType", int(TEST_TYPE));
    ASSERT_TRUE(found.m_pValue && found.m_pValue->IsArray());
    EXPECT_EQ(static_cast<CArgumentArray*>(found.m_pValue.Get())->GetCount(), 1u);
    EXPECT_EQ(Call("getElementFromId", pElement->GetId()).Object().Get(), pElement);
    EXPECT_TRUE(Call("getElementFromId", 999).IsNull());
    // With no local player set, the root's localPlayer getter yields null.
    EXPECT_TRUE(CallFunction(m_Host, m_Host.GetRoot().FindProperty("localPlayer")->m_Getter, nullptr).IsNull());

    // The extra reference keeps the destroyed element alive, so its registered state can still be
    // read.
    TRef<CTestElement> pKept(pElement);
    EXPECT_TRUE(Call("destroyElement", pElement).Boolean());
    EXPECT_FALSE(pKept->IsRegistered());
    auto pNew = MakeRef<CTestElement>(&m_Manager);
    // An element created outside the manager is added and registered from script, and it comes out
    // non-local.
    EXPECT_TRUE(Call("addToWorld", pNew.Get()).Boolean());
    EXPECT_TRUE(Call("registerNetObject", pNew.Get()).Boolean());
    EXPECT_FALSE(pNew->IsLocal());
    // The argument type is checked before anything is destroyed, so an integer gives the argument
    // error text.
    EXPECT_EQ(Call("destroyElement", 5).m_Error, "Expected Element for argument 1");
}

TEST_F(ElementFunctionsTest, NetFlagsViewReadsAndWritesTheFlagsWhileTheElementLives)
{
    CTestElement* pElement = AddElement();
    // netFlags returns a separate view object that reads and writes the element's flag bits.
    // Holding it by reference lets it outlive the element.
    TRef<CBaseObject> pFlags = GetProperty(m_Host, pElement, "netFlags").Object();
    ASSERT_TRUE(pFlags);
    EXPECT_TRUE(GetProperty(m_Host, pFlags.Get(), "registered").Boolean());
    EXPECT_TRUE(GetProperty(m_Host, pFlags.Get(), "networked").Boolean());
    EXPECT_TRUE(GetProperty(m_Host, pFlags.Get(), "distanceStreaming").Boolean());
    EXPECT_TRUE(SetProperty(m_Host, pFlags.Get(), "transient", true).m_bOk);
    EXPECT_TRUE(pElement->HasFlags2(NETOBJECT2_TRANSIENT));
    EXPECT_TRUE(SetProperty(m_Host, pFlags.Get(), "findSyncer", false).m_bOk);
    EXPECT_FALSE(pElement->HasFlags(NETOBJECT_FIND_SYNCER));
    EXPECT_TRUE(pFlags->GetClass()->FindProperty("deleting")->IsReadOnly());

    // After the element is destroyed, the view still exists, but each access fails with the
    // left-the-world text.
    m_Manager.Destroy(pElement);
    EXPECT_EQ(GetProperty(m_Host, pFlags.Get(), "transient").m_Error, "The element has left the world");
}

TEST_F(ElementFunctionsTest, ClientPlayerIsAnElementScriptsCanSet)
{
    // The client starts without a player, so no client maps to the element until the player
    // property is set.
    CNetMachine* pClient = AddClientWithoutPlayer(3);
    CTestElement* pElement = AddElement();
    EXPECT_TRUE(CallNative(m_Host, "", "getClientFromPlayerElement", nullptr, pElement).IsNull());
    EXPECT_TRUE(SetProperty(m_Host, pClient, "player", pElement).m_bOk);
    EXPECT_EQ(GetProperty(m_Host, pClient, "player").Object().Get(), pElement);
    EXPECT_EQ(CallNative(m_Host, "", "getClientFromPlayerElement", nullptr, pElement).Object().Get(), pClient);

    CUnlimitedStream description;
    ASSERT_TRUE(pClient->WriteDescription(&description));
    int32_t id;
    // The player element's id sits at offset 2 of the description. memcpy copies its four bytes,
    // so the read needs no alignment.
    std::memcpy(&id, description.GetBuffer() + 2, sizeof(id));
    EXPECT_EQ(id, pElement->GetId());

    TRef<CNetObject> pKept(pElement);
    // despawnPlayer unregisters the player element and clears the client's player.
    EXPECT_TRUE(CallNative(m_Host, "Client", "despawnPlayer", pClient).m_bOk);
    EXPECT_FALSE(pKept->IsRegistered());
    EXPECT_TRUE(GetProperty(m_Host, pClient, "player").IsNull());
}

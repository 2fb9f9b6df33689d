// Net machines and the client script API: descriptions, client data and flag
// messages as clients receive them, and the client functions' results and errors.

#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/RecordingNetServer.h"

#include "Engine/ScriptingHost.h"
#include "Scripting/Events/EventRegistry.h"
#include "TestSupport/NativeCall.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

namespace
{

using Bytes = std::vector<uint8_t>;

// The fixture has a scripting host, event registry, element manager, recording transport and
// client table. The constructor wires the transport and table into the manager, so sends and
// client lookups go through them.
class NetMachineTest : public testing::Test
{
protected:
    NetMachineTest()
    {
        m_Manager.SetTransport(&m_Transport);
        m_Manager.SetClientTable(&m_Clients);
    }

    // A joined player in the slot, with a peer of the same number.
    CNetMachine* AddPlayer(int32_t index, std::string_view name, bool bJoined = true)
    {
        auto pClient = MakeRef<CNetMachine>(&m_Manager);
        pClient->SetIndex(index);
        pClient->SetName(name);
        pClient->SetGame("rivo:one", 1);
        // The peer is FakePeer(index + 1), so slot 1 sends to FakePeer(2). Address 0x0100007F is
        // what the ip property later prints as 127.0.0.1.
        pClient->SetPeer(FakePeer(index + 1), SNetAddress{0x0100007F, 5000});
        pClient->SetJoined(bJoined);
        m_Clients.Set(index, pClient.Get());
        return pClient.Get();
    }

    CNetMachine* AddConsole()
    {
        auto pConsole = MakeRef<CNetMachine>(&m_Manager);
        pConsole->SetIndex(CNetMachine::CONSOLE_INDEX);
        pConsole->SetName("Console");
        pConsole->SetConsole(true);
        pConsole->SetAdministrator(true);
        pConsole->SetJoined(true);
        m_Clients.SetConsole(pConsole.Get());
        // Recorded sends are dropped, so later checks see only traffic after setup.
        m_Transport.m_Sends.clear();
        return pConsole.Get();
    }

    template <class... Args> SCallResult Call(std::string_view name, Args&&... args)
    {
        return CallNative(m_Host, "", name, nullptr, std::forward<Args>(args)...);
    }
    template <class... Args> SCallResult CallMethod(CNetMachine* pClient, std::string_view name, Args&&... args)
    {
        return CallNative(m_Host, "Client", name, pClient, std::forward<Args>(args)...);
    }

    CScriptingHost m_Host;
    EventHandlers::CEventRegistry m_Events{m_Host};
    // Members are initialised in declaration order, so the host and the event registry exist
    // before the manager that takes them.
    CNetObjectMgr m_Manager{m_Host, m_Events, true};
    CRecordingNetServer m_Transport;
    CClientTable m_Clients;
};

} // namespace

TEST_F(NetMachineTest, DescriptionCarriesFlagsGamePlayerNameAndData)
{
    CNetMachine* pClient = AddPlayer(3, "Bob");
    pClient->SetAdministrator(true);
    // The final false keeps this change off the wire, yet the key still appears in the
    // description.
    ASSERT_TRUE(pClient->SetData("k", MakeArgument(5).Get(), false));

    CUnlimitedStream stream;
    ASSERT_TRUE(pClient->WriteDescription(&stream));
    // The bytes are compared exactly, so any change to field order, widths or flag bits breaks
    // this test. The name appears with a one-byte length, and the integer 5 as four little-endian
    // bytes after its type tag.
    EXPECT_EQ(Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()),
              (Bytes{0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 'B', 'o', 'b', 0x01, 0x00, 0x01, 'k', ARGUMENT_INTEGER,
                     0x05, 0x00, 0x00, 0x00}));

    CUnlimitedStream console;
    ASSERT_TRUE(AddConsole()->WriteDescription(&console));
    EXPECT_EQ(console.GetBuffer()[0], 0x03); // administrator and console
}

TEST_F(NetMachineTest, ClientDataIsMirroredToEveryClient)
{
    CNetMachine* pClient = AddPlayer(2, "Bob");
    // Expected traffic: setting score sends 7, and quiet is set silently. Setting score to nil
    // sends nil. Removing a missing key returns false and sends nothing. Removing quiet sends nil
    // for it even though it was set silently. RemoveAllData sends one cleared message.
    ASSERT_TRUE(pClient->SetData("score", MakeArgument(7).Get(), true));
    ASSERT_TRUE(pClient->SetData("quiet", MakeArgument(1).Get(), false));
    ASSERT_TRUE(pClient->SetData("score", MakeArgument(nullptr).Get(), true));
    EXPECT_FALSE(pClient->RemoveData("missing"));
    EXPECT_TRUE(pClient->RemoveData("quiet"));
    pClient->RemoveAllData();

    // Every data message for client 2 starts with these bytes. entry appends the key with a
    // one-byte length, then the typed value.
    const Bytes header = {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00};
    auto entry = [&](std::string_view key, Bytes value)
    {
        Bytes bytes = header;
        bytes.push_back(static_cast<uint8_t>(key.size()));
        bytes.insert(bytes.end(), key.begin(), key.end());
        bytes.insert(bytes.end(), value.begin(), value.end());
        return bytes;
    };
    EXPECT_EQ(m_Transport.PayloadsOf(MSG_CLIENT_DATA),
              (std::vector<Bytes>{entry("score", {ARGUMENT_INTEGER, 0x07, 0x00, 0x00, 0x00}),
                                  entry("score", {ARGUMENT_NIL}), entry("quiet", {ARGUMENT_NIL})}));
    EXPECT_EQ(m_Transport.PayloadsOf(MSG_CLIENT_DATA_CLEARED),
              (std::vector<Bytes>{{0x01, 0x00, 0x02, 0x00, 0x00, 0x00}}));
    // Bob is the only client, so every mirrored message goes to his own peer, reliable and at low
    // priority.
    for (const SRecordedSend& send : m_Transport.m_Sends)
    {
        EXPECT_EQ(send.m_Peer, pClient->GetPeer());
        EXPECT_EQ(send.m_Flags, NET_SEND_RELIABLE);
        EXPECT_EQ(send.m_Priority, NET_PRIORITY_LOW);
    }
    // After RemoveAllData the local store is empty as well.
    EXPECT_EQ(pClient->GetData().GetCount(), 0u);
}

TEST_F(NetMachineTest, ClientThatLeftChangesWithoutTellingAnyone)
{
    TRef<CNetMachine> pClient(AddPlayer(1, "Bob"));
    // With index -1 and its slot cleared, the client counts as gone. Data and flag changes still
    // apply locally, but nothing is sent.
    pClient->SetIndex(-1);
    m_Clients.Clear(1);
    ASSERT_TRUE(pClient->SetData("score", MakeArgument(7).Get(), true));
    EXPECT_TRUE(pClient->RemoveData("score"));
    pClient->RemoveAllData();
    pClient->SetAdministrator(true);
    EXPECT_TRUE(m_Transport.m_Sends.empty());
    EXPECT_TRUE(pClient->IsAdministrator());
}

TEST_F(NetMachineTest, ValuesWithoutWireFormAreRefusedBeforeSending)
{
    CNetMachine* pClient = AddPlayer(0, "Bob");
    auto pInstance = MakeRef<CBaseObject>();
    auto pArray = MakeRef<CArgumentArray>();
    pArray->AppendInteger(1);
    pArray->AppendObject(pInstance.Get());
    // A bare object and an array that holds one are both rejected, through SetData and through the
    // script's setData alike. Nothing reaches the transport or the stored data.
    for (TRef<CArgument> pValue : {MakeArgument(pInstance.Get()), TRef<CArgument>(pArray)})
    {
        EXPECT_FALSE(pClient->SetData("bad", pValue.Get(), true));
        SCallResult result = CallMethod(pClient, "setData", "bad", pValue);
        EXPECT_FALSE(result.m_bOk);
        EXPECT_EQ(result.m_Error, "data is not storable");
    }
    EXPECT_TRUE(m_Transport.m_Sends.empty());
    EXPECT_TRUE(CallMethod(pClient, "getData", "bad").m_pValue->IsUndefined());
}

TEST_F(NetMachineTest, AdministratorChangeIsAnnouncedOnce)
{
    CNetMachine* pClient = AddPlayer(4, "Bob");
    // Setting the same value twice yields one flags message, because the second set changes
    // nothing.
    ASSERT_TRUE(SetProperty(m_Host, pClient, "administrator", true).m_bOk);
    ASSERT_TRUE(SetProperty(m_Host, pClient, "administrator", true).m_bOk);
    EXPECT_EQ(m_Transport.PayloadsOf(MSG_CLIENT_FLAGS),
              (std::vector<Bytes>{{0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01}}));
    EXPECT_TRUE(GetProperty(m_Host, pClient, "administrator").Boolean());
}

TEST_F(NetMachineTest, ConsoleSendsNothingAndCannotBeDisconnected)
{
    CNetMachine* pConsole = AddConsole();
    // The console was given no peer: Send returns false, ping reads 0 and ip prints the zero
    // address.
    Packet packet(MSG_JOINED);
    EXPECT_FALSE(pConsole->Send(&packet));
    SCallResult result = CallMethod(pConsole, "disconnect");
    EXPECT_EQ(result.m_Error, "Cannot disconnect the console");
    EXPECT_EQ(GetProperty(m_Host, pConsole, "ping").Integer(), 0);
    EXPECT_EQ(GetProperty(m_Host, pConsole, "ip").String(), "0.0.0.0");
    EXPECT_TRUE(m_Transport.m_Sends.empty());
    EXPECT_TRUE(m_Transport.m_Disconnects.empty());
}

TEST_F(NetMachineTest, PlayerIsDisconnectedWithTheGivenOrKickedReason)
{
    CNetMachine* pClient = AddPlayer(1, "Bob");
    // Without an argument, disconnect uses reason 13; with one, the given reason passes through.
    // Both go to FakePeer(2), the peer of slot 1.
    ASSERT_TRUE(CallMethod(pClient, "disconnect").m_bOk);
    ASSERT_TRUE(CallMethod(pClient, "disconnect", 6).m_bOk);
    using Disconnect = std::pair<NetPeer, uint32_t>;
    EXPECT_EQ(m_Transport.m_Disconnects, (std::vector<Disconnect>{{FakePeer(2), 13}, {FakePeer(2), 6}}));
    EXPECT_EQ(GetProperty(m_Host, pClient, "ip").String(), "127.0.0.1");
    // ping shows the transport's value, so changing the recorded ping changes what the property
    // reads.
    m_Transport.m_Ping = 42;
    EXPECT_EQ(GetProperty(m_Host, pClient, "ping").Integer(), 42);
}

TEST_F(NetMachineTest, ClientLookupsSeeJoinedPlayersOnly)
{
    CNetMachine* pConsole = AddConsole();
    CNetMachine* pFirst = AddPlayer(1, "First");
    AddPlayer(2, "Joining", false);
    CNetMachine* pLast = AddPlayer(255, "Last");

    // Indexes 256 and -1 are errors. Slot 5 is empty and slot 2 holds a client that has not
    // joined, so both yield null.
    SCallResult outside = Call("getClient", 256);
    EXPECT_EQ(outside.m_Error, "index out of bounds");
    EXPECT_EQ(Call("getClient", -1).m_Error, "index out of bounds");
    EXPECT_TRUE(Call("getClient", 5).IsNull());
    EXPECT_TRUE(Call("getClient", 2).IsNull());
    EXPECT_EQ(Call("getClient", 1).Object().Get(), pFirst);

    // getClients lists joined players in slot order and leaves out the console and the joining
    // client in slot 2.
    SCallResult all = Call("getClients");
    ASSERT_TRUE(all.m_pValue && all.m_pValue->IsArray());
    auto* pArray = static_cast<CArgumentArray*>(all.m_pValue.Get());
    ASSERT_EQ(pArray->GetCount(), 2u);
    EXPECT_EQ(pArray->Get(0)->ToObject(), pFirst);
    EXPECT_EQ(pArray->Get(1)->ToObject(), pLast);

    EXPECT_EQ(Call("getConsole").Object().Get(), pConsole);
    // localClient resolves to the console in this setup.
    ReflectedProperty* pLocal = m_Host.GetRoot().FindProperty("localClient");
    ASSERT_TRUE(pLocal);
    EXPECT_EQ(CallFunction(m_Host, pLocal->m_Getter, nullptr).Object().Get(), pConsole);

    auto pElement = MakeRef<CBaseObject>();
    // An object that is no client's player maps to no client.
    EXPECT_TRUE(Call("getClientFromPlayerElement", pElement).IsNull());
}

TEST_F(NetMachineTest, ClientPropertiesReadTheRecord)
{
    CNetMachine* pClient = AddPlayer(7, "Bob");
    EXPECT_EQ(GetProperty(m_Host, pClient, "index").Integer(), 7);
    EXPECT_EQ(GetProperty(m_Host, pClient, "name").String(), "Bob");
    EXPECT_EQ(GetProperty(m_Host, pClient, "game").Integer(), 1);
    EXPECT_TRUE(GetProperty(m_Host, pClient, "player").IsNull());
    EXPECT_FALSE(GetProperty(m_Host, pClient, "console").Boolean());
}

// FindFreeSlot returns the lowest empty slot: 0 at first, 1 after slots 0 and 2 fill, and 0 again
// once slot 0 clears. Clear also drops the peer lookup, and Get(256) returns null.
TEST(ClientTableTest, PeersMapToTheirSlotAndFreeSlotsAreTakenLowestFirst)
{
    CScriptingHost host;
    EventHandlers::CEventRegistry events(host);
    CNetObjectMgr manager(host, events, true);
    CClientTable clients;
    EXPECT_EQ(clients.FindFreeSlot(), 0);
    auto pClient = MakeRef<CNetMachine>(&manager);
    pClient->SetPeer(FakePeer(9), {});
    clients.Set(0, pClient.Get());
    clients.Set(2, MakeRef<CNetMachine>(&manager).Get());
    EXPECT_EQ(clients.FindFreeSlot(), 1);
    EXPECT_EQ(clients.FindByPeer(FakePeer(9)), pClient.Get());
    EXPECT_EQ(clients.FindByPeer(nullptr), nullptr);
    clients.Clear(0);
    EXPECT_EQ(clients.FindByPeer(FakePeer(9)), nullptr);
    EXPECT_EQ(clients.FindFreeSlot(), 0);
    EXPECT_EQ(clients.Get(256), nullptr);
}

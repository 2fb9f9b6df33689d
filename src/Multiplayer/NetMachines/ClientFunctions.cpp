/*
 * Builds the script view of network clients: the class "Client" and the global client lookups, all
 * registered on the host's root namespace with the manager as their user data. Each callback gets
 * that manager back through ManagerOf and resolves the client it acts on through GetThis against
 * the manager's client class. It then reads its arguments from the native state and appends
 * results to m_RVal, returning false when an argument or check fails. Global lookups read the
 * manager's client table, or an empty one when there is none. Properties registered with a null
 * setter are read-only.
 */
#include "NetMachines/ClientFunctions.h"

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/NetObjects/NetObject.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "NetObjects/ScriptMembers.h"

#include <functional>

namespace Tessel3D
{

namespace
{

using namespace ScriptMembers;

// Given to GetThis, Getter and AddDataMethods so each checks `this` against the manager's client
// class.
constexpr auto CLIENT_CLASS = &CNetObjectMgr::GetClientClass;

bool GetThisClient(CNativeState& state, void* pUserData, CNetMachine*& pClient)
{
    return GetThis<CNetMachine, CLIENT_CLASS>(state, pUserData, pClient);
}

// A property of the client returning what Member gives.
template <auto Member> constexpr NativeCallback ClientMember = Getter<CNetMachine, CLIENT_CLASS, Member>;

// The table's joined player at the index, or null.
CNetMachine* FindJoinedPlayer(const CClientTable& clients, int32_t index)
{
    CNetMachine* pClient = clients.Get(index);
    // Console and not-yet-joined clients count as absent, so these lookups never hand them out.
    return pClient && pClient->IsJoined() && !pClient->IsConsole() ? pClient : nullptr;
}

bool RequireServer(CNativeState& state, void* pUserData)
{
    // Used by ip, ping and disconnect: on a manager that is not a server, the error "Must be used
    // serverside" is recorded.
    return ManagerOf(pUserData).IsServer() || state.SetError("Must be used serverside");
}

bool SetAdministrator(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    bool bAdministrator;
    // The new flag comes from the first argument; CNetMachine::SetAdministrator broadcasts only a
    // real change.
    if (!GetThisClient(state, pUserData, pClient) || !state.GetBoolean(0, bAdministrator))
        return false;
    pClient->SetAdministrator(bAdministrator);
    return true;
}

// "ip": the peer address as text.
bool GetAddress(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    // The client is resolved before the server check, so a bad `this` reports its own error first.
    if (!GetThisClient(state, pUserData, pClient) || !RequireServer(state, pUserData))
        return false;
    state.m_RVal.AppendString(pClient->GetAddress().ToString());
    return true;
}

// "ping": the transport's round-trip time, 0 for the console.
bool GetPing(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    if (!GetThisClient(state, pUserData, pClient) || !RequireServer(state, pUserData))
        return false;
    CNetServer* pTransport = ManagerOf(pUserData).GetTransport();
    // The console has no transport peer, so it reads 0, as does any client when there is no
    // transport.
    uint32_t ping = pClient->IsConsole() || !pTransport ? 0 : pTransport->GetPing(pClient->GetPeer());
    state.m_RVal.AppendInteger(static_cast<int32_t>(ping));
    return true;
}

bool DespawnPlayer(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    if (!GetThisClient(state, pUserData, pClient))
        return false;
    // Destroys the player element and clears it, which broadcasts the change; a client without a
    // player is left as it is.
    pClient->DespawnPlayer();
    return true;
}

// "disconnect"([reason = DISCONNECT_KICKED]).
bool Disconnect(CNativeState& state, int argumentCount, void* pUserData)
{
    CNetMachine* pClient;
    uint32_t reason = DISCONNECT_KICKED;
    // The reason is read only when one is given; otherwise the client is kicked.
    if (!GetThisClient(state, pUserData, pClient) || (argumentCount > 0 && !state.GetInteger(0, reason)))
        return false;
    // Tested before the server check, so the console gets this error on any side.
    if (pClient->IsConsole())
        return state.SetError("Cannot disconnect the console");
    if (!RequireServer(state, pUserData))
        return false;
    // Without a transport the call still succeeds and nothing is sent.
    if (CNetServer* pTransport = ManagerOf(pUserData).GetTransport())
        pTransport->Disconnect(pClient->GetPeer(), reason);
    return true;
}

// "player" = element or null.
bool SetPlayerElement(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    CNetObject* pElement;
    // The argument is looked up against the manager's element class.
    if (!GetThisClient(state, pUserData, pClient) ||
        !state.GetObject(0, ManagerOf(pUserData).GetElementClass(), pElement, true))
        return false;
    pClient->SetPlayerElement(pElement);
    return true;
}

// Global functions; without a client table there are no clients.
const CClientTable& ClientsOf(void* pUserData)
{
    // Shared empty table, so a manager without clients answers no console, an empty list and null
    // lookups.
    static const CClientTable none;
    const CClientTable* pClients = ManagerOf(pUserData).GetClientTable();
    return pClients ? *pClients : none;
}

// "getConsole"() and "localClient": a server runs on its console.
bool GetConsole(CNativeState& state, int, void* pUserData)
{
    // Shared by the localClient getter and getConsole.
    state.m_RVal.AppendObject(ClientsOf(pUserData).GetConsole());
    return true;
}

// "getClients"(): every joined player in slot order.
bool GetClients(CNativeState& state, int, void* pUserData)
{
    const CClientTable& clients = ClientsOf(pUserData);
    auto pArray = MakeRef<CArgumentArray>();
    // Visits every slot in order and appends only joined players, so players in slots 0 and 3
    // become elements 1 and 2 in Lua.
    for (int32_t index = 0; index < CClientTable::SLOT_COUNT; ++index)
    {
        if (CNetMachine* pClient = FindJoinedPlayer(clients, index))
            pArray->AppendObject(pClient);
    }
    state.m_RVal.Append(std::move(pArray));
    return true;
}

// "getClient"(index): the joined player at the index, or null.
bool GetClient(CNativeState& state, int, void* pUserData)
{
    int32_t index;
    if (!state.GetInteger(0, index))
        return false;
    // Unlike the table's own Get, an index out of range is an error, not null; a valid but empty,
    // unjoined or console slot gives null.
    if (index < 0 || index >= CClientTable::SLOT_COUNT)
        return state.SetError("index out of bounds");
    state.m_RVal.AppendObject(FindJoinedPlayer(ClientsOf(pUserData), index));
    return true;
}

bool GetClientFromPlayerElement(CNativeState& state, int, void* pUserData)
{
    CBaseObject* pElement;
    // An object of any class is accepted; one that is no client's player gives null.
    if (!state.GetObject(0, nullptr, pElement))
        return false;
    CNetMachine* pFound = nullptr;
    // Scans the raw slots, so unlike getClient this can find an unjoined client or the console.
    for (const TRef<CNetMachine>& pClient : ClientsOf(pUserData).GetSlots())
    {
        if (pClient && pClient->GetPlayerElement() == pElement)
        {
            pFound = pClient.Get();
            break;
        }
    }
    state.m_RVal.AppendObject(pFound);
    return true;
}

} // namespace

ReflectedClass* RegisterClientFunctions(CNetObjectMgr& manager)
{
    ReflectedNamespace& root = manager.GetHost().GetRoot();
    // A global read-only property sharing the getConsole callback.
    root.AddProperty(&manager, "localClient", ARGUMENT_OBJECT, GetConsole, nullptr);
    root.AddFunction("getConsole", "", GetConsole, &manager);
    root.AddFunction("getClients", "", GetClients, &manager);
    root.AddFunction("getClient", "i", GetClient, &manager);
    root.AddFunction("getClientFromPlayerElement", "x", GetClientFromPlayerElement, &manager);

    // The properties below with nullptr as setter (index, name, game, console, ip, ping) are
    // read-only.
    ReflectedClass* pClass = &root.AddClass("Client");
    pClass->AddProperty(&manager, "index", ARGUMENT_INTEGER, ClientMember<&CNetMachine::GetIndex>, nullptr);
    pClass->AddProperty(&manager, "name", ARGUMENT_STRING, ClientMember<&CNetMachine::GetName>, nullptr);
    pClass->AddProperty(&manager, "game", ARGUMENT_INTEGER, ClientMember<&CNetMachine::GetGameId>, nullptr);
    pClass->AddProperty(&manager, "player", ARGUMENT_NETOBJECT, ClientMember<&CNetMachine::GetPlayerElement>,
                        SetPlayerElement);
    pClass->AddProperty(&manager, "administrator", ARGUMENT_BOOLEAN, ClientMember<&CNetMachine::IsAdministrator>,
                        SetAdministrator);
    pClass->AddProperty(&manager, "console", ARGUMENT_BOOLEAN, ClientMember<&CNetMachine::IsConsole>, nullptr);
    pClass->AddProperty(&manager, "ip", ARGUMENT_STRING, GetAddress, nullptr);
    pClass->AddProperty(&manager, "ping", ARGUMENT_INTEGER, GetPing, nullptr);
    pClass->AddFunction("despawnPlayer", "t", DespawnPlayer, &manager);
    pClass->AddFunction("disconnect", "t|i", Disconnect, &manager);
    AddDataMethods<CNetMachine, CLIENT_CLASS>(*pClass, manager);
    return pClass;
}

} // namespace Tessel3D

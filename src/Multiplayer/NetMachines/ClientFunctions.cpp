#include "NetMachines/ClientFunctions.h"

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/NetObjects/NetObject.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include <functional>

namespace Tessel3D
{

namespace
{

CNetObjectMgr& ManagerOf(void* pUserData)
{
    return *static_cast<CNetObjectMgr*>(pUserData);
}

bool GetThisClient(CNativeState& state, void* pUserData, CNetMachine*& pClient)
{
    return state.GetThis(ManagerOf(pUserData).GetClientClass(), pClient);
}

// The table's joined player at the index, or null.
CNetMachine* FindJoinedPlayer(const CClientTable& clients, int32_t index)
{
    CNetMachine* pClient = clients.Get(index);
    return pClient && pClient->IsJoined() && !pClient->IsConsole() ? pClient : nullptr;
}

bool RequireServer(CNativeState& state, void* pUserData)
{
    return ManagerOf(pUserData).IsServer() || state.SetError("Must be used serverside");
}

void AppendResult(CNativeState& state, bool value)
{
    state.m_RVal.AppendBoolean(value);
}

void AppendResult(CNativeState& state, int32_t value)
{
    state.m_RVal.AppendInteger(value);
}

void AppendResult(CNativeState& state, const std::string& text)
{
    state.m_RVal.AppendString(text);
}

void AppendResult(CNativeState& state, CBaseObject* pObject)
{
    state.m_RVal.AppendObject(pObject);
}

// A property of the client returning what Member gives.
template <auto Member> bool ClientMember(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    if (!GetThisClient(state, pUserData, pClient))
        return false;
    AppendResult(state, std::invoke(Member, *pClient));
    return true;
}

bool SetAdministrator(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    bool bAdministrator;
    if (!GetThisClient(state, pUserData, pClient) || !state.GetBoolean(0, bAdministrator))
        return false;
    pClient->SetAdministrator(bAdministrator);
    return true;
}

// "ip": the peer address as text.
bool GetAddress(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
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
    uint32_t ping = pClient->IsConsole() || !pTransport ? 0 : pTransport->GetPing(pClient->GetPeer());
    state.m_RVal.AppendInteger(static_cast<int32_t>(ping));
    return true;
}

bool DespawnPlayer(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    if (!GetThisClient(state, pUserData, pClient))
        return false;
    pClient->DespawnPlayer();
    return true;
}

// "disconnect"([reason = DISCONNECT_KICKED]).
bool Disconnect(CNativeState& state, int argumentCount, void* pUserData)
{
    CNetMachine* pClient;
    uint32_t reason = DISCONNECT_KICKED;
    if (!GetThisClient(state, pUserData, pClient) || (argumentCount > 0 && !state.GetInteger(0, reason)))
        return false;
    if (pClient->IsConsole())
        return state.SetError("Cannot disconnect the console");
    if (!RequireServer(state, pUserData))
        return false;
    if (CNetServer* pTransport = ManagerOf(pUserData).GetTransport())
        pTransport->Disconnect(pClient->GetPeer(), reason);
    return true;
}

// "getData"(key): a copy of the stored value, or undefined.
bool GetData(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    std::string_view key;
    if (!GetThisClient(state, pUserData, pClient) || !state.GetString(0, key))
        return false;
    const CArgument* pValue = pClient->GetData().Get(key);
    TRef<CArgument> pCopy = pValue ? pValue->Clone() : nullptr;
    if (pCopy)
        state.m_RVal.Append(std::move(pCopy));
    else
        state.m_RVal.AppendUndefined();
    return true;
}

// "setData"(key, value[, sync = true]).
bool SetData(CNativeState& state, int argumentCount, void* pUserData)
{
    CNetMachine* pClient;
    std::string_view key;
    bool bSync = true;
    if (!GetThisClient(state, pUserData, pClient) || !state.GetString(0, key) ||
        (argumentCount > 2 && !state.GetBoolean(2, bSync)))
        return false;
    if (!pClient->SetData(key, state.GetArgument(1), bSync))
        return state.SetError("data is not storable");
    state.m_RVal.AppendBoolean(true);
    return true;
}

bool RemoveData(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    std::string_view key;
    if (!GetThisClient(state, pUserData, pClient) || !state.GetString(0, key))
        return false;
    state.m_RVal.AppendBoolean(pClient->RemoveData(key));
    return true;
}

bool RemoveAllData(CNativeState& state, int, void* pUserData)
{
    CNetMachine* pClient;
    if (!GetThisClient(state, pUserData, pClient))
        return false;
    pClient->RemoveAllData();
    return true;
}

// Global functions; without a client table there are no clients.
const CClientTable& ClientsOf(void* pUserData)
{
    static const CClientTable none;
    const CClientTable* pClients = ManagerOf(pUserData).GetClientTable();
    return pClients ? *pClients : none;
}

// "getConsole"() and "localClient": a server runs on its console.
bool GetConsole(CNativeState& state, int, void* pUserData)
{
    state.m_RVal.AppendObject(ClientsOf(pUserData).GetConsole());
    return true;
}

// "getClients"(): every joined player in slot order.
bool GetClients(CNativeState& state, int, void* pUserData)
{
    const CClientTable& clients = ClientsOf(pUserData);
    auto pArray = MakeRef<CArgumentArray>();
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
    if (index < 0 || index >= CClientTable::SLOT_COUNT)
        return state.SetError("index out of bounds");
    state.m_RVal.AppendObject(FindJoinedPlayer(ClientsOf(pUserData), index));
    return true;
}

bool GetClientFromPlayerElement(CNativeState& state, int, void* pUserData)
{
    CBaseObject* pElement;
    if (!state.GetObject(0, nullptr, pElement))
        return false;
    CNetMachine* pFound = nullptr;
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
    root.AddProperty(&manager, "localClient", ARGUMENT_OBJECT, GetConsole, nullptr);
    root.AddFunction("getConsole", "", GetConsole, &manager);
    root.AddFunction("getClients", "", GetClients, &manager);
    root.AddFunction("getClient", "i", GetClient, &manager);
    root.AddFunction("getClientFromPlayerElement", "x", GetClientFromPlayerElement, &manager);

    ReflectedClass* pClass = &root.AddClass("Client");
    pClass->AddProperty(&manager, "index", ARGUMENT_INTEGER, ClientMember<&CNetMachine::GetIndex>, nullptr);
    pClass->AddProperty(&manager, "name", ARGUMENT_STRING, ClientMember<&CNetMachine::GetName>, nullptr);
    pClass->AddProperty(&manager, "game", ARGUMENT_INTEGER, ClientMember<&CNetMachine::GetGameId>, nullptr);
    // Read-only until replicated elements exist: there is no element to assign.
    pClass->AddProperty(&manager, "player", ARGUMENT_NETOBJECT, ClientMember<&CNetMachine::GetPlayerElement>, nullptr);
    pClass->AddProperty(&manager, "administrator", ARGUMENT_BOOLEAN, ClientMember<&CNetMachine::IsAdministrator>,
                        SetAdministrator);
    pClass->AddProperty(&manager, "console", ARGUMENT_BOOLEAN, ClientMember<&CNetMachine::IsConsole>, nullptr);
    pClass->AddProperty(&manager, "ip", ARGUMENT_STRING, GetAddress, nullptr);
    pClass->AddProperty(&manager, "ping", ARGUMENT_INTEGER, GetPing, nullptr);
    pClass->AddFunction("despawnPlayer", "t", DespawnPlayer, &manager);
    pClass->AddFunction("disconnect", "t|i", Disconnect, &manager);
    pClass->AddFunction("getData", "ts", GetData, &manager);
    pClass->AddFunction("setData", "ts.|b", SetData, &manager);
    pClass->AddFunction("removeData", "ts", RemoveData, &manager);
    pClass->AddFunction("removeAllData", "t", RemoveAllData, &manager);
    return pClass;
}

} // namespace Tessel3D

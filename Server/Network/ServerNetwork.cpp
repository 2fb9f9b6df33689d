/*
 * Wires the transport, client table and element manager together and routes each packet by whether
 * its peer has an admitted client. Peers without a client reach the peer handlers, and admitted
 * clients pass the gate to the client handlers; both sets of handlers sit in vectors indexed by
 * message id. A connecting peer gets an admission deadline, which Pulse enforces after the
 * transport has processed. A leaving peer goes through ForgetPeer, which clears the deadline,
 * tells the peer-left callbacks and removes the client. Start creates the console client only
 * after the transport is listening.
 */
#include "Network/ServerNetwork.h"

#include "Listing/ServerListing.h"
#include "Network/ClientMessages.h"
#include "Scripts/ServerEvents.h"
#include "Scripts/ServerResourceMgr.h"
#include "ServerSettings.h"

#include "Engine/Log.h"
#include "Engine/Thread.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/NetworkEvents/NetworkEventFunctions.h"
#include "Multiplayer/Transport/ENetServer.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "Scripting/Events/EventType.h"

using namespace Tessel3D;

namespace
{

template <class Handler> void SetHandler(std::vector<Handler>& handlers, uint32_t messageId, Handler handler)
{
    // Grows the vector to reach the id, and the ids in between get empty handlers, which
    // FindHandler treats as absent. A large id allocates that many slots.
    if (messageId >= handlers.size())
        handlers.resize(messageId + 1);
    handlers[messageId] = std::move(handler);
}

template <class Handler> const Handler* FindHandler(const std::vector<Handler>& handlers, uint32_t messageId)
{
    // Null for an id past the end or one with an empty function.
    return messageId < handlers.size() && handlers[messageId] ? &handlers[messageId] : nullptr;
}

} // namespace

CServerNetwork::CServerNetwork(const SServerSettings& settings, CServerResourceMgr& resources,
                               const SServerEvents& events)
    : m_Settings(settings), m_Events(events), m_NetObjectMgr(resources.GetHost(), resources.GetEvents(), true)
{
    // The element manager shares the client table and the transport. ReplaceTransport keeps the
    // manager's pointer in step with what this part owns.
    m_NetObjectMgr.SetClientTable(&m_Clients);
    resources.SetNetObjectMgr(&m_NetObjectMgr);
    RegisterNetworkEventFunctions(m_NetObjectMgr);
    // Set through ReplaceTransport rather than directly, so the element manager also sees the
    // transport.
    ReplaceTransport(std::make_unique<CENetServer>(this));
    // The element messages of every game go to the element manager.
    HandleClientMessage(MSG_ELEMENT_SYNC, [this](CNetMachine& client, Stream* pPayload)
                        { m_NetObjectMgr.ReadSyncBatch(client, pPayload); });
    HandleClientMessage(MSG_ELEMENT_DESTROY, [this](CNetMachine& client, Stream* pPayload)
                        { m_NetObjectMgr.ReleaseElements(client, pPayload); });
    HandleClientMessage(MSG_SYNCER_REQUEST, [this](CNetMachine& client, Stream* pPayload)
                        { m_NetObjectMgr.RequestSyncer(client, pPayload); });
}

void CServerNetwork::HandlePeerMessage(uint32_t messageId, PeerHandler handler)
{
    SetHandler(m_PeerHandlers, messageId, std::move(handler));
}

void CServerNetwork::HandleClientMessage(uint32_t messageId, ClientHandler handler)
{
    SetHandler(m_ClientHandlers, messageId, std::move(handler));
}

void CServerNetwork::OnPeerLeft(std::function<void(NetPeer)> callback)
{
    m_PeerLeftCallbacks.push_back(std::move(callback));
}

void CServerNetwork::ReplaceTransport(std::unique_ptr<CNetServer> pTransport)
{
    m_pTransport = std::move(pTransport);
    m_NetObjectMgr.SetTransport(m_pTransport.get());
}

bool CServerNetwork::Start()
{
    // On failure, no console client or anything else is set up.
    if (!m_pTransport->Start(m_Settings.port, m_Settings.bindIP, m_Settings.multithreaded))
    {
        LogError("Failed to start the server!");
        return false;
    }
    LogInfo("Server is now listening on port %hu max players %d...", m_Settings.port, m_Settings.maxPlayers);

    TRef<CNetMachine> pConsole = CreateClient();
    pConsole->SetGame(m_Settings.game, static_cast<int32_t>(m_Settings.gameId));
    pConsole->SetIndex(CNetMachine::CONSOLE_INDEX);
    pConsole->SetConsole(true);
    pConsole->SetAdministrator(true);
    pConsole->SetName(CNetMachine::CONSOLE_NAME);
    m_Clients.SetConsole(pConsole.Get());
    return true;
}

void CServerNetwork::Pulse(double)
{
    m_pTransport->Process();
    // Runs after Process, so the reports the transport delivered this pulse are handled before
    // deadlines are judged.
    DropLateAdmissions();
    m_Connections.Flush();
    m_NetObjectMgr.FlushLog();
}

void CServerNetwork::DropLateAdmissions()
{
    uint64_t now = GetTimeMs();
    // Late peers are gathered first because ForgetPeer erases entries from m_AdmissionDeadlines
    // while the map would otherwise still be iterated.
    std::vector<NetPeer> late;
    for (const auto& [peer, deadline] : m_AdmissionDeadlines)
    {
        if (now >= deadline)
            late.push_back(peer);
    }
    for (NetPeer peer : late)
    {
        std::string address = GetPeerAddressText(peer).value_or("");
        m_Connections.Log(address, LOG_WARN, "CONNECT: %s revoked connection [TIMED OUT]", address.c_str());
        // The server forgets the peer itself with a timeout reason before asking the transport to
        // disconnect it.
        ForgetPeer(peer, DISCONNECT_TIMEOUT);
        m_pTransport->Disconnect(peer, DISCONNECT_TIMEOUT);
    }
}

void CServerNetwork::Stop()
{
    ReplaceTransport(nullptr);
}

TRef<CNetMachine> CServerNetwork::CreateClient()
{
    // Each call makes a new client; a set factory replaces the default net machine bound to the
    // element manager.
    return m_ClientFactory ? m_ClientFactory() : MakeRef<CNetMachine>(&m_NetObjectMgr);
}

void CServerNetwork::CompleteAdmission(NetPeer peer)
{
    m_AdmissionDeadlines.erase(peer);
    m_pTransport->MarkPeerAdmitted(peer);
}

void CServerNetwork::AddClient(int32_t slot, CNetMachine* pClient)
{
    m_Clients.Set(slot, pClient);
    // The count rises with each call, and RemoveClient lowers it only for peers found in the
    // table.
    ++m_PlayerCount;
}

void CServerNetwork::RemoveClient(NetPeer peer, uint32_t reason)
{
    // The reason is whatever the peer sent when it left, so it decides nothing: only
    // the client table tells an admitted peer from one that never was.
    TRef<CNetMachine> pClient(m_Clients.FindByPeer(peer));
    if (!pClient)
        return;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pClient.Get());
    pArguments->AppendInteger(static_cast<int32_t>(reason));
    m_Events.m_pPlayerQuit->Trigger(*pArguments);

    // OnPlayerQuit fires first, while the client still has its index, peer and elements.
    m_NetObjectMgr.OnClientLeft(*pClient);
    --m_PlayerCount;
    int32_t index = pClient->GetIndex();
    if (m_pListing)
        m_pListing->OnPlayerLeft(index);
    // The index is read before it is set to -1, because the listing, Clear and the left message
    // all need the old one.
    pClient->SetIndex(-1);
    // The transport reuses the peer for the next connection: a script still holding
    // this client must not reach whoever connects next.
    pClient->SetPeer(nullptr, pClient->GetAddress());
    m_Clients.Clear(index);
    Packet left(MSG_CLIENT_LEFT);
    WriteClientLeft(&left, index);
    m_NetObjectMgr.Broadcast(&left);
}

std::optional<std::string> CServerNetwork::GetPeerAddressText(NetPeer peer) const
{
    SNetAddress address;
    if (!m_pTransport->GetPeerAddress(peer, address))
        return std::nullopt;
    return address.ToString();
}

bool CServerNetwork::OnConnect(NetPeer peer)
{
    std::string address = GetPeerAddressText(peer).value_or("");
    m_Connections.Log(address, LOG_INFO, "CONNECT: %s is attempting to connect", address.c_str());
    // Example: an admissionTimeout of 30 puts the deadline 30000 ms after now. The value is
    // widened to uint64_t before the multiply.
    m_AdmissionDeadlines[peer] = GetTimeMs() + uint64_t(m_Settings.admissionTimeout) * 1000;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendString(address);
    // True unless a script cancelled OnPlayerConnect.
    return !m_Events.m_pPlayerConnect->TriggerCancellable(*pArguments);
}

void CServerNetwork::OnDisconnect(NetPeer peer, uint32_t reason)
{
    // A timeout is the transport's own finding; anything else the peer said itself.
    ForgetPeer(peer, reason == DISCONNECT_TIMEOUT ? reason : ClientGivenReason(reason));
}

void CServerNetwork::ForgetPeer(NetPeer peer, uint32_t reason)
{
    m_AdmissionDeadlines.erase(peer);
    for (const auto& callback : m_PeerLeftCallbacks)
        callback(peer);
    RemoveClient(peer, reason);
}

bool CServerNetwork::OnUnconnectedPacket(INetSocket* pSocket, int)
{
    return m_QueryResponder.OnUnconnectedPacket(pSocket);
}

void CServerNetwork::ProcessPacket(NetPeer peer, uint32_t messageId, Stream* pPayload)
{
    CNetMachine* pClient = m_Clients.FindByPeer(peer);
    if (!pClient)
    {
        if (const PeerHandler* pHandler = FindHandler(m_PeerHandlers, messageId))
            (*pHandler)(peer, pPayload);
        return;
    }
    // A set gate can drop any message of an admitted client before its handler is looked up.
    if (m_ClientGate && !m_ClientGate(*pClient, messageId))
        return;
    if (const ClientHandler* pHandler = FindHandler(m_ClientHandlers, messageId))
        (*pHandler)(*pClient, pPayload);
}

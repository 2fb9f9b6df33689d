// The server's side of the transport: starting it, the console client, what the
// pulse does with it, connections and disconnections, and server queries.

#include "BaseServer.h"

#include "Engine/Log.h"
#include "Scripting/Events/EventType.h"

#include <algorithm>

using namespace Tessel3D;

bool CBaseServer::StartNetwork()
{
    if (!m_pNetServer->Start(m_Settings.port, m_Settings.bindIP, m_Settings.multithreaded))
    {
        LogError("Failed to start the server!");
        return false;
    }
    LogInfo("Server is now listening on port %hu max players %d...", m_Settings.port, m_Settings.maxPlayers);
    CreateConsoleClient();
    return true;
}

void CBaseServer::CreateConsoleClient()
{
    TRef<CNetMachine> pConsole = CreateClient();
    pConsole->SetGame(m_Settings.game, static_cast<int32_t>(m_Settings.gameId));
    pConsole->SetIndex(CNetMachine::CONSOLE_INDEX);
    pConsole->SetConsole(true);
    pConsole->SetAdministrator(true);
    pConsole->SetName("Console");
    m_Clients.SetConsole(pConsole.Get());
}

TRef<CNetMachine> CBaseServer::CreateClient()
{
    return MakeRef<CNetMachine>(m_pNetObjectMgr.get());
}

void CBaseServer::ProcessNetwork()
{
    m_pNetServer->Process();
    for (const CPasswordVerifier::SVerdict& verdict : m_PasswordVerifier.TakeVerdicts())
        FinishPasswordCheck(verdict.m_Ticket, verdict.m_bMatches);
}

std::optional<std::string> CBaseServer::GetPeerAddressText(NetPeer peer) const
{
    SNetAddress address;
    if (!m_pNetServer->GetPeerAddress(peer, address))
        return std::nullopt;
    return address.ToString();
}

bool CBaseServer::OnConnect(NetPeer peer)
{
    std::string address = GetPeerAddressText(peer).value_or("");
    LogInfo("CONNECT: %s is attempting to connect", address.c_str());
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendString(address);
    return !m_Events.m_pPlayerConnect->TriggerCancellable(*pArguments);
}

void CBaseServer::OnDisconnect(NetPeer peer, uint32_t reason)
{
    // A connect request still waiting for its password verdict is forgotten.
    std::erase_if(m_PasswordChecks, [peer](const auto& check) { return check.second.m_Peer == peer; });
    HandleDisconnect(peer, reason);
}

bool CBaseServer::OnUnconnectedPacket(INetSocket* pSocket, int)
{
    return m_QueryResponder.OnUnconnectedPacket(pSocket);
}

void CBaseServer::RefreshQuerySnapshot()
{
    CQuerySnapshot snapshot;
    snapshot.m_GameId = static_cast<uint8_t>(m_Settings.gameId);
    snapshot.m_bHasPassword = m_Settings.passwordRecord.has_value();
    snapshot.m_ServerName = m_Settings.serverName;
    snapshot.m_GameMode = m_Settings.gameMode;
    snapshot.m_MapName = m_Settings.mapName;
    snapshot.m_PlayerCount = static_cast<uint8_t>(m_ulPlayerCount);
    snapshot.m_MaxPlayers = static_cast<uint8_t>(m_Settings.maxPlayers);
    for (const TRef<CNetMachine>& pClient : m_Clients.GetSlots())
    {
        if (pClient && !pClient->IsConsole())
            snapshot.m_Players.push_back({static_cast<uint8_t>(pClient->GetIndex()), pClient->GetName()});
    }
    for (const auto& [name, value] : m_Rules)
        snapshot.m_Rules.push_back({name, value});
    m_QueryResponder.SetSnapshot(std::move(snapshot));
}

void CBaseServer::ReplaceTransport(std::unique_ptr<CNetServer> pTransport)
{
    m_pNetServer = std::move(pTransport);
    m_pNetObjectMgr->SetTransport(m_pNetServer.get());
}

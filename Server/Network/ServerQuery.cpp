/*
 * Builds a fresh query snapshot on every pulse and hands it to the network's query responder. The
 * snapshot takes the game id, password flag, name, mode, map and limits from the settings, the
 * player count from the network, the players from the client slots and every rule. Refusals are
 * reported only after the new snapshot is set.
 */
#include "Network/ServerQuery.h"

#include "Config/Rules.h"
#include "Network/ServerNetwork.h"
#include "ServerSettings.h"

using namespace Tessel3D;

CServerQuery::CServerQuery(CServerNetwork& network, const SServerSettings& settings, const CRules& rules)
    : m_Network(network), m_Settings(settings), m_Rules(rules)
{
}

void CServerQuery::Pulse(double)
{
    CQuerySnapshot snapshot;
    snapshot.m_GameId = static_cast<uint8_t>(m_Settings.gameId);
    snapshot.m_bHasPassword = m_Settings.passwordRecord.has_value();
    snapshot.m_ServerName = m_Settings.serverName;
    snapshot.m_GameMode = m_Settings.gameMode;
    snapshot.m_MapName = m_Settings.mapName;
    snapshot.m_PlayerCount = static_cast<uint8_t>(m_Network.GetPlayerCount());
    snapshot.m_MaxPlayers = static_cast<uint8_t>(m_Settings.maxPlayers);
    for (const TRef<CNetMachine>& pClient : m_Network.GetClients().GetSlots())
    {
        // Empty slots and console clients stay out of the player list; each listed player is its
        // index and name.
        if (pClient && !pClient->IsConsole())
            snapshot.m_Players.push_back({static_cast<uint8_t>(pClient->GetIndex()), pClient->GetName()});
    }
    for (const auto& [name, value] : m_Rules)
        snapshot.m_Rules.push_back({name, value});
    CQueryResponder& responder = m_Network.GetQueryResponder();
    // The snapshot is moved in, so this pulse keeps no copy of it.
    responder.SetSnapshot(std::move(snapshot));
    responder.ReportRefusals();
}

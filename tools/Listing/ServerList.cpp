/*
 * Keeps one SServer per connection number in an ordered map, so ToJson lists servers in connection
 * order. Apply creates the entry on a connection's first message, overwrites its address each
 * time, and dispatches to the Update overload for the message type. Players live in a map keyed by
 * slot, so a join into an occupied slot replaces that player and a leave from an empty slot does
 * nothing. Only described servers appear in the JSON.
 */
#include "Listing/ServerList.h"

#include "Listing/JsonText.h"

#include "Engine/Text.h"

using namespace Tessel3D;

namespace VortanListing
{

bool CServerList::Apply(uint32_t connection, const std::string& address, const ListingMessage& message)
{
    // operator[] inserts an undescribed entry the first time a connection sends anything.
    SServer& server = m_Servers[connection];
    server.m_Address = address;
    std::visit([this, &server](const auto& fields) { Update(server, fields); }, message);
    // Any message from a described server reports a change, even one that alters nothing. Messages
    // that arrive before the description report false, because that entry is not yet published.
    return server.m_bDescribed;
}

bool CServerList::Remove(uint32_t connection)
{
    auto it = m_Servers.find(connection);
    if (it == m_Servers.end())
        return false;
    bool bListed = it->second.m_bDescribed;
    m_Servers.erase(it);
    // An entry that was never described reports false, since it never appeared in the JSON.
    return bListed;
}

void CServerList::Update(SServer& server, const SServerDescription& description)
{
    server.m_bDescribed = true;
    server.m_Description = description;
    // The copied description keeps everything but its players. Players are rebuilt into m_Players
    // by slot, replacing any that joined earlier; with duplicate slots, the later player wins.
    server.m_Description.m_Players.clear();
    server.m_Players.clear();
    for (const SListedPlayer& player : description.m_Players)
        server.m_Players[player.m_Slot] = player;
}

void CServerList::Update(SServer& server, const SPlayerJoined& joined)
{
    server.m_Players[joined.m_Player.m_Slot] = joined.m_Player;
}

void CServerList::Update(SServer& server, const SPlayerLeft& left)
{
    server.m_Players.erase(left.m_Slot);
}

void CServerList::Update(SServer& server, const SGameModeChanged& changed)
{
    server.m_Description.m_GameMode = changed.m_GameMode;
}

void CServerList::Update(SServer& server, const SServerNameChanged& changed)
{
    server.m_Description.m_Name = changed.m_Name;
}

std::string CServerList::ToJson() const
{
    std::string json = "{\"servers\":[";
    bool bFirst = true;
    for (const auto& [connection, server] : m_Servers)
    {
        if (!server.m_bDescribed)
            continue;
        const SServerDescription& description = server.m_Description;
        const auto& version = description.m_MinClientVersion;
        // The first server is preceded by "\n" and later ones by ",\n", so each server sits on its
        // own line.
        json += bFirst ? "\n" : ",\n";
        bFirst = false;
        json += FormatString("{\"address\":%s,\"port\":%u,\"name\":%s,\"mode\":%s,\"game\":%s,\"password\":%s,"
                             "\"maxplayers\":%u,\"minversion\":\"%u.%u.%u\",\"players\":[",
                             JsonString(server.m_Address).c_str(), description.m_Port,
                             JsonString(description.m_Name).c_str(), JsonString(description.m_GameMode).c_str(),
                             JsonString(description.m_Game).c_str(), description.HasPassword() ? "true" : "false",
                             description.m_MaxPlayers, version[0], version[1], version[2]);
        // The separator is empty before the first player and a comma after that.
        const char* pSeparator = "";
        for (const auto& [slot, player] : server.m_Players)
        {
            json += FormatString("%s{\"slot\":%u,\"name\":%s,\"game\":%s}", pSeparator, slot,
                                 JsonString(player.m_Nickname).c_str(), JsonString(player.m_Game).c_str());
            pSeparator = ",";
        }
        json += "]}";
    }
    // With no described servers the result is "{\"servers\":[\n]}\n".
    return json + "\n]}\n";
}

} // namespace VortanListing

#pragma once
// The servers a listing service knows, one per open connection, as the messages
// of each connection describe it. A connection counts as a listed server once its
// description (message 0) arrived; until then it only collects players. The list
// is published as JSON.

#include "Listing/ListingProtocol.h"

#include <cstdint>
#include <map>
#include <string>

namespace VortanListing
{

class CServerList
{
public:
    // Applies a message of the connection (from the address); false when it
    // changed nothing that is published.
    bool Apply(uint32_t connection, const std::string& address, const ListingMessage& message);
    // The connection closed; false when it was not listed.
    bool Remove(uint32_t connection);

    // {"servers":[{"address","port","name","mode","game","password","maxplayers",
    // "minversion","players":[{"slot","name","game"}]}]} in connection order,
    // players in slot order.
    std::string ToJson() const;

private:
    struct SServer
    {
        std::string m_Address;
        bool m_bDescribed = false;
        SServerDescription m_Description; // its player list unused: see m_Players
        std::map<uint32_t, SListedPlayer> m_Players;
    };

    void Update(SServer& server, const SServerDescription& description);
    void Update(SServer& server, const SPlayerJoined& joined);
    void Update(SServer& server, const SPlayerLeft& left);
    void Update(SServer& server, const SGameModeChanged& changed);
    void Update(SServer& server, const SServerNameChanged& changed);

    std::map<uint32_t, SServer> m_Servers;
};

} // namespace VortanListing

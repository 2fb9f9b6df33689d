#pragma once
// A server listing service: game servers connect with the WebSocket subprotocol
// "ws_serverlisting3" and describe themselves; the service keeps the list of
// servers (address, announced port, name, game mode, players) and publishes it as
// a JSON file, replaced whole on every change, which plain HTTP requests on the
// same port fetch as /servers.json. Every decoded message is logged as one line;
// a server that described itself is told, in its own log, where it is listed.

#include "Listing/ServerList.h"

#include "Engine/LogRateLimiter.h"
#include "Web/WebConnection.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace VortanListing
{

class CListingService : public CWebConnection
{
public:
    static constexpr const char* SUBPROTOCOL = "ws_serverlisting3";

    // Publishes the list to the file (its folder is created when missing).
    explicit CListingService(std::filesystem::path listFile);

    // Listens on the port (0: any free one) and publishes the empty list.
    bool Start(uint16_t port);
    // Handles what arrived, without waiting.
    void Process();

protected:
    void OnConnected(CWebPeer& peer) override;
    void OnDisconnected(CWebPeer& peer) override;
    void OnMessage(CWebPeer& peer, std::span<const uint8_t> bytes) override;

private:
    // Writes the list beside the file and renames it into place, so a reader
    // always sees a whole list.
    void Publish();

    std::filesystem::path m_ListFile;
    CServerList m_Servers;
    // Numbers the connections, which the list knows its servers by.
    uint32_t m_NextConnection = 1;
    // Malformed messages, a limited number of lines per address.
    Tessel3D::CLogRateLimiter m_Malformed;
};

} // namespace VortanListing

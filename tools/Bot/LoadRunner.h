#pragma once
// Load mode: many bots from one process connect to a server, optionally go
// through admission, then send chat, network events or world sync at a steady
// rate while counting what they send and receive.

#include "Bot/SyncPath.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace VortanBot
{

struct SLoadOptions
{
    std::string m_Host = "127.0.0.1";
    uint16_t m_Port = 22000;
    int m_Clients = 10;
    // Messages per second from each client.
    double m_Rate = 10.0;
    uint32_t m_DurationMs = 10000;
    uint32_t m_ConnectTimeoutMs = 10000;
    // Admission (connect request, file check, ready) before the load; off for a
    // bare relay that knows nothing of the game protocol.
    bool m_bHandshake = true;
    std::string m_NicknamePrefix = "bot";
    std::string m_Password;
    uint8_t m_GameId = 1;
    // Game directory for the file check (empty: every digest is zero).
    std::string m_FilesRoot;
    // A network event of this name instead of chat.
    std::string m_EventName;
    std::string m_Text = "load test message";
    // World sync instead of chat: each client waits for its player element, then
    // sends its player's sync while walking the path (the clients spread evenly
    // along it) with the sync of every element it syncs. Without admission client
    // n takes player n + 1 and knows the other clients' players, as a server would
    // have told it.
    bool m_bWorldSync = false;
    // Each client's path is centred where the server put its player, unless the
    // centre is fixed (or the client has not been told where its player is).
    SSyncPath m_Path;
    bool m_bFixedCentre = false;
    // Told "load started" when the steady load begins and "load finished" when it ends.
    std::function<void(std::string_view)> m_Progress;
};

struct SLoadResult
{
    int m_Ready = 0; // clients that reached the load phase
    uint64_t m_Sent = 0;
    uint64_t m_Received = 0;
    uint64_t m_BytesReceived = 0; // on the wire, all clients
    uint64_t m_SyncRecords = 0;   // sync records of known elements, all clients
    uint64_t m_SyncUpdates = 0;   // those that changed their element's sync data
    uint64_t m_Malformed = 0;     // world messages or records the clients could not read
    double m_Seconds = 0.0;
};

// Each client binds its own loopback source address (127.0.x.y), so the server's
// limit of peers per address does not cap the load. False when no client got ready.
bool RunLoad(const SLoadOptions& options, SLoadResult& result);

} // namespace VortanBot

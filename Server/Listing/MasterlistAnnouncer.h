#pragma once
// The server's announcement to the server listing: one outgoing WebSocket to the
// listing service, driven by Run once a pulse. When the connection opens the
// server describes itself in full (message 0); afterwards each player joining or
// leaving and each change of server name or game mode is sent as it happens. The
// service may answer with lines for the server's log. A closed connection is
// opened again 5 seconds later, a connection that could not even be started 30
// seconds later; nothing of this ever affects the game server.

#include "Listing/ServerListing.h"

#include "Engine/LogRateLimiter.h"
#include "Web/WebConnection.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Tessel3D
{
class Context;
}

class CServerNetwork;
struct SServerSettings;

class CMasterlistAnnouncer : public CWebConnection, public IServerListing
{
public:
    enum class EState
    {
        Idle = 0,
        Connecting = 1,
        Connected = 2,
        Closed = 3,
        Disabled = 4, // never left
    };

    // Seconds before the next attempt after a connection closed or failed to
    // open, and after a connection that could not be started.
    static constexpr float RETRY_AFTER_CLOSE = 5.0f;
    static constexpr float RETRY_AFTER_FAILED_START = 30.0f;
    static constexpr const char* SUBPROTOCOL = "ws_serverlisting3";

    // The settings name the service (serverlistingurl) and, with the network,
    // give what the server announces. The context's user agent goes with the
    // handshake; none without a context.
    CMasterlistAnnouncer(const SServerSettings& settings, const CServerNetwork& network,
                         const Tessel3D::Context* pContext);

    // One step of the announcement, once a pulse: reports a closed connection,
    // counts the retry delay down and connects when it has run out, and delivers
    // what the connection has ready.
    void Run(float frameDelta);
    // Closes the connection for good; Run does nothing afterwards.
    void Disable();

    EState GetState() const { return m_State; }
    float GetRetryTimer() const { return m_RetryTimer; }

    // Sent to the service while a connection exists or is opening.
    void OnPlayerJoined(const Tessel3D::CNetMachine& client) override;
    void OnPlayerLeft(int32_t index) override;
    void OnGameModeChanged(std::string_view gameMode) override;
    void OnServerNameChanged(std::string_view serverName) override;

protected:
    void OnConnected(CWebPeer& peer) override;
    void OnDisconnected(CWebPeer& peer) override;
    void OnMessage(CWebPeer& peer, std::span<const uint8_t> bytes) override;

private:
    // Starts a connection to the service; false, logged, when it could not start.
    bool ConnectToListing();
    void SetState(EState state);
    void SendToService(const std::vector<uint8_t>& message);

    const SServerSettings& m_Settings;
    const CServerNetwork& m_Network;
    const Tessel3D::Context* m_pContext;
    EState m_State = EState::Idle;
    EState m_PreviousState = EState::Idle;
    float m_RetryTimer = 0.0f;
    // The service's lines, so that a talkative service cannot flood the log.
    Tessel3D::CLogRateLimiter m_ServiceLines;
};

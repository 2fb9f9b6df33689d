/*
 * Keeps a WebSocket connection to the listing service through a small state machine. Idle starts a
 * connection and moves to Connecting. The connection callbacks move it to Connected, and on a drop
 * to Closed. Run turns Closed back into Idle and also advances the retry timer. Notifications from
 * other parts are sent only while the socket runs. Lines from the service go through a rate
 * limiter that Run flushes every pulse.
 */
#include "Listing/MasterlistAnnouncer.h"

#include "Listing/ListingMessages.h"
#include "ServerSettings.h"

#include "Engine/Context.h"
#include "Engine/Log.h"
#include "Engine/Text.h"

#include <algorithm>

using namespace Tessel3D;

namespace
{

// The key of the service's lines in the rate limiter.
constexpr const char* SERVICE_KEY = "the server listing";

} // namespace

CMasterlistAnnouncer::CMasterlistAnnouncer(const SServerSettings& settings, const CServerNetwork& network,
                                           const Context* pContext)
    : m_Settings(settings), m_Network(network), m_pContext(pContext)
{
}

void CMasterlistAnnouncer::Run(float frameDelta)
{
    // Pending service lines are flushed first, even when disabled.
    m_ServiceLines.Flush();
    switch (m_State)
    {
    case EState::Disabled:
        return;
    case EState::Closed:
        Stop();
        // The previous state tells a connection that never opened apart from one that dropped
        // after opening.
        if (m_PreviousState == EState::Connecting)
            LogError("Failed to connect to the server listing");
        else
            LogInfo("Disconnected from server listing");
        SetState(EState::Idle);
        return;
    case EState::Idle:
        if (m_RetryTimer > 0.0f)
        {
            // The timer drops by the frame delta and is clamped at 0. For example, 0.3 minus 0.5
            // gives 0, and the next Run tries to connect.
            m_RetryTimer = std::max(0.0f, m_RetryTimer - frameDelta);
            return;
        }
        // The timer is set before trying. After a later close, Idle waits RETRY_AFTER_CLOSE; a
        // failed start waits RETRY_AFTER_FAILED_START instead.
        m_RetryTimer = RETRY_AFTER_CLOSE;
        Stop();
        if (ConnectToListing())
            SetState(EState::Connecting);
        else
            m_RetryTimer = RETRY_AFTER_FAILED_START;
        break;
    case EState::Connecting:
    case EState::Connected:
        break;
    }
    // A connection started in this same pass is polled right away. Disabled, Closed and a
    // counting-down Idle return before this point.
    if (IsRunning())
        Poll();
}

void CMasterlistAnnouncer::Disable()
{
    // In Disabled, Run does nothing but flush lines.
    Stop();
    SetState(EState::Disabled);
}

bool CMasterlistAnnouncer::ConnectToListing()
{
    LogInfo("Connecting to the server listing...");
    std::string url = FormatString("ws://%s/", m_Settings.serverListingURL.c_str());
    // Without a context, no User-Agent header is sent. Each header line ends in CRLF.
    std::string headers = m_pContext ? FormatString("User-Agent: %s\r\n", m_pContext->GetUserAgent().c_str()) : "";
    if (!Connect(url, SUBPROTOCOL, headers))
    {
        Stop();
        LogError("Failed connecting to the server listing!");
        return false;
    }
    return true;
}

void CMasterlistAnnouncer::SetState(EState state)
{
    // The Closed branch of Run reads the previous state.
    m_PreviousState = m_State;
    m_State = state;
}

void CMasterlistAnnouncer::SendToService(const std::vector<uint8_t>& message)
{
    // Messages are dropped, not queued, while nothing runs.
    if (IsRunning())
        SendToAll(message);
}

void CMasterlistAnnouncer::OnPlayerJoined(const CNetMachine& client)
{
    SendToService(WritePlayerJoined(client));
}

void CMasterlistAnnouncer::OnPlayerLeft(int32_t index)
{
    SendToService(WritePlayerLeft(index));
}

void CMasterlistAnnouncer::OnGameModeChanged(std::string_view gameMode)
{
    SendToService(WriteListingText(LISTING_GAME_MODE, gameMode));
}

void CMasterlistAnnouncer::OnServerNameChanged(std::string_view serverName)
{
    SendToService(WriteListingText(LISTING_SERVER_NAME, serverName));
}

void CMasterlistAnnouncer::OnConnected(CWebPeer& peer)
{
    // The full description goes out first; the join, leave, mode and name messages then update it.
    Send(peer, WriteServerDescription(m_Settings, m_Network));
    SetState(EState::Connected);
    LogInfo("Connected to the server listing");
}

void CMasterlistAnnouncer::OnDisconnected(CWebPeer&)
{
    // A disconnect in any other state is ignored, so Disabled, Idle and Closed stay as they are.
    if (m_State == EState::Connecting || m_State == EState::Connected)
        SetState(EState::Closed);
}

void CMasterlistAnnouncer::OnMessage(CWebPeer&, std::span<const uint8_t> bytes)
{
    SListingLogLine line;
    switch (ReadServiceMessage(bytes, line))
    {
    case EServiceMessage::LogLine:
        // Every service line is logged under the one key, so they share a rate limit.
        m_ServiceLines.Log(SERVICE_KEY, line.level, "%s", line.text.c_str());
        break;
    case EServiceMessage::Malformed:
        // Only the size of a malformed message is logged, not its contents.
        m_ServiceLines.Log(SERVICE_KEY, LOG_WARN, "Malformed message from the server listing (%zu bytes)",
                           bytes.size());
        break;
    case EServiceMessage::Other:
        break;
    }
}

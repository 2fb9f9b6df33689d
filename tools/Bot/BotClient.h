#pragma once
// A headless game client over its own ENet host: connects to a server, collects
// every message the server sends, and sends the client's side of the protocol,
// well-formed or not. Single-threaded: the owner pumps it.

#include "Engine/Arguments.h"
#include "Engine/Stream.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/NetServer.h"

#include <cstdint>
#include <deque>
#include <enet/enet.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VortanBot
{

// One message from the server: its id and the bytes after the header.
struct SBotMessage
{
    uint32_t m_Id = 0;
    std::vector<uint8_t> m_Payload;
};

// Message 1. Every field is sent as given, so tests can probe each admission check.
struct SConnectRequest
{
    uint32_t m_ProtocolVersion = Tessel3D::NETWORK_PROTOCOL_VERSION;
    uint32_t m_Version[4] = {1, 0, 0, 0}; // major, minor, patch, build
    std::string m_Password;
    std::string m_Nickname;
    // The length field sent before the nickname bytes; their count when not set.
    std::optional<uint16_t> m_NicknameLength;
    uint8_t m_GameId = 1;
};

// Message 27: a key went down or up.
struct SKeyBind
{
    bool m_bDown = true;
    uint32_t m_ScanCode = 0;
    uint32_t m_KeyCode = 0;
    uint16_t m_Modifiers = 0;
    uint32_t m_RepeatCount = 0;
};

class CBotClient
{
public:
    static constexpr size_t CHANNEL_COUNT = 255;
    static constexpr uint32_t DEFAULT_TIMEOUT_MS = 5000;

    CBotClient();
    // Leaves at once (the server sees the disconnection) and frees the host.
    ~CBotClient();
    CBotClient(const CBotClient&) = delete;
    CBotClient& operator=(const CBotClient&) = delete;

    // Starts connecting from localAddress (any when empty; another loopback address
    // such as 127.0.0.2 spreads many bots over several source addresses).
    bool StartConnect(const std::string& host, uint16_t port, const std::string& localAddress = {});
    // StartConnect, then pumps until the connection stands or the timeout passes.
    bool Connect(const std::string& host, uint16_t port, uint32_t timeoutMs = DEFAULT_TIMEOUT_MS,
                 const std::string& localAddress = {});
    bool IsConnected() const { return m_bConnected; }
    // The reason the server gave when it ended the connection (0 for a timeout).
    std::optional<uint32_t> GetDisconnectReason() const { return m_DisconnectReason; }

    // Services the connection for up to timeoutMs (0: only what is pending).
    void Pump(uint32_t timeoutMs);
    // Takes the first collected message with the id, pumping until it arrives.
    std::optional<SBotMessage> WaitFor(uint32_t messageId, uint32_t timeoutMs = DEFAULT_TIMEOUT_MS);
    // Pumps until the server ends the connection; the reason it gave.
    std::optional<uint32_t> WaitForDisconnect(uint32_t timeoutMs = DEFAULT_TIMEOUT_MS);
    const std::deque<SBotMessage>& GetInbox() const { return m_Inbox; }
    void ClearInbox() { m_Inbox.clear(); }
    // Round-trip time to the server as ENet measures it.
    uint32_t GetPing() const;

    uint64_t GetSentCount() const { return m_SentCount; }
    uint64_t GetReceivedCount() const { return m_ReceivedCount; }
    // Datagram bytes received, as they crossed the wire (compressed, with the
    // transport's own headers).
    uint64_t GetReceivedBytes() const { return m_pHost ? m_pHost->totalReceivedData : 0; }

    // Sends the stream's bytes as one packet (reliable on channel 0 by default).
    bool Send(Tessel3D::CUnlimitedStream* pPacket, int flags = Tessel3D::NET_SEND_RELIABLE, uint8_t channel = 0);
    // Bytes exactly as given, header or not (for malformed-input tests).
    bool SendRaw(const void* pData, size_t length, int flags = Tessel3D::NET_SEND_RELIABLE, uint8_t channel = 0);
    // A valid header with any id and any payload.
    bool SendMessage(uint32_t messageId, const void* pPayload, size_t length);

    bool SendConnectRequest(const SConnectRequest& request);
    // Message 149: the count, then each digest (its 16 bytes are the four words).
    // countOverride sends another count than the digests carry.
    bool SendFileCheckReply(const std::vector<Tessel3D::MD5Digest>& digests,
                            std::optional<uint32_t> countOverride = std::nullopt);
    bool SendReady();
    bool SendChat(std::string_view text);
    bool SendCommand(std::string_view command, std::string_view parameters);
    bool SendNetworkEvent(std::string_view name, const Tessel3D::CArgumentArray& arguments, bool reliable = true);
    bool SendKeyBind(const SKeyBind& key);
    bool SendActive(bool active);
    bool SendQuit(uint32_t reason);

    // Asks the server to end the connection, with the reason as the disconnect data.
    void StartDisconnect(uint32_t reason);
    // StartDisconnect, then waits for the server to acknowledge it (dropping the
    // connection when it does not).
    void Disconnect(uint32_t reason, uint32_t timeoutMs = DEFAULT_TIMEOUT_MS);
    // Drops the connection without a word to the server, which then times it out.
    void Vanish();

private:
    void Close();
    void HandleEvent(const ENetEvent& event);

    ENetHost* m_pHost = nullptr;
    ENetPeer* m_pPeer = nullptr;
    bool m_bConnected = false;
    std::optional<uint32_t> m_DisconnectReason;
    std::deque<SBotMessage> m_Inbox;
    uint64_t m_SentCount = 0;
    uint64_t m_ReceivedCount = 0;
};

} // namespace VortanBot

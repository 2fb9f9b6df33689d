/*
 * Runs a headless client on an ENet host with a single peer. StartConnect creates the host and
 * begins the connection. Pump services the host and passes each event to HandleEvent, which
 * updates the connection state and queues valid messages in the inbox. The waits pump in 10 ms
 * steps until their condition holds or their deadline passes. Each Send helper writes a header and
 * its fields into a Packet and sends it through SendRaw, which only sends while connected and
 * flushes at once.
 */
#include "Bot/BotClient.h"

#include "Engine/Thread.h"
#include "Multiplayer/Transport/ENetLibrary.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

#include <algorithm>

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

// Service step while waiting, so waits end soon after their condition holds.
constexpr uint32_t WAIT_STEP_MS = 10;

bool ResolveAddress(const std::string& text, uint16_t port, ENetAddress& address)
{
    address.port = port;
    // enet_address_set_host accepts a host name or a dotted address and returns 0 on success.
    return enet_address_set_host(&address, text.c_str()) == 0;
}

// u32 byte count, then the bytes.
void WriteBlob(Stream* pStream, std::string_view text)
{
    WriteValue(pStream, static_cast<uint32_t>(text.size()));
    pStream->Write(text.data(), text.size());
}

} // namespace

CBotClient::CBotClient() = default;

CBotClient::~CBotClient()
{
    // enet_peer_disconnect_now tells the server at once and does not wait for an answer.
    if (m_pPeer && m_bConnected)
        enet_peer_disconnect_now(m_pPeer, 0);
    Close();
}

void CBotClient::Close()
{
    // Destroying the host frees its peer too, so the peer pointer is cleared along with it.
    if (m_pHost)
        enet_host_destroy(m_pHost);
    m_pHost = nullptr;
    m_pPeer = nullptr;
    m_bConnected = false;
}

bool CBotClient::StartConnect(const std::string& host, uint16_t port, const std::string& localAddress)
{
    // Any earlier host is closed first, and the old disconnect reason is cleared so a new
    // connection does not report it.
    Close();
    m_DisconnectReason.reset();
    ENetAddress server = {};
    ENetAddress local = {};
    if (!InitialiseENet() || !ResolveAddress(host, port, server) ||
        (!localAddress.empty() && !ResolveAddress(localAddress, 0, local)))
        return false;
    // The host has room for one peer; the zero bandwidth limits leave ENet unthrottled.
    m_pHost = enet_host_create(localAddress.empty() ? nullptr : &local, 1, CHANNEL_COUNT, 0, 0);
    if (!m_pHost)
        return false;
    // The server decodes range-coded datagrams and sends them.
    if (enet_host_compress_with_range_coder(m_pHost) != 0)
        return false;
    // This only queues the connection; it is established when Pump sees the connect event.
    m_pPeer = enet_host_connect(m_pHost, &server, CHANNEL_COUNT, 0);
    return m_pPeer != nullptr;
}

bool CBotClient::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, const std::string& localAddress)
{
    if (!StartConnect(host, port, localAddress))
        return false;
    uint64_t deadline = GetTimeMs() + timeoutMs;
    // The wait also ends early if a disconnect event clears the peer.
    while (!m_bConnected && m_pPeer && GetTimeMs() < deadline)
        Pump(WAIT_STEP_MS);
    return m_bConnected;
}

void CBotClient::Pump(uint32_t timeoutMs)
{
    if (!m_pHost)
        return;
    ENetEvent event;
    // The first service may wait up to timeoutMs; after that, pending events are drained without
    // waiting.
    int result = enet_host_service(m_pHost, &event, timeoutMs);
    while (result > 0)
    {
        HandleEvent(event);
        if (!m_pHost)
            return;
        result = enet_host_service(m_pHost, &event, 0);
    }
}

void CBotClient::HandleEvent(const ENetEvent& event)
{
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
        m_bConnected = true;
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        m_DisconnectReason = event.data;
        m_bConnected = false;
        // After a disconnect event ENet no longer keeps the peer, so the pointer is dropped and
        // later sends fail.
        m_pPeer = nullptr;
        break;
    case ENET_EVENT_TYPE_RECEIVE:
    {
        CMemoryStream stream(event.packet->data, event.packet->dataLength);
        uint32_t signature;
        SBotMessage message;
        // Packets that are too short for the header or lack the signature are dropped without
        // being counted.
        if (ReadValue(&stream, signature) && ReadValue(&stream, message.m_Id) && signature == Packet::SIGNATURE)
        {
            message.m_Payload.assign(event.packet->data + Packet::HEADER_SIZE,
                                     event.packet->data + event.packet->dataLength);
            m_Inbox.push_back(std::move(message));
            ++m_ReceivedCount;
        }
        // A received packet belongs to the application, so it is destroyed whether or not it was
        // kept.
        enet_packet_destroy(event.packet);
        break;
    }
    default:
        break;
    }
}

std::optional<SBotMessage> CBotClient::WaitFor(uint32_t messageId, uint32_t timeoutMs)
{
    uint64_t deadline = GetTimeMs() + timeoutMs;
    for (;;)
    {
        // Collected messages are searched before any pumping, so a message already in the inbox is
        // returned at once. Messages with other ids stay in their order.
        auto found = std::find_if(m_Inbox.begin(), m_Inbox.end(),
                                  [messageId](const SBotMessage& message) { return message.m_Id == messageId; });
        if (found != m_Inbox.end())
        {
            SBotMessage message = std::move(*found);
            m_Inbox.erase(found);
            return message;
        }
        // Gives up when the connection is gone or the deadline has passed.
        if (!m_pPeer || GetTimeMs() >= deadline)
            return std::nullopt;
        Pump(WAIT_STEP_MS);
    }
}

std::optional<uint32_t> CBotClient::WaitForDisconnect(uint32_t timeoutMs)
{
    uint64_t deadline = GetTimeMs() + timeoutMs;
    while (m_pPeer && GetTimeMs() < deadline)
        Pump(WAIT_STEP_MS);
    // Returns nothing while the connection still stands; otherwise the reason recorded from the
    // disconnect event.
    return m_pPeer ? std::nullopt : m_DisconnectReason;
}

uint32_t CBotClient::GetPing() const
{
    return m_pPeer ? m_pPeer->roundTripTime : 0;
}

void CBotClient::StartDisconnect(uint32_t reason)
{
    if (!m_pPeer)
        return;
    enet_peer_disconnect(m_pPeer, reason);
    // The disconnect request is flushed now instead of waiting for the next pump.
    enet_host_flush(m_pHost);
}

void CBotClient::Disconnect(uint32_t reason, uint32_t timeoutMs)
{
    StartDisconnect(reason);
    WaitForDisconnect(timeoutMs);
    // If the server never acknowledged, the peer is still set here, and Vanish resets it locally.
    Vanish();
}

void CBotClient::Vanish()
{
    if (m_pPeer)
        enet_peer_reset(m_pPeer);
    m_pPeer = nullptr;
    m_bConnected = false;
}

bool CBotClient::SendRaw(const void* pData, size_t length, int flags, uint8_t channel)
{
    // Nothing is sent before the connect event or after a disconnect.
    if (!m_pPeer || !m_bConnected)
        return false;
    ENetPacket* pPacket = enet_packet_create(pData, length, static_cast<enet_uint32>(flags));
    if (!pPacket)
        return false;
    if (enet_peer_send(m_pPeer, channel, pPacket) != 0)
    {
        // A packet that ENet refused is still ours and is destroyed here.
        enet_packet_destroy(pPacket);
        return false;
    }
    // Out now rather than at the next pump, so the server sees sends in real time.
    enet_host_flush(m_pHost);
    // Only sends that ENet accepted are counted.
    ++m_SentCount;
    return true;
}

bool CBotClient::Send(CUnlimitedStream* pPacket, int flags, uint8_t channel)
{
    return SendRaw(pPacket->GetBuffer(), pPacket->GetSize(), flags, channel);
}

bool CBotClient::SendMessage(uint32_t messageId, const void* pPayload, size_t length)
{
    Packet packet(messageId);
    packet.Write(pPayload, length);
    return Send(&packet);
}

bool CBotClient::SendConnectRequest(const SConnectRequest& request)
{
    Packet packet(MSG_CONNECT_REQUEST);
    WriteValue(&packet, request.m_ProtocolVersion);
    // The four version parts follow in the order major, minor, patch, build.
    for (uint32_t part : request.m_Version)
        WriteValue(&packet, part);
    WriteString(&packet, request.m_Password);
    // An override lets the length field disagree with the nickname bytes written after it.
    WriteValue(&packet, request.m_NicknameLength.value_or(static_cast<uint16_t>(request.m_Nickname.size())));
    packet.Write(request.m_Nickname.data(), request.m_Nickname.size());
    WriteValue(&packet, request.m_GameId);
    return Send(&packet);
}

bool CBotClient::SendFileCheckReply(const std::vector<MD5Digest>& digests, std::optional<uint32_t> countOverride)
{
    Packet packet(MSG_FILE_CHECK);
    // With an override, the count can differ from the number of digests that follow.
    WriteValue(&packet, countOverride.value_or(static_cast<uint32_t>(digests.size())));
    for (const MD5Digest& digest : digests)
        packet.Write(digest.bytes, sizeof(digest.bytes));
    return Send(&packet);
}

bool CBotClient::SendReady()
{
    Packet packet(MSG_CLIENT_READY);
    return Send(&packet);
}

bool CBotClient::SendChat(std::string_view text)
{
    Packet packet(MSG_CHAT);
    // The text goes out as a u32 byte count and then its bytes, with no terminator.
    WriteBlob(&packet, text);
    return Send(&packet);
}

bool CBotClient::SendCommand(std::string_view command, std::string_view parameters)
{
    Packet packet(MSG_COMMAND);
    WriteBlob(&packet, command);
    WriteBlob(&packet, parameters);
    return Send(&packet);
}

bool CBotClient::SendNetworkEvent(std::string_view name, const CArgumentArray& arguments, bool reliable)
{
    Packet packet(MSG_NETWORK_EVENT);
    // If the name or the arguments cannot be written, nothing is sent.
    if (!WriteString(&packet, name) || !arguments.Write(&packet))
        return false;
    return Send(&packet, reliable ? NET_SEND_RELIABLE : NET_SEND_UNRELIABLE);
}

bool CBotClient::SendKeyBind(const SKeyBind& key)
{
    Packet packet(MSG_KEY_BIND);
    // The key state goes out as one byte: 1 for down, 0 for up.
    WriteValue(&packet, static_cast<uint8_t>(key.m_bDown ? 1 : 0));
    WriteValue(&packet, key.m_ScanCode);
    WriteValue(&packet, key.m_KeyCode);
    WriteValue(&packet, key.m_Modifiers);
    WriteValue(&packet, key.m_RepeatCount);
    return Send(&packet);
}

bool CBotClient::SendActive(bool active)
{
    Packet packet(MSG_CLIENT_ACTIVE);
    WriteValue(&packet, static_cast<uint8_t>(active ? 1 : 0));
    return Send(&packet);
}

bool CBotClient::SendQuit(uint32_t reason)
{
    Packet packet(MSG_QUIT);
    WriteValue(&packet, reason);
    return Send(&packet);
}

} // namespace VortanBot

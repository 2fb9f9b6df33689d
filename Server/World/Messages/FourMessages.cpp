// The fourth game's messages: its sessions (138, 139, 152), the host data peers
// ask each other for (140, 141) and the data they send each other through the
// server (133, 143) under its native multiplayer, and its network events (154).

#include "Game/RivoClient.h"
#include "Game/RivoServerManager.h"
#include "World/Messages/GameMessages.h"

#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "Scripting/Events/EventType.h"

#include <array>
#include <optional>
#include <string>

using namespace Tessel3D;

namespace
{

// Bytes of one relayed peer message.
constexpr uint16_t MAX_PEER_BYTES = 4096;
// Bytes of each data block of a network event.
constexpr uint16_t MAX_EVENT_DATA_BYTES = 1024;
// The channel of relayed peer data: its own, so it neither waits for nor delays the rest.
constexpr uint8_t PEER_CHANNEL = 2;

constexpr std::array<const char*, 27> NETWORK_EVENT_NAMES = {
    "REQUEST_CONTROL_EVENT",       "GIVE_CONTROL_EVENT",
    "OBJECT_ID_FREED_EVENT",       "WEAPON_DAMAGE_EVENT",
    "REQUEST_PICKUP_EVENT",        "GAME_CLOCK_AND_WEATHER_EVENT",
    "RESURRECT_PLAYER_EVENT",      "RESURRECTED_LOCAL_PLAYER_EVENT",
    "GIVE_WEAPON_EVENT",           "REMOVE_WEAPON_EVENT",
    "REMOVE_ALL_WEAPONS_EVENT",    "VEHICLE_COMPONENT_CONTROL_EVENT",
    "REQUEST_FIRE_EVENT",          "START_FIRE_EVENT",
    "REQUEST_EXPLOSION_EVENT",     "START_EXPLOSION_EVENT",
    "START_PROJECTILE_EVENT",      "SESSION_SETTINGS_CHANGED_EVENT",
    "ALTER_WANTED_LEVEL_EVENT",    "CREATE_PICKUP_EVENT",
    "CHANGE_RADIO_STATION_EVENT",  "UPDATE_GPS_EVENT",
    "RAGDOLL_REQUEST_EVENT",       "MARK_AS_NO_LONGER_NEEDED_EVENT",
    "PLAYER_TAUNT_EVENT",          "DOOR_BREAK_EVENT",
    "HOST_VARIABLES_VERIFY_EVENT",
};

bool ReadBytes(Stream* pStream, size_t count, std::string& bytes)
{
    bytes.resize(count);
    return pStream->Read(bytes.data(), count) == count;
}

// Peers talk when either is outside a session or both are in the same one.
bool MayTalk(const CRivoClient& sender, const CRivoClient& target)
{
    return !sender.m_bInSession || !target.m_bInSession || sender.m_SessionNumber == target.m_SessionNumber;
}

// Messages 133 and 143: u16 target index, u16 length (1..4096) and that many bytes,
// sent on to the target as u16 sender index, u16 length and the bytes, after the
// value 143 carries in front.
bool RelayToPeer(CGameMessages& messages, CRivoClient& sender, Stream* pPayload, uint32_t messageId,
                 std::optional<uint16_t> value)
{
    uint16_t targetIndex, length;
    std::string bytes;
    if (!ReadValue(pPayload, targetIndex) || !ReadValue(pPayload, length) || length == 0 || length > MAX_PEER_BYTES ||
        !ReadBytes(pPayload, length, bytes))
        return false;
    auto* pTarget = messages.GetClient(targetIndex);
    if (!pTarget || !MayTalk(sender, *pTarget))
        return true;
    Packet relay(messageId);
    if (value)
        WriteValue(&relay, *value);
    WriteValue(&relay, static_cast<uint16_t>(sender.GetIndex()));
    WriteValue(&relay, length);
    relay.Write(bytes.data(), bytes.size());
    pTarget->Send(&relay, NET_PRIORITY_LOW, NET_SEND_UNSEQUENCED, PEER_CHANNEL);
    return true;
}

bool RelayPeerData(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    // Without native multiplayer the server carries no peer data.
    return !messages.GetSettings().fourNativeMultiplayer ||
           RelayToPeer(messages, sender, pPayload, MSG_FOUR_PEER_RELAY, std::nullopt);
}

bool RelayPeerValue(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    uint16_t value;
    if (!messages.GetSettings().fourNativeMultiplayer)
        return true;
    return ReadValue(pPayload, value) && RelayToPeer(messages, sender, pPayload, MSG_FOUR_PEER_RELAY_VALUE, value);
}

bool ReadSessionInfo(CGameMessages&, CRivoClient& sender, Stream* pPayload)
{
    uint8_t ignored, number, gameMode;
    if (!ReadValue(pPayload, ignored) || !ReadValue(pPayload, number) || !ReadValue(pPayload, gameMode))
        return false;
    sender.m_SessionNumber = number;
    sender.m_SessionGameMode = gameMode;
    return true;
}

// Message 139: unless a handler of "OnRequestSession" prevents it, the client is
// sent its session: a quick match (135) in the configured game mode under native
// multiplayer, otherwise only the episode (134).
bool RequestSession(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    uint8_t requested;
    if (!ReadValue(pPayload, requested))
        return false;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(&sender);
    pArguments->AppendInteger(requested);
    if (messages.GetManager().m_Events.m_pRequestSession->TriggerCancellable(*pArguments))
        return true;
    const SRivoSettings& settings = messages.GetSettings();
    uint32_t episode = settings.fourEpisode != -1 ? static_cast<uint32_t>(settings.fourEpisode) : requested;
    if (settings.fourGameMode != -1 && settings.fourNativeMultiplayer)
    {
        Packet quickMatch(MSG_FOUR_QUICK_MATCH);
        WriteValue(&quickMatch, static_cast<uint32_t>(settings.fourGameMode));
        WriteValue(&quickMatch, episode);
        sender.Send(&quickMatch);
        sender.m_SessionGameMode = settings.fourGameMode;
        sender.m_SessionNumber = episode;
        return true;
    }
    Packet episodeOnly(MSG_FOUR_SESSION_EPISODE);
    WriteValue(&episodeOnly, episode);
    sender.Send(&episodeOnly);
    sender.m_SessionGameMode = -1;
    return true;
}

// Message 140: u8 flags; with bit 0 the data follows (u8 length and the bytes).
bool ReadHostData(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    uint8_t flags, length;
    std::string bytes;
    if (!messages.GetSettings().fourNativeMultiplayer)
        return true;
    if (!ReadValue(pPayload, flags))
        return false;
    if (!(flags & 1))
    {
        sender.m_HostData.reset();
        return true;
    }
    if (!ReadValue(pPayload, length) || !ReadBytes(pPayload, length, bytes))
        return false;
    sender.m_HostData = std::move(bytes);
    return true;
}

// Message 141 asks for another client's host data: answered with 142, u16 target
// index, u8 present and when present u8 length and the bytes.
bool SendHostData(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    uint16_t targetIndex;
    if (!messages.GetSettings().fourNativeMultiplayer)
        return true;
    if (!ReadValue(pPayload, targetIndex))
        return false;
    auto* pTarget = messages.GetClient(targetIndex);
    const std::optional<std::string>* pData = pTarget ? &pTarget->m_HostData : nullptr;
    Packet reply(MSG_FOUR_HOST_DATA_REPLY);
    WriteValue(&reply, targetIndex);
    WriteValue(&reply, static_cast<uint8_t>(pData && pData->has_value()));
    if (pData && pData->has_value())
    {
        WriteValue(&reply, static_cast<uint8_t>((*pData)->size()));
        reply.Write((*pData)->data(), (*pData)->size());
    }
    sender.Send(&reply);
    return true;
}

bool ReadSessionNumber(CGameMessages&, CRivoClient& sender, Stream* pPayload)
{
    uint8_t number;
    if (!ReadValue(pPayload, number))
        return false;
    sender.m_SessionNumber = number;
    sender.m_bInSession = true;
    return true;
}

// A data block of a network event: u16 length (at most 1024) and the bytes; an
// empty block reaches the scripts as null.
bool AppendEventData(Stream* pStream, CArgumentArray& arguments)
{
    uint16_t length;
    std::string bytes;
    if (!ReadValue(pStream, length) || length > MAX_EVENT_DATA_BYTES || !ReadBytes(pStream, length, bytes))
        return false;
    if (bytes.empty())
        arguments.AppendNull();
    else
        arguments.AppendBytes(bytes.data(), bytes.size());
    return true;
}

// Message 154: u8 type, then two data blocks, fired as "OnAddFourNetworkEvent".
bool AddNetworkEvent(CGameMessages& messages, CRivoClient& sender, Stream* pPayload)
{
    uint8_t type;
    if (!ReadValue(pPayload, type) || type >= NETWORK_EVENT_NAMES.size())
        return false;
    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(&sender);
    pArguments->AppendInteger(type);
    pArguments->AppendString(NETWORK_EVENT_NAMES[type]);
    if (!AppendEventData(pPayload, *pArguments) || !AppendEventData(pPayload, *pArguments))
        return false;
    messages.GetManager().m_Events.m_pAddFourNetworkEvent->Trigger(*pArguments);
    return true;
}

constexpr CGameMessages::SHandler HANDLERS[] = {
    {MSG_FOUR_PEER_RELAY, RelayPeerData},       {MSG_FOUR_SESSION_INFO, ReadSessionInfo},
    {MSG_FOUR_REQUEST_SESSION, RequestSession}, {MSG_FOUR_HOST_DATA, ReadHostData},
    {MSG_FOUR_HOST_DATA_REQUEST, SendHostData}, {MSG_FOUR_PEER_RELAY_VALUE, RelayPeerValue},
    {MSG_SESSION_NUMBER, ReadSessionNumber},    {MSG_FOUR_NETWORK_EVENT, AddNetworkEvent},
};

} // namespace

std::span<const CGameMessages::SHandler> FourMessageHandlers()
{
    return HANDLERS;
}

/*
 * Builds the listing messages in a growable stream and copies out the written bytes. Begin writes
 * the u8 id, and the builders chain further fields onto the stream it returns. ReadServiceMessage
 * is the only reader. It parses the service's replies from a memory stream over the received
 * bytes.
 */
#include "Listing/ListingMessages.h"

#include "Network/ServerNetwork.h"
#include "ServerSettings.h"

#include "Engine/Log.h"
#include "Engine/Stream.h"
#include "Multiplayer/Transport/MessageIds.h"

using namespace Tessel3D;

namespace
{

// The version of the description's layout.
constexpr uint8_t DESCRIPTION_FORMAT = 1;

std::vector<uint8_t> BytesOf(CUnlimitedStream& stream)
{
    // The bytes are copied out, so the result outlives the stream.
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
}

CUnlimitedStream& Begin(CUnlimitedStream& stream, EListingMessage id)
{
    // Returning the stream lets the first field be written in the same expression.
    WriteValue(&stream, static_cast<uint8_t>(id));
    return stream;
}

uint32_t DescriptionFlags(const SServerSettings& settings, const CServerNetwork& network)
{
    // The flag bits do not overlap (9 is 8+1, then 2 and 4), so adding them works like OR. For
    // example, a console client and a password give 15.
    uint32_t flags = LISTING_FLAGS_BASE;
    if (network.GetConsoleClient())
        flags += LISTING_FLAG_CONSOLE;
    if (settings.passwordRecord)
        flags += LISTING_FLAG_PASSWORD;
    return flags;
}

void WriteClient(Stream* pStream, const CNetMachine& client)
{
    WriteVarUInt(pStream, static_cast<uint32_t>(client.GetIndex()));
    WriteString(pStream, client.GetName());
    WriteString(pStream, client.GetGameString());
}

} // namespace

std::vector<uint8_t> WriteServerDescription(const SServerSettings& settings, const CServerNetwork& network)
{
    CUnlimitedStream stream;
    Begin(stream, LISTING_SERVER_DESCRIPTION);
    WriteVarUInt(&stream, DescriptionFlags(settings, network));
    WriteValue(&stream, DESCRIPTION_FORMAT);
    WriteString(&stream, settings.game);
    WriteVarUInt(&stream, NETWORK_PROTOCOL_VERSION);
    WriteVarUInt(&stream, settings.port);
    WriteVarUInt(&stream, static_cast<uint32_t>(settings.maxPlayers));
    WriteVarUInt(&stream, static_cast<uint32_t>(network.GetPlayerCount()));
    // Empty slots are skipped. The only count written before the records is the player count
    // above.
    for (const TRef<CNetMachine>& pClient : network.GetClients().GetSlots())
    {
        if (pClient)
            WriteClient(&stream, *pClient);
    }
    WriteString(&stream, settings.serverName);
    WriteString(&stream, settings.gameMode);
    // Three parts: major, minor and patch.
    for (size_t part = 0; part < 3; ++part)
        WriteVarUInt(&stream, static_cast<uint32_t>(settings.minClientVersion[part]));
    return BytesOf(stream);
}

std::vector<uint8_t> WritePlayerJoined(const CNetMachine& client)
{
    CUnlimitedStream stream;
    WriteClient(&Begin(stream, LISTING_PLAYER_JOINED), client);
    return BytesOf(stream);
}

std::vector<uint8_t> WritePlayerLeft(int32_t index)
{
    CUnlimitedStream stream;
    WriteVarUInt(&Begin(stream, LISTING_PLAYER_LEFT), static_cast<uint32_t>(index));
    return BytesOf(stream);
}

std::vector<uint8_t> WriteListingText(EListingMessage id, std::string_view text)
{
    CUnlimitedStream stream;
    WriteString(&Begin(stream, id), text);
    return BytesOf(stream);
}

EServiceMessage ReadServiceMessage(std::span<const uint8_t> bytes, SListingLogLine& line)
{
    CMemoryStream stream(bytes.data(), bytes.size());
    uint32_t id, level;
    // The id is read as a varint, though the server writes its own ids as one byte.
    if (!ReadVarUInt(&stream, id))
        return EServiceMessage::Malformed;
    // A message with another id is returned without reading further, so its payload is never
    // checked.
    if (id != LISTING_LOG_LINE)
        return EServiceMessage::Other;
    if (!ReadVarUInt(&stream, level) || !ReadString(&stream, line.text))
        return EServiceMessage::Malformed;
    // The level is unsigned, so only values above LOG_CRITICAL are replaced. For example, 99
    // becomes LOG_INFO.
    line.level = level <= LOG_CRITICAL ? static_cast<int>(level) : LOG_INFO;
    return EServiceMessage::LogLine;
}

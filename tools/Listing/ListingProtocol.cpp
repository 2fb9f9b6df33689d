/*
 * Decodes messages 0 to 4 from a byte span into the ListingMessage variant, renders them as log
 * lines, and encodes message 5. DecodeListingMessage reads a u8 id from a memory stream, and
 * ReadFields fills the matching struct with a reader built from ReadSlot, ReadPlayer, ReadPort,
 * ReadPlayers and ReadDescription, each returning false on a short or out-of-range field. The
 * Describe overloads, chosen by std::visit, start each line with the message id and quote strings
 * through JsonString. EncodeLogLine writes its id as a varint, while incoming ids are read as a
 * single byte.
 */
#include "Listing/ListingProtocol.h"

#include "Listing/JsonText.h"

#include "Engine/Stream.h"
#include "Engine/Text.h"

using namespace Tessel3D;

namespace VortanListing
{

namespace
{

// The layout of message 0 this service reads.
constexpr uint8_t DESCRIPTION_FORMAT = 1;
constexpr uint32_t LOG_LINE_MESSAGE = 5;

// The slot must be below SLOT_COUNT: 255 passes and 256 fails. A failed varint read short-circuits
// before the comparison.
bool ReadSlot(Stream* pStream, uint32_t& slot)
{
    return ReadVarUInt(pStream, slot) && slot < SLOT_COUNT;
}

bool ReadPlayer(Stream* pStream, SListedPlayer& player)
{
    // Fields are read in wire order: slot, nickname, game. The && chain stops at the first failure
    // and leaves the player partly filled, which ReadFields then discards.
    return ReadSlot(pStream, player.m_Slot) && ReadString(pStream, player.m_Nickname) &&
           ReadString(pStream, player.m_Game);
}

bool ReadPort(Stream* pStream, uint16_t& port)
{
    uint32_t value;
    // Port 0 and anything above 65535 are refused, so the narrowing cast below cannot wrap; for
    // example, 70000 is refused rather than becoming 4464.
    if (!ReadVarUInt(pStream, value) || value == 0 || value > UINT16_MAX)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// The players of message 0: as many as its player count says, each in a slot of
// its own, so a count beyond the slots is refused before anything is read.
bool ReadPlayers(Stream* pStream, std::vector<SListedPlayer>& players)
{
    uint32_t count;
    if (!ReadVarUInt(pStream, count) || count > SLOT_COUNT)
        return false;
    // Because the count was checked against SLOT_COUNT first, a hostile count allocates at most
    // 256 players.
    players.resize(count);
    for (SListedPlayer& player : players)
    {
        if (!ReadPlayer(pStream, player))
            return false;
    }
    return true;
}

bool ReadDescription(Stream* pStream, SServerDescription& server)
{
    uint8_t format;
    // The order of this chain is the wire layout. The format byte sits between flags and game, and
    // any value other than DESCRIPTION_FORMAT ends the read with false. The minimum client version
    // comes as three separate varints.
    return ReadVarUInt(pStream, server.m_Flags) && ReadValue(pStream, format) && format == DESCRIPTION_FORMAT &&
           ReadString(pStream, server.m_Game) && ReadVarUInt(pStream, server.m_ProtocolVersion) &&
           ReadPort(pStream, server.m_Port) && ReadVarUInt(pStream, server.m_MaxPlayers) &&
           ReadPlayers(pStream, server.m_Players) && ReadString(pStream, server.m_Name) &&
           ReadString(pStream, server.m_GameMode) && ReadVarUInt(pStream, server.m_MinClientVersion[0]) &&
           ReadVarUInt(pStream, server.m_MinClientVersion[1]) && ReadVarUInt(pStream, server.m_MinClientVersion[2]);
}

// Reads the fields of the message type; nothing when one is missing or out of range.
template <class Message, class Reader> std::optional<ListingMessage> ReadFields(Stream* pStream, Reader read)
{
    // The message is default-constructed and filled by reference. On failure the partial message
    // is dropped, so callers never see half-read fields.
    Message message;
    if (!read(pStream, message))
        return std::nullopt;
    // The struct converts implicitly into the matching variant alternative inside the optional.
    return message;
}

std::string DescribePlayer(const SListedPlayer& player)
{
    return std::to_string(player.m_Slot) + " " + JsonString(player.m_Nickname) + " " + JsonString(player.m_Game);
}

std::string Describe(const SServerDescription& server)
{
    std::string players;
    for (const SListedPlayer& player : server.m_Players)
        players += (players.empty() ? "" : ", ") + DescribePlayer(player);
    const auto& version = server.m_MinClientVersion;
    // The c_str pointers of JsonString temporaries stay valid for the whole call, because
    // temporaries live until the end of the full expression.
    return FormatString("0 flags=%u game=%s protocol=%u port=%u maxplayers=%u players=[%s] name=%s mode=%s "
                        "minversion=%u.%u.%u",
                        server.m_Flags, JsonString(server.m_Game).c_str(), server.m_ProtocolVersion, server.m_Port,
                        server.m_MaxPlayers, players.c_str(), JsonString(server.m_Name).c_str(),
                        JsonString(server.m_GameMode).c_str(), version[0], version[1], version[2]);
}

std::string Describe(const SPlayerJoined& joined)
{
    return "1 player=" + DescribePlayer(joined.m_Player);
}

std::string Describe(const SPlayerLeft& left)
{
    return "2 slot=" + std::to_string(left.m_Slot);
}

std::string Describe(const SGameModeChanged& changed)
{
    return "3 mode=" + JsonString(changed.m_GameMode);
}

std::string Describe(const SServerNameChanged& changed)
{
    return "4 name=" + JsonString(changed.m_Name);
}

} // namespace

std::optional<ListingMessage> DecodeListingMessage(std::span<const uint8_t> bytes)
{
    // Bytes left after the last field are never read, so trailing data does not make a message
    // fail.
    CMemoryStream stream(bytes.data(), bytes.size());
    uint8_t id;
    // An empty span fails here and yields nothing.
    if (!ReadValue(&stream, id))
        return std::nullopt;
    switch (id)
    {
    case 0:
        return ReadFields<SServerDescription>(&stream, ReadDescription);
    case 1:
        return ReadFields<SPlayerJoined>(&stream, [](Stream* pStream, SPlayerJoined& joined)
                                         { return ReadPlayer(pStream, joined.m_Player); });
    case 2:
        return ReadFields<SPlayerLeft>(&stream, [](Stream* pStream, SPlayerLeft& left)
                                       { return ReadSlot(pStream, left.m_Slot); });
    case 3:
        return ReadFields<SGameModeChanged>(&stream, [](Stream* pStream, SGameModeChanged& changed)
                                            { return ReadString(pStream, changed.m_GameMode); });
    case 4:
        return ReadFields<SServerNameChanged>(&stream, [](Stream* pStream, SServerNameChanged& changed)
                                              { return ReadString(pStream, changed.m_Name); });
    default:
        return std::nullopt;
    }
}

std::string DescribeListingMessage(const ListingMessage& message)
{
    // std::visit picks the Describe overload for whichever alternative the message holds.
    return std::visit([](const auto& fields) { return Describe(fields); }, message);
}

std::vector<uint8_t> EncodeLogLine(uint32_t level, std::string_view text)
{
    CUnlimitedStream stream;
    WriteVarUInt(&stream, LOG_LINE_MESSAGE);
    WriteVarUInt(&stream, level);
    WriteString(&stream, text);
    // Copies the stream's buffer out, so the returned bytes outlive the stream.
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
}

} // namespace VortanListing

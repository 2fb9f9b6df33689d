#pragma once
// The listing service's side of the server listing protocol: the messages a game
// server sends (a u8 id and its fields: varints and varint-prefixed UTF-8
// strings), decoded, and the log line the service sends back (a varint id 5, a
// varint log level and a string).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace VortanListing
{

// Slots a server has; every slot index is below this.
constexpr uint32_t SLOT_COUNT = 256;

struct SListedPlayer
{
    uint32_t m_Slot = 0;
    std::string m_Nickname;
    std::string m_Game;
};

// Message 0: the whole server, sent when its connection opens.
struct SServerDescription
{
    uint32_t m_Flags = 0;
    std::string m_Game;
    uint32_t m_ProtocolVersion = 0;
    uint16_t m_Port = 0;
    uint32_t m_MaxPlayers = 0;
    std::vector<SListedPlayer> m_Players;
    std::string m_Name;
    std::string m_GameMode;
    std::array<uint32_t, 3> m_MinClientVersion{};

    bool HasPassword() const { return (m_Flags & 2) != 0; }
};

// Message 1.
struct SPlayerJoined
{
    SListedPlayer m_Player;
};
// Message 2.
struct SPlayerLeft
{
    uint32_t m_Slot = 0;
};
// Message 3.
struct SGameModeChanged
{
    std::string m_GameMode;
};
// Message 4.
struct SServerNameChanged
{
    std::string m_Name;
};

using ListingMessage =
    std::variant<SServerDescription, SPlayerJoined, SPlayerLeft, SGameModeChanged, SServerNameChanged>;

// The message, or nothing when the bytes are no complete message 0 to 4 (an
// unknown id or format, a field cut short, a slot or port out of range). Bytes
// after the last field are ignored.
std::optional<ListingMessage> DecodeListingMessage(std::span<const uint8_t> bytes);

// One line for the service's output: the message id and its fields, strings
// quoted as in JSON.
std::string DescribeListingMessage(const ListingMessage& message);

// Message 5: a line the server writes into its log at the level.
std::vector<uint8_t> EncodeLogLine(uint32_t level, std::string_view text);

} // namespace VortanListing
